// The play state alone: no Game, no window, no X server. The characters step it as the
// game's frame does, and every new life starts the levels afresh from memory.

#include "characters/enemy.h"
#include "characters/play_state.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "support/fixtures.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {
constexpr int Side = 8;
constexpr int SaveLevel = 1;
constexpr int SaveCell = 4;             // the save point, under the player's drop
constexpr int EnemyColumn = 0;         // the enemy's marker, far from the save point
constexpr int EnemyRow = 7;
constexpr int StepsToLand = 240;        // two seconds of steps: the drop lands well within them

std::string playTowerLevel()
{
    std::vector<int> items(static_cast<size_t>(Side) * Side, ItemNone);
    items[static_cast<size_t>(SaveCell) * Side + SaveCell] = ItemSavePoint;
    items[static_cast<size_t>(EnemyRow) * Side + EnemyColumn] = ItemEnemy;
    return levelText(Side, Side, std::vector<int>(static_cast<size_t>(Side) * Side, TileBase), items);
}

// A tower of three levels in a temporary folder, meshes as plain quads, and a play state
// over it with a player, built as the game's scene assembly builds it but with no window.
class PlayStateAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here may need a display.
        unsetenv("DISPLAY");
        std::vector<std::string> meshes = World::meshFileNames();
        meshes.push_back(EnemyMeshFile);
        for (const std::string& mesh : meshes)
            dir.write(mesh, quadMeshText(40.0f, 0.0f));
        const std::string plain = filledLevelText(Side, Side, TileBase);
        writeTower(dir, {plain, playTowerLevel(), plain});
        play.world = std::make_unique<World>("data/world.txt");
        play.player = std::make_unique<Player>("");
        root.children = {play.world.get(), play.player.get()};
        drop = play.world->level(SaveLevel)->cellCentre(SaveCell, SaveCell);
        drop.y += 100.0f;
        play.startLife(StateGetReady, drop, 0);
    }

    // One fixed step as the game's frame runs it: the world and its enemies, then the player.
    void step()
    {
        FrameContext ctx;
        ctx.dt = SimulationStep;
        ctx.play = &play;
        ctx.state = play.state;
        root.update(&ctx);
    }
    void stepUntilLanded()
    {
        for (int i = 0; i < StepsToLand && !(play.player->onGround && play.state == StatePlaying); ++i)
            step();
    }
    Map& saveLevel() { return *play.world->level(SaveLevel); }

    TempDataDir dir;
    PlayState play;
    Object root;
    Vector3 drop;
};
} // namespace

TEST_F(PlayStateAlone, TheDropLandsAndStartsPlayAndTheSavePointIsTakenOnce)
{
    ASSERT_EQ(saveLevel().enemies.size(), 1u);
    EXPECT_TRUE(saveLevel().itemTaken(EnemyColumn, EnemyRow)) << "the marker gives way to its enemy";
    stepUntilLanded();
    ASSERT_TRUE(play.player->onGround);
    ASSERT_EQ(play.state, StatePlaying);
    step();
    EXPECT_EQ(play.respawnLevel, SaveLevel);
    EXPECT_EQ(play.respawnPosition.y, static_cast<float>(FloorHeight * SaveLevel) + RespawnLift);
    EXPECT_TRUE(play.soundEvents.has(SoundSavePoint));
    EXPECT_TRUE(saveLevel().itemTaken(SaveCell, SaveCell));
    EXPECT_EQ(saveLevel().getCell(SaveCell, SaveCell, LayerItems), ItemSavePoint) << "the grid stays as read";

    // Taken once: standing on it again changes nothing.
    play.respawnLevel = 0;
    play.soundEvents.clearRaised();
    step();
    EXPECT_EQ(play.respawnLevel, 0);
    EXPECT_FALSE(play.soundEvents.has(SoundSavePoint));
}

// A new life brings back what play took and the enemies on their markers, with no level
// or mesh file left to read.
TEST_F(PlayStateAlone, ANewLifeStartsTheLevelsAfreshWithoutReadingAFile)
{
    stepUntilLanded();
    constexpr int ChaseSteps = 30;
    for (int i = 0; i < ChaseSteps; ++i)
        step();
    ASSERT_TRUE(saveLevel().itemTaken(SaveCell, SaveCell));
    const Vector3 marker = saveLevel().cellCentre(EnemyColumn, EnemyRow);
    ASSERT_NE(saveLevel().enemies.at(0)->position.x, marker.x) << "the enemy chased the player";
    const Mesh* shape = &saveLevel().enemies.at(0)->shape();
    const int32_t triangles = shape->triangleCount;
    ASSERT_GT(triangles, 0);
    std::vector<std::string> grids;
    for (const auto& level : play.world->levels)
        grids.push_back(level->serialize());
    std::filesystem::remove_all("data");
    ASSERT_FALSE(std::filesystem::exists("data"));

    play.startLife(StateGetReady, play.respawnPosition, play.respawnLevel);
    EXPECT_EQ(play.state, StateGetReady);
    EXPECT_EQ(play.player->position.y, play.respawnPosition.y);
    EXPECT_FALSE(play.player->onGround);
    EXPECT_FALSE(saveLevel().itemTaken(SaveCell, SaveCell));
    EXPECT_EQ(saveLevel().itemAt(drop.x, drop.z), ItemSavePoint);
    ASSERT_EQ(saveLevel().enemies.size(), 1u);
    const Enemy& enemy = *saveLevel().enemies[0];
    EXPECT_EQ(enemy.position.x, marker.x);
    EXPECT_EQ(enemy.position.z, marker.z);
    // The enemy mesh was read once, at the first spawn: the new enemy has its shape.
    EXPECT_EQ(&enemy.shape(), shape);
    EXPECT_EQ(enemy.shape().triangleCount, triangles);
    ASSERT_EQ(play.world->children.size(), 1u);
    EXPECT_EQ(play.world->children[0], &enemy);
    for (size_t k = 0; k < grids.size(); ++k)
        EXPECT_EQ(play.world->levels[k]->serialize(), grids[k]) << "level " << k;

    // The restarted life lands and takes the save point again.
    stepUntilLanded();
    step();
    EXPECT_TRUE(saveLevel().itemTaken(SaveCell, SaveCell));
}

// Every enemy draws the one enemy mesh the play state read: none holds triangles of its
// own, and the mesh lasts as long as an enemy that draws it.
TEST_F(PlayStateAlone, EnemiesShareOneMeshAndCopyNoTriangles)
{
    Map& top = *play.world->level(SaveLevel + 1);
    top.setCell(0, 0, LayerItems, ItemEnemy);
    top.setCell(Side - 1, Side - 1, LayerItems, ItemEnemy);
    play.refreshLevels(0);
    std::vector<const Enemy*> enemies;
    for (const auto& level : play.world->levels) {
        for (const auto& enemy : level->enemies)
            enemies.push_back(enemy.get());
    }
    ASSERT_EQ(enemies.size(), 3u);
    const Mesh& shape = enemies[0]->shape();
    ASSERT_NE(&shape, enemies[0]) << "the enemy draws a mesh apart from itself";
    const size_t floats = static_cast<size_t>(shape.triangleCount) * Mesh::FloatsPerTriangle;
    ASSERT_GT(floats, 0u);
    EXPECT_EQ(shape.vertices.size(), floats);
    for (const Enemy* enemy : enemies) {
        EXPECT_EQ(&enemy->shape(), &shape);
        EXPECT_TRUE(enemy->vertices.empty());
        EXPECT_EQ(enemy->triangleCount, 0);
        EXPECT_EQ(enemy->bounds.min.x, shape.bounds.min.x);
        EXPECT_EQ(enemy->bounds.max.y, shape.bounds.max.y);
    }

    // An enemy that outlives its play state still has the mesh it draws.
    std::unique_ptr<Enemy> kept;
    {
        PlayState other;
        other.world = std::make_unique<World>("data/world.txt");
        other.startLife(StateGetReady, drop, 0);
        Map& level = *other.world->level(SaveLevel);
        ASSERT_EQ(level.enemies.size(), 1u);
        kept = std::move(level.enemies.back());
        level.enemies.pop_back();
        other.world->removeChild(kept.get());
    }
    ASSERT_NE(&kept->shape(), &shape) << "each play state reads its own";
    EXPECT_EQ(kept->shape().vertices.size(), floats);
}

// In the editor the markers stay in the grids and no enemy is spawned.
TEST_F(PlayStateAlone, AnEditorLifeSpawnsNoEnemy)
{
    stepUntilLanded();
    step();
    play.startLife(StateEditor, StartPosition, 0);
    EXPECT_TRUE(play.world->children.empty());
    for (const auto& level : play.world->levels) {
        EXPECT_TRUE(level->enemies.empty());
        EXPECT_TRUE(level->taken.empty());
    }
    EXPECT_EQ(saveLevel().itemAt(saveLevel().cellCentre(EnemyColumn, EnemyRow).x,
                                 saveLevel().cellCentre(EnemyColumn, EnemyRow).z),
              ItemEnemy);
    EXPECT_EQ(play.respawnLevel, 0);
}

// A play state on a borrowed tower steps its characters on it and never changes it.
TEST_F(PlayStateAlone, ABorrowedTowerIsSteppedOnButNeverChanged)
{
    PlayState stage(*play.world);
    stage.player = std::make_unique<Player>("");
    stage.state = StatePlaying;
    EXPECT_EQ(stage.tower(), play.world.get());
    Vector3 onSave = saveLevel().cellCentre(SaveCell, SaveCell);
    stage.player->placeAt(onSave);
    stage.player->onGround = true;
    FrameContext ctx;
    ctx.dt = SimulationStep;
    ctx.play = &stage;
    ctx.state = stage.state;
    stage.player->update(&ctx);
    EXPECT_TRUE(stage.player->onGround);
    EXPECT_EQ(stage.respawnLevel, SaveLevel);
    EXPECT_FALSE(saveLevel().itemTaken(SaveCell, SaveCell)) << "the borrowed tower is not changed";
    stage.startLife(StatePlaying, onSave, 0);
    EXPECT_EQ(play.world->children.size(), 1u) << "no enemy spawned into the borrowed tower";
}

// A save point replaces the restart point only at or above its level: one reached by a fall
// is left where it is, and the next life still starts up the tower.
TEST_F(PlayStateAlone, TheRestartPointOnlyMovesUpTheTower)
{
    std::vector<int> items(static_cast<size_t>(Side) * Side, ItemNone);
    items[static_cast<size_t>(SaveCell) * Side + SaveCell] = ItemSavePoint;
    const std::string saveLevelText =
        levelText(Side, Side, std::vector<int>(static_cast<size_t>(Side) * Side, TileBase), items);
    root.children.clear();
    play.player.reset();
    play.world.reset();
    writeTower(dir, {saveLevelText, saveLevelText, saveLevelText});
    play.world = std::make_unique<World>("data/world.txt");
    play.player = std::make_unique<Player>("");
    root.children = {play.world.get(), play.player.get()};

    const struct {
        int restartLevel;
        int landingLevel;
        bool taken;
    } cases[] = {{2, 0, false}, {2, 1, false}, {1, 1, true}, {0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("restart on " + std::to_string(c.restartLevel) + ", landing on " +
                     std::to_string(c.landingLevel));
        Vector3 restart = play.world->level(c.restartLevel)->cellCentre(SaveCell, SaveCell);
        restart.y += RespawnLift;
        play.startLife(StateGetReady, restart, c.restartLevel);
        Vector3 over = play.world->level(c.landingLevel)->cellCentre(SaveCell, SaveCell);
        over.y += RespawnLift;
        play.player->placeAt(over);
        play.soundEvents.clearRaised();
        stepUntilLanded();
        ASSERT_EQ(play.state, StatePlaying);
        ASSERT_EQ(levelIndexOf(play.player->position.y), c.landingLevel);
        step();
        const Map& landing = *play.world->level(c.landingLevel);
        EXPECT_EQ(landing.itemTaken(SaveCell, SaveCell), c.taken);
        EXPECT_EQ(play.soundEvents.has(SoundSavePoint), c.taken);
        EXPECT_EQ(levelIndexOf(play.respawnPosition.y), c.taken ? c.landingLevel : c.restartLevel);
        if (!c.taken) {
            EXPECT_STREQ(play.message, LowerSavePointMessage);
        }

        // The next life starts where the restart point is.
        play.startLife(StateGetReady, play.respawnPosition, play.respawnLevel);
        stepUntilLanded();
        EXPECT_EQ(levelIndexOf(play.player->position.y), c.taken ? c.landingLevel : c.restartLevel);
    }
}
