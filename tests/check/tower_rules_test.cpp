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
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

Pictures withLevel(Pictures levels, size_t level, const Picture& picture)
{
    levels[level] = picture;
    return levels;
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

// A tower must have something to climb above the start, and every level below the start
// with floor must be somewhere the player can get to: one that catches a fall and leads back
// up is the tower's safety net, one that nothing leads to is built for nothing. Empty levels
// below the start are the tower's base.
TEST(CheckLevels, NothingAboveTheStartAndFloorBelowItThatNothingLeadsToAreProblems)
{
    const Picture floor{"####", "####"};
    Pictures onTop = towerOver(Picture(8, std::string(12, '#')));
    onTop.pop_back(); // level 7, the start's, is the top
    // Level 7 is floor from edge to edge, so that only a walk off its outer edge falls.
    Picture wholeSeven(8, std::string(12, '#'));
    wholeSeven[0][6] = 'J';
    const Pictures noHoles = towerOver(wholeSeven);
    const Pictures threeLevels{{".."}, {".."}, Picture(6, std::string(8, '#'))};
    // A hole at (6, 5), beside the start's pad, drops the player to level 6, whose booster
    // at (4, 5) leads back up to level 7's floor.
    const Pictures netBelow = withLevel(withCell(soundTower(), 7, 5, 6, '.'), 6,
                                        {
                                            "............", "............", "............", "............",
                                            "....#####...", "....J####...", "....#####...", "............",
                                        });
    const struct {
        const char* name;
        Pictures tower;
        std::vector<std::string> problems; // the whole report's problems, in order
    } cases[] = {
        {"sound", soundTower(), {}},
        {"the start's level is the top", onTop,
         {"level 7 cell (6, 4): nothing above the start: the player lands on the top level 7 at (6, 4), so there is "
          "no climb; a tower needs levels above level 7"}},
        {"fewer levels than the start's height", threeLevels,
         {"level 2 cell (4, 3): nothing above the start: the player lands on the top level 2 at (4, 3), so there is "
          "no climb; a tower needs levels above level 2"}},
        {"floor below the start that nothing leads to", withLevel(withLevel(noHoles, 1, floor), 5, floor),
         {"level 1: nothing leads to this level: it lies below the start on level 7, and no fall or move from the "
          "start reaches any of its floor",
          "level 5: nothing leads to this level: it lies below the start on level 7, and no fall or move from the "
          "start reaches any of its floor"}},
        {"a level below the start that a fall reaches and that leads back up", netBelow, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDataDir dir;
        writeTower(dir, "data", c.tower);
        const World tower(dir.path() + "/data/world.txt", WorldLevelsOnly);
        const TowerCheck check = checkWorld(tower);
        std::vector<std::string> problems;
        for (const CheckFinding& f : check.findings) {
            if (f.problem)
                problems.push_back(describeFinding(f));
        }
        EXPECT_EQ(problems, c.problems) << report(check);
        EXPECT_EQ(checkExitStatus(check), c.problems.empty() ? CheckExitSound : CheckExitProblems);
    }
}

// The route keeps the cells each move crosses, from the landing to the top, and says which
// guards it meets and how soon they catch a player standing still where it lands; the
// editor's line for a guard is the command line's words.
TEST(CheckRoute, TheRouteKeepsItsCellsAndItsGuardsWithTheirTimes)
{
    testing_support::TempDataDir dir;
    // Besides the start's guard, one on an island of its own, off the route.
    writeTower(dir, "data", withCell(guardedStartTower(), 7, 7, 2, 'E'));
    const World tower(dir.path() + "/data/world.txt", WorldLevelsOnly);
    const TowerCheck check = checkWorld(tower, 0, 4.0f);
    ASSERT_FALSE(check.route.empty()) << report(check);

    // From the landing at (10, 4) to the booster at (8, 2), each move starting where the
    // last came to rest and crossing only neighbouring cells of its level, up to where it
    // lands.
    EXPECT_EQ(cellText(check.route.front().column, check.route.front().row), "(10, 4)");
    const RouteMove& last = check.route.back();
    EXPECT_TRUE(last.booster && last.level == 7 && last.column == 8 && last.row == 2 && last.toLevel == 8);
    for (size_t i = 0; i < check.route.size(); ++i) {
        const RouteMove& move = check.route[i];
        if (i > 0) {
            const RouteMove& before = check.route[i - 1];
            EXPECT_TRUE(move.level == before.toLevel && move.column == before.toColumn && move.row == before.toRow)
                << "move " << i;
        }
        int32_t column = move.column, row = move.row;
        for (const LevelCell& cell : move.path) {
            EXPECT_TRUE(cell.level == move.level || cell.level == move.toLevel) << "move " << i;
            if (cell.level != move.level)
                continue;
            EXPECT_LE(std::abs(cell.column - column) + std::abs(cell.row - row), 2) << "move " << i;
            column = cell.column;
            row = cell.row;
        }
        if (!move.booster && !move.jump) {
            EXPECT_LE(std::abs(move.toColumn - column) + std::abs(move.toRow - row), 2) << "move " << i;
        }
    }

    ASSERT_EQ(check.routeGuards.size(), 1u) << report(check);
    const LevelCell& guard = check.routeGuards.front();
    EXPECT_TRUE(guard.level == 7 && guard.column == 19 && guard.row == 4);
    ASSERT_EQ(check.guardTimes.size(), 1u) << report(check);
    EXPECT_TRUE(check.guardTimes.front().onRoute);
    const std::string times = catchTimesText(check.guardTimes);
    EXPECT_EQ(guardLine(guard, check.guardTimes), "guard at level 7 (19, 4): " + times);
    EXPECT_NE(findingAt(check, 7, 19, 4, "; it guards the route at"), nullptr) << report(check);
    EXPECT_NE(findingAt(check, 7, 19, 4, "; it " + times), nullptr) << report(check);
    EXPECT_EQ(times.rfind("catches a player standing still 4.9 s after it lands at (10, 4)", 0), 0u) << times;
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
bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// "theGame", the game's header, or "Game" as a word of its own ("GameMode" is another word).
bool namesTheGame(const std::string& text)
{
    if (text.find("theGame") != std::string::npos || text.find("app/game.h") != std::string::npos)
        return true;
    const std::string word = "Game";
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const bool endsWord = at + word.size() == text.size() || !isWordCharacter(text[at + word.size()]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

TEST(CheckLayout, NoCharacterLoaderOrCheckNamesTheGame)
{
    namespace fs = std::filesystem;
    const fs::path source(VERTIGON_SOURCE_DIR);
    EXPECT_TRUE(namesTheGame("Game& game"));
    EXPECT_TRUE(namesTheGame("theGame->state"));
    EXPECT_FALSE(namesTheGame("GameMode mode; // a PlayGame"));
    for (const char* folder : {"characters", "world", "assets", "check"}) {
        for (const auto& entry : fs::directory_iterator(source / folder)) {
            std::ifstream file(entry.path());
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_FALSE(namesTheGame(text)) << entry.path();
        }
    }
}

} // namespace
