// The check on a tower already in memory, as the editor hands it over: it sees the levels as
// they are, not as their files are, names each finding's level and cell, and leaves the
// running game as it found it.

#include "check/tower_pictures.h"

#include "check/tower_rules.h"
#include "characters/enemy.h"
#include "characters/play_state.h"
#include "support/temp_data.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace check_tests;

namespace {

const CheckFinding* findingAt(const TowerCheck& check, int32_t level, int32_t column, int32_t row,
                              const std::string& text)
{
    for (const CheckFinding& f : check.findings) {
        if (f.level == level && f.column == column && f.row == row && f.text.find(text) != std::string::npos)
            return &f;
    }
    return nullptr;
}

std::string report(const TowerCheck& check)
{
    std::string text;
    for (const CheckFinding& f : check.findings)
        text += describeFinding(f) + "\n";
    return text;
}

// The play state of a running game over a tower written into data/, in the given state
// while its levels start: no game and no window (the display is taken away to show it).
class RunningGame : public ::testing::Test {
protected:
    void start(const Pictures& tower, int32_t state)
    {
        unsetenv("DISPLAY");
        writeTower(dir, "data", tower);
        play = std::make_unique<PlayState>();
        play->state = state;
        play->world = std::make_unique<World>("data/world.txt");
        play->refreshLevels(0);
    }

    testing_support::TempDataDir dir;
    std::unique_ptr<PlayState> play; // goes before the folder does
};

TEST_F(RunningGame, EditorLevelsAreCheckedAsTheyAreInMemory)
{
    start(soundTower(), StateEditor);
    World& world = *play->world;
    Map& seven = *world.level(7);
    // Painted in the editor, not saved: the booster is gone, a save tile has no save point,
    // and an enemy waits beside the landing.
    seven.setCell(6, 0, LayerItems, ItemNone);
    seven.setCell(3, 3, LayerTiles, TileSave);
    seven.setCell(5, 4, LayerItems, ItemEnemy);
    std::vector<std::string> grids;
    for (const auto& level : world.levels)
        grids.push_back(level->serialize());

    const TowerCheck check = checkWorld(world);
    EXPECT_EQ(checkExitStatus(check), CheckExitProblems);
    EXPECT_NE(findingAt(check, 7, 6, 4, "the top level 8 cannot be reached from the start"), nullptr) << report(check);
    EXPECT_NE(findingAt(check, 7, 3, 3, "save tile with no save point of its own"), nullptr) << report(check);
    EXPECT_NE(findingAt(check, 7, 5, 4, "s after it lands at (6, 4)"), nullptr)
        << report(check);

    // The game is as it was: its state, its levels cell for cell, no enemy spawned.
    EXPECT_EQ(play->state, StateEditor);
    EXPECT_TRUE(world.children.empty());
    for (size_t k = 0; k < world.levels.size(); ++k)
        EXPECT_EQ(world.levels[k]->serialize(), grids[k]) << "level " << k;
}

// In play the enemies have been spawned: they are checked where they stand, and stay there.
TEST_F(RunningGame, SpawnedEnemiesAreCheckedWhereTheyStandAndLeftThere)
{
    // On an island of its own, off the route.
    start(withCell(soundTower(), 7, 7, 10, 'E'), StatePlaying);
    World& world = *play->world;
    ASSERT_EQ(world.level(7)->enemies.size(), 1u);
    const Enemy& enemy = *world.level(7)->enemies.front();
    const Vector3 before = enemy.position;

    const TowerCheck check = checkWorld(world);
    EXPECT_EQ(checkExitStatus(check), CheckExitSound) << report(check);
    EXPECT_NE(findingAt(check, 7, 10, 7, "enemy reaches 1 cell from (10, 7) to (10, 7); it does not reach the route"),
              nullptr)
        << report(check);
    EXPECT_EQ(enemy.position.x, before.x);
    EXPECT_EQ(enemy.position.y, before.y);
    EXPECT_EQ(enemy.position.z, before.z);
    EXPECT_EQ(play->state, StatePlaying);
    EXPECT_EQ(world.children.size(), 1u);
}

// The moves are played on several threads at once and taken in in the order found: the
// shipped tower's report and route are the same with one worker as with several, finding
// for finding and move for move.
TEST(CheckWorkers, TheReportIsTheSameWithOneWorkerAsWithSeveral)
{
    const World tower(std::string(VERTIGON_SOURCE_DIR) + "/data/world.txt", WorldLevelsOnly);
    ASSERT_GT(tower.levelCount(), 20);
    const TowerCheck alone = checkWorld(tower, 1);
    const TowerCheck shared = checkWorld(tower, 3);
    EXPECT_EQ(report(shared), report(alone));
    ASSERT_EQ(shared.route.size(), alone.route.size());
    ASSERT_FALSE(alone.route.empty()) << report(alone);
    for (size_t i = 0; i < alone.route.size(); ++i) {
        const RouteMove& a = alone.route[i];
        const RouteMove& b = shared.route[i];
        EXPECT_TRUE(a.level == b.level && a.column == b.column && a.row == b.row && a.dx == b.dx && a.dz == b.dz &&
                    a.jump == b.jump && a.booster == b.booster && a.toLevel == b.toLevel &&
                    a.toColumn == b.toColumn && a.toRow == b.toRow && a.runUpSteps == b.runUpSteps &&
                    a.runColumn == b.runColumn && a.runRow == b.runRow)
            << "move " << i;
    }
}

// The check keeps to its own folder and plays the physics on a play state of its own.
TEST(CheckLayout, TheCheckHasItsOwnFolderAndNoIncludeOfTheGame)
{
    namespace fs = std::filesystem;
    const fs::path source(VERTIGON_SOURCE_DIR);
    EXPECT_FALSE(fs::exists(source / "characters/tower_check.cpp"));
    std::vector<std::string> parts;
    for (const auto& entry : fs::directory_iterator(source / "check")) {
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("app/game.h"), std::string::npos) << entry.path();
        parts.push_back(entry.path().filename().string());
    }
    for (const char* part : {"check_report.h", "move_playback.h", "climb_graph.h", "tower_rules.h", "tower_reader.h"})
        EXPECT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
}

// The characters, the levels, the assets and the check never name the game: what they step
// and draw comes to them in a play state and the contexts.
TEST(CheckLayout, NoCharacterLoaderOrCheckNamesTheGame)
{
    namespace fs = std::filesystem;
    const fs::path source(VERTIGON_SOURCE_DIR);
    const std::regex game("theGame|\\bGame\\b|app/game\\.h");
    for (const char* folder : {"characters", "world", "assets", "check"}) {
        for (const auto& entry : fs::directory_iterator(source / folder)) {
            std::ifstream file(entry.path());
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_FALSE(std::regex_search(text, game)) << entry.path();
        }
    }
}

} // namespace
