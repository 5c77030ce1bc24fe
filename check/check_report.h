#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a finding of the tower check is about.
enum CheckKind : int32_t {
    CheckFile,     // a file the game reads is missing, unreadable or damaged
    CheckBooster,  // a booster whose jump does not land on steady floor one level up
    CheckSaveTile, // a save tile that carries no save point of its own
    CheckNoWayUp,  // floor the player can get to from which no booster can be reached
    CheckEnemy,    // an enemy: where it can reach, and whether it catches a player who lands or restarts
    CheckClimb,    // whether the top level can be reached from the start, and the route
    CheckLevel,    // a level below the start with floor that nothing leads to
};

// One line of the report. The level and cell say where to look (the editor marks that cell).
struct CheckFinding {
    CheckKind kind = CheckFile;
    bool problem = true; // false: said for the designer's information only
    int32_t level = -1;  // -1: about the tower as a whole
    int32_t column = -1; // -1: about no single cell
    int32_t row = -1;
    std::string text;
};

// A cell of a level.
struct LevelCell {
    int32_t level = 0;
    int32_t column = 0;
    int32_t row = 0;
};

// One move of the climb the check found: from a cell where the player stands at rest, the
// keys held (a walk toward the next cell, a jump through the air, or a booster's jump)
// until it comes to rest at the next such cell. A running jump starts standing on the
// run-up cell instead, runs for runUpSteps physics steps and then presses Space.
struct RouteMove {
    int32_t level = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t dx = 0;       // -1, 0 or 1: the arrow key held along x (left, none, right)
    int32_t dz = 0;       // along z (up, none, down)
    bool jump = false;    // Space at the start of the move
    bool booster = false; // the jump of the booster under the player
    int32_t toLevel = 0;  // where it comes to rest
    int32_t toColumn = 0;
    int32_t toRow = 0;
    int32_t runUpSteps = -1; // a running jump: steps run before Space; -1 for every other move
    int32_t runColumn = 0;   // and the cell its run starts from, on the same level
    int32_t runRow = 0;
    std::vector<LevelCell> path; // the cells it crosses on the ground, in order
};

// How soon an enemy catches a player who stands still where it lands or restarts.
struct GuardTime {
    int32_t level = 0;
    int32_t column = 0; // the enemy's cell
    int32_t row = 0;
    int32_t toColumn = 0; // the landing or restart point
    int32_t toRow = 0;
    bool restart = false; // a save point the player restarts on (otherwise a landing)
    float seconds = 0.0f; // from when the player comes down there, or restarts
    bool onRoute = false; // the landing or restart point is on the route
};

// Everything the check found in one tower, in report order.
struct TowerCheck {
    bool readable = true; // false: the world file could not be read and nothing else was checked
    std::vector<CheckFinding> findings;
    std::vector<RouteMove> route; // the climb from the first landing to the top; empty when there is none
    // Every enemy that can catch a player standing on a landing or restart point of its level
    // within GuardTimeSpan seconds, in report order.
    std::vector<GuardTime> guardTimes;
    // The enemies whose reach takes in a cell of the route (their own cells), in report order.
    std::vector<LevelCell> routeGuards;

    int32_t problemCount() const;
    bool sound() const { return readable && problemCount() == 0; }
    void add(CheckKind kind, bool problem, int32_t level, int32_t column, int32_t row, std::string text);
};

// How long the check plays each enemy against a player standing still on a landing: enough
// to tell a guard that comes a little late from one that never comes.
constexpr float GuardTimeSpan = 20.0f;

// Exit status of vertigon-check for a report.
constexpr int CheckExitSound = 0;
constexpr int CheckExitProblems = 1;
constexpr int CheckExitUnreadable = 2;
int checkExitStatus(const TowerCheck& check);

// "level 3 cell (4, 5): " (or "level 3: ") and the finding's text.
std::string describeFinding(const CheckFinding& finding);

// "(4, 5)": a cell as the report names it, column first.
std::string cellText(int32_t column, int32_t row);

// "7.5 s": a time as the report gives it, to the tenth.
std::string secondsText(float seconds);

// "7.9 s after it lands at (6, 14)": how soon a guard catches a player standing still.
std::string guardTimeText(const GuardTime& time);

// "catches a player standing still 7.9 s after it lands at (6, 14), 11.5 s after it
// restarts at (3, 15)"; empty without times.
std::string catchTimesText(const std::vector<GuardTime>& times);

// "guard at level 12 (8, 5): catches a player standing still 7.5 s after it lands at
// (6, 14)": an enemy that guards the route, with its times at the route's landing and
// restart points (those given that are about it and on the route).
std::string guardLine(const LevelCell& guard, const std::vector<GuardTime>& times);

// What a move of the route does, from where it stands: "booster up to level 9 at (6, 14)",
// "jump to (5, 2)", "running jump to (7, 4)" (with "from (3, 4)" when the run starts on
// another cell), "walk to (5, 4)", or a fall:
// "walk off to level 6 at (3, 3)".
std::string routeMoveText(const RouteMove& move);
