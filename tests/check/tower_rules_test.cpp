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
#include <cstdio>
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

// The time to look round is a setting: a guard that catches a player standing where it
// lands or restarts sooner than that is a problem naming the guard (the finding's cell), the
// landing and the time; later, its time is news. A guard on a booster's landing level sets
// off while the player still rises through its floor, and that head start counts.
TEST(CheckLookTime, AGuardCatchingSoonerThanTheLookTimeIsAProblemNamingGuardLandingAndTime)
{
    const Picture twoLevelsPad{
        "....................", "....................", "........J##.........", "........###.........",
        "........###.........", "........###.........", "....................", "....................",
    };
    Pictures restartGuarded = towerOver({
        "....................", "....................", "........J##.........", "........###.........",
        "........###.........", "........#$#MMMMMMMME", "........###.........", "....................",
    });
    Pictures boosterGuarded = towerOver(twoLevelsPad);
    boosterGuarded[8] = {
        "....................", "....................", "........###MMMMMMMME", "........###.........",
        "....................", "....................", "....................", "....................",
    };
    const struct {
        const char* name;
        Pictures tower;
        int32_t level, column, row; // the guard
        int32_t toColumn, toRow;    // the landing or restart point
        bool restart;
        float seconds;       // what the check finds, to the tenth
        const char* problem; // at 6 s
    } cases[] = {
        {"start landing", guardedStartTower(), 7, 19, 4, 10, 4, false, 4.9f,
         "enemy catches the player 4.9 s after it lands at (10, 4), under the 6.0 s every landing gives to look "
         "round"},
        {"restart point", restartGuarded, 7, 19, 5, 9, 5, true, 5.6f,
         "enemy catches the player 5.6 s after it restarts at (9, 5), under the 6.0 s every restart point gives to look "
         "round"},
        {"booster landing", boosterGuarded, 8, 19, 2, 8, 2, false, 5.2f,
         "enemy catches the player 5.2 s after it lands at (8, 2), under the 6.0 s every landing gives to look round"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDataDir dir;
        writeTower(dir, "data", c.tower);
        const World tower(dir.path() + "/data/world.txt", WorldLevelsOnly);

        const TowerCheck strict = checkWorld(tower, 0, 6.0f);
        EXPECT_EQ(checkExitStatus(strict), CheckExitProblems) << report(strict);
        const CheckFinding* found = findingAt(strict, c.level, c.column, c.row, c.problem);
        ASSERT_NE(found, nullptr) << report(strict);
        EXPECT_TRUE(found->problem);
        EXPECT_EQ(found->kind, CheckEnemy);

        const TowerCheck lenient = checkWorld(tower, 0, 4.0f);
        EXPECT_EQ(checkExitStatus(lenient), CheckExitSound) << report(lenient);
        const GuardTime* time = nullptr;
        for (const GuardTime& t : lenient.guardTimes) {
            if (t.level == c.level && t.column == c.column && t.row == c.row && t.toColumn == c.toColumn &&
                t.toRow == c.toRow && t.restart == c.restart)
                time = &t;
        }
        ASSERT_NE(time, nullptr) << report(lenient);
        EXPECT_NEAR(time->seconds, c.seconds, 0.05f);
        char said[64];
        std::snprintf(said, sizeof said, "%.1f s after it %s", static_cast<double>(c.seconds),
                      c.restart ? "restarts at" : "lands at");
        EXPECT_NE(findingAt(lenient, c.level, c.column, c.row, said), nullptr) << report(lenient);
    }
}

// The same guard, the same walk: after a booster's landing it catches the player about two
// thirds of a second sooner than after the start's, since the level's enemies set off while
// the player still rises through their floor, and wait at the start until it stands.
TEST(CheckLookTime, GuardsSetOffWhileThePlayerRisesThroughTheirFloor)
{
    Pictures rising = towerOver({
        "....................", "....................", "........J##.........", "........###.........",
        "........###.........", "........###.........", "....................", "....................",
    });
    // Landing at (8, 2): the pad, seven magnets, a floor cell and the guard nine cells on, as
    // in guardedStartTower from its landing at (10, 4).
    rising[8] = {
        "....................", "....................", "......###MMMMMMM#E..", "......###...........",
        "....................", "....................", "....................", "....................",
    };
    float seconds[2] = {-1.0f, -1.0f};
    const Pictures towers[2] = {guardedStartTower(), rising};
    for (int i = 0; i < 2; ++i) {
        testing_support::TempDataDir dir;
        writeTower(dir, "data", towers[i]);
        const World tower(dir.path() + "/data/world.txt", WorldLevelsOnly);
        const TowerCheck check = checkWorld(tower, 0, 0.0f);
        ASSERT_EQ(check.guardTimes.size(), 1u) << report(check);
        seconds[i] = check.guardTimes.front().seconds;
    }
    EXPECT_NEAR(seconds[0] - seconds[1], 2.0f / 3.0f, 0.1f) << seconds[0] << " s at the start, " << seconds[1]
                                                            << " s after a booster";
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
