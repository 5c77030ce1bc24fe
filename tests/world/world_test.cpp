#include "app/game.h"
#include "characters/enemy.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "support/temp_data.h"
#include "tower_view.h"
#include "world_fixture.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Tower = world_tests::WorldFixture;

TEST_F(Tower, WorldFileGivesTheNumberOfLevels)
{
    // Level k's file is k + 1 cells wide, so each level shows which file it came from.
    for (int k = 0; k < 3; ++k)
        dir.write(World::levelFileName(k), filledLevelText(k + 1, 1, TileBase));
    struct Case {
        const char* name;
        const char* text; // null: no world file
        int32_t levels;
    };
    const Case cases[] = {
        {"a count", "3\n", 3},
        {"a count followed by other text", "3 levels, then 7 more\n", 3},
        {"a count after blank lines and tabs", "\n\n\t 3", 3},
        {"a smaller count", "2", 2},
        {"missing", nullptr, 0},
        {"empty", "", 0},
        {"no number", "three\n", 0},
        {"zero", "0\n", 0},
        {"negative", "-2\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(WorldFile);
        if (c.text != nullptr)
            dir.write(WorldFile, c.text);
        World& world = build();
        ASSERT_EQ(world.levelCount(), c.levels);
        for (int32_t k = 0; k < c.levels; ++k) {
            const Map* level = world.level(k);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->levelIndex, k);
            EXPECT_EQ(level->fileName, World::levelFileName(k));
            EXPECT_EQ(level->width, k + 1);
            EXPECT_EQ(level->world, &world);
        }
        EXPECT_EQ(world.level(c.levels), nullptr);
        EXPECT_EQ(world.level(-1), nullptr);
    }
}

TEST_F(Tower, AnAbsurdLevelCountIsCutAndReported)
{
    // Beyond the int32 range too; every level file is missing, which must stay quick.
    for (const char* count : {"2000000000", "99999999999999999999"}) {
        SCOPED_TRACE(count);
        dir.write(WorldFile, std::string(count) + "\n");
        testing::internal::CaptureStderr();
        World& world = build();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(world.levelCount(), MaxLevels);
        EXPECT_NE(errors.find(std::string("data/world.txt: ") + count + " levels is more than a tower can hold"),
                  std::string::npos);
    }
}

TEST_F(Tower, LevelFileNamesHaveAtLeastThreeDigits)
{
    struct Case {
        int32_t level;
        const char* name;
    };
    const Case cases[] = {{0, "data/level000.map"},   {7, "data/level007.map"},    {42, "data/level042.map"},
                          {999, "data/level999.map"}, {1000, "data/level1000.map"}, {12345, "data/level12345.map"}};
    for (const Case& c : cases)
        EXPECT_EQ(World::levelFileName(c.level), c.name);
}

TEST_F(Tower, SharedMeshesComeFromTheirFilesInCodeOrder)
{
    const char* const tileFiles[] = {"basetile", "icetile",   "uptile",  "downtile",
                                     "lefttile", "righttile", "magtile", "savetile"};
    const char* const itemFiles[] = {"jump", "evilguy", "savep"};
    // Each attribute file names its own mesh, so the loaded mesh tells where it came from.
    for (const char* name : tileFiles)
        dir.write(std::string("data/") + name + ".mshattr", std::string("source ") + name + "\n");
    for (const char* name : itemFiles)
        dir.write(std::string("data/") + name + ".mshattr", std::string("source ") + name + "\n");
    dir.write("data/towersection.mshattr", "source towersection\n");

    World& world = build({filledLevelText(2, 2, TileBase)});
    ASSERT_EQ(world.tileMeshes.size(), 8u);
    ASSERT_EQ(world.itemMeshes.size(), 3u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(world.tileMeshes[i]->attributes["source"], tileFiles[i]) << "tile code " << i + 1;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(world.itemMeshes[i]->attributes["source"], itemFiles[i]) << "item code " << i + 1;
    ASSERT_NE(world.towerSection, nullptr);
    EXPECT_EQ(world.towerSection->attributes["source"], "towersection");
    // A level draws with the World's own lists.
    EXPECT_EQ(&world.level(0)->tileMeshes, &world.tileMeshes);
    EXPECT_EQ(&world.level(0)->itemMeshes, &world.itemMeshes);
}

// A 3 x 3 level of base tiles with a save point on (0, 0) and an enemy marker on (2, 2).
std::string markedLevel()
{
    return levelText(3, 3, std::vector<int>(9, TileBase), {ItemSavePoint, 0, 0, 0, 0, 0, 0, 0, ItemEnemy});
}

// Where the enemy of a marked level on level k stands when fresh.
Vector3 markerSpot(int32_t k)
{
    return Vector3{100.0f * (2 - 1.5f), static_cast<float>(FloorHeight * k), 100.0f * (2 - 1.5f)};
}

void expectAt(const Object* o, const Vector3& p)
{
    EXPECT_FLOAT_EQ(o->position.x, p.x);
    EXPECT_FLOAT_EQ(o->position.y, p.y);
    EXPECT_FLOAT_EQ(o->position.z, p.z);
}

TEST_F(Tower, EnemiesJoinTheWorldLevelByLevelOnTheirFloors)
{
    World& world = build(std::vector<std::string>(3, markedLevel()));
    ASSERT_EQ(world.children.size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(world.level(k)->enemies.size(), 1u);
        EXPECT_EQ(world.children[static_cast<size_t>(k)], world.level(k)->enemies[0].get());
        expectAt(world.children[static_cast<size_t>(k)], markerSpot(k));
        // The grid keeps its marker; play sees the cell empty.
        EXPECT_EQ(world.level(k)->getCell(2, 2, LayerItems), ItemEnemy);
        EXPECT_TRUE(world.level(k)->itemTaken(2, 2));
        EXPECT_EQ(world.level(k)->itemAt(markerSpot(k).x, markerSpot(k).z), ItemNone);
    }
}

// What play did to the levels from the first given up is undone from memory: no level file
// is read, so the files may be gone.
TEST_F(Tower, RefreshLevelsStartsOnlyTheLevelsFromFirstUpAfreshWithoutTheirFiles)
{
    constexpr int32_t Levels = 5;
    World& world = build(std::vector<std::string>(Levels, markedLevel()));
    std::vector<std::string> grids;
    for (const auto& level : world.levels)
        grids.push_back(level->serialize());
    // Play changes every level: a taken save point, a moved enemy.
    auto play = [&] {
        for (int32_t k = 0; k < Levels; ++k) {
            game->play.takeItem(k, 0, 0);
            world.level(k)->enemies[0]->position.x = -123.0f;
        }
    };
    auto changed = [&](int32_t k) {
        const Map& level = *world.level(k);
        return level.itemTaken(0, 0) && level.enemies.size() == 1 && level.enemies[0]->position.x == -123.0f;
    };
    auto fresh = [&](int32_t k) {
        const Map& level = *world.level(k);
        return !level.itemTaken(0, 0) && level.itemTaken(2, 2) && level.enemies.size() == 1 &&
               level.enemies[0]->position.x == markerSpot(k).x;
    };

    play();
    for (int32_t k = 0; k < Levels; ++k)
        {
        std::filesystem::remove(World::levelFileName(k));
        ASSERT_FALSE(dir.exists(World::levelFileName(k)));
    }
    game->play.refreshLevels(2);
    EXPECT_TRUE(changed(0));
    EXPECT_TRUE(changed(1));
    for (int32_t k = 2; k < Levels; ++k)
        EXPECT_TRUE(fresh(k)) << "level " << k;
    // The grids are as they were read, and every enemy is in the World exactly once, the
    // kept ones first.
    for (int32_t k = 0; k < Levels; ++k)
        EXPECT_EQ(world.level(k)->serialize(), grids[static_cast<size_t>(k)]) << "level " << k;
    ASSERT_EQ(world.children.size(), static_cast<size_t>(Levels));
    for (int32_t k = 0; k < Levels; ++k)
        EXPECT_EQ(world.children[static_cast<size_t>(k)], world.level(k)->enemies[0].get());

    play();
    const std::vector<Object*> before = world.children;
    game->play.refreshLevels(Levels);
    for (int32_t k = 0; k < Levels; ++k)
        EXPECT_TRUE(changed(k)) << "level " << k;
    EXPECT_EQ(world.children, before);
}

TEST_F(Tower, ReloadFromReadsBackOnlyTheLevelsFromFirstUp)
{
    constexpr int32_t Levels = 5;
    World& world = build(std::vector<std::string>(Levels, markedLevel()));
    for (int32_t k = 0; k < Levels; ++k)
        world.level(k)->setCell(1, 1, LayerTiles, TileIce);
    world.reloadFrom(2);
    for (int32_t k = 0; k < Levels; ++k)
        EXPECT_EQ(world.level(k)->getCell(1, 1, LayerTiles), k < 2 ? TileIce : TileBase) << "level " << k;
}

TEST_F(Tower, EditorSeesMarkersAndLeavingItBringsBackOneEnemyEach)
{
    World& world = build(std::vector<std::string>(3, markedLevel()));
    game->state = StateEditor;
    game->play.refreshLevels(0);
    EXPECT_TRUE(world.children.empty());
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(world.level(k)->enemies.empty());
        EXPECT_EQ(world.level(k)->getCell(2, 2, LayerItems), ItemEnemy);
        EXPECT_FALSE(world.level(k)->itemTaken(2, 2));
    }

    game->state = StateGetReady;
    game->play.refreshLevels(0);
    ASSERT_EQ(world.children.size(), 3u);
    for (int32_t k = 0; k < 3; ++k)
        expectAt(world.children[static_cast<size_t>(k)], markerSpot(k));
}

TEST_F(Tower, SaveAllRewritesOnlyTheEditedLevels)
{
    // Files in a layout the game would never write, so any rewrite shows.
    const std::vector<std::string> oneLine = {"2 1 2 1 2 0 3", "2 1 2 4 5 2 0", "1 1 2 8 1"};
    World& world = build(oneLine, StateEditor);
    world.level(1)->editCell(0, 0, LayerTiles, TileMagnet);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(world.saveAll().allSaved());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.read("data/level000.map"), oneLine[0]);
    EXPECT_EQ(dir.read("data/level001.map"), "2 1 2\n7 5 \n\n2 0 \n\n");
    EXPECT_EQ(dir.read("data/level002.map"), oneLine[2]);
}

TEST_F(Tower, SaveAllWritesNoLevelAndSaysWhichWhenOneCannotBeSaved)
{
    World& world = build({"1 1 2 1 0", "1 1 2 2 0", "1 1 2 3 0"}, StateEditor);
    for (int32_t k = 0; k < 3; ++k)
        world.level(k)->editCell(0, 0, LayerItems, ItemJump);
    // Something took level 1's place on disk: a folder with a file in it.
    fs::remove("data/level001.map");
    dir.write("data/level001.map/keep", "kept");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(world.saveAll().allSaved());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("data/level001.map"), std::string::npos) << err;
    // The tower is saved whole or not at all.
    EXPECT_EQ(dir.read("data/level000.map"), "1 1 2 1 0");
    EXPECT_EQ(dir.read("data/level002.map"), "1 1 2 3 0");
    EXPECT_EQ(dir.read("data/level001.map/keep"), "kept");
}

// The spine stands from far below the floors up past the top floor, however tall the tower:
// at least as high as a tower of eleven floors, and no gap anywhere.
TEST_F(Tower, TowerSectionsReachFromFarBelowThePlayUpPastTheTopFloor)
{
    using namespace tower_view;
    // A short section, so that each drawn section shows as its own band with a gap above.
    constexpr float SectionHeight = 100.0f;
    constexpr int SectionStep = 600;
    constexpr int LowestSection = -6000;
    constexpr int HighestShortTowerSection = 4800;
    dir.write("data/towersection.msh", boxMeshText(20.0f, SectionHeight, 20.0f));
    constexpr double UnitsPerPixel = 28.0;
    constexpr double ViewCentreY = 3000.0;

    for (const int32_t levels : {0, 1, 5, 24}) {
        SCOPED_TRACE(testing::Message() << levels << " levels");
        // Tiles only: seen exactly edge-on from the side, they hide nothing.
        World& world = build(std::vector<std::string>(static_cast<size_t>(levels), filledLevelText(4, 4, TileBase)));
        game->state = StatePlaying;
        lookFromSide(UnitsPerPixel, ViewCentreY);
        RenderContext ctx = game->renderContext(nullptr);
        world.render(&ctx);
        glFinish();

        // The section the top floor lies in is the highest, or the short tower's highest.
        const int topFloor = FloorHeight * (levels - 1);
        const int topFloorSection = LowestSection + (topFloor - LowestSection) / SectionStep * SectionStep;
        const int highest = std::max(HighestShortTowerSection, topFloorSection);
        // Wherever a section could start, from two below the lowest to two above the highest.
        for (int y = LowestSection - 2 * SectionStep; y <= highest + 2 * SectionStep; y += SectionStep) {
            SCOPED_TRACE(testing::Message() << "section at y = " << y);
            const bool drawn = y >= LowestSection && y <= highest;
            EXPECT_EQ(colourAt(pixelOver(0.0, y + SectionHeight / 2, 0.0)), drawn ? TowerGrey : Black);
            EXPECT_EQ(colourAt(pixelOver(0.0, y + 2.5 * SectionHeight, 0.0)), Black);
        }
    }
}

} // namespace
