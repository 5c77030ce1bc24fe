/*
 * Turns a tower check into the report's text and exit status. Findings gather in TowerCheck
 * through add, and problemCount counts only those marked as problems, which checkExitStatus and
 * sound rely on. describeFinding, guardLine and routeMoveText build their lines from cellText and
 * secondsText, so cells and times read the same throughout the report.
 */
#include "check/check_report.h"

#include <algorithm>
#include <cstdio>

int32_t TowerCheck::problemCount() const
{
    return static_cast<int32_t>(
        std::count_if(findings.begin(), findings.end(), [](const CheckFinding& f) { return f.problem; }));
}

void TowerCheck::add(CheckKind kind, bool problem, int32_t level, int32_t column, int32_t row, std::string text)
{
    findings.push_back(CheckFinding{kind, problem, level, column, row, std::move(text)});
}

int checkExitStatus(const TowerCheck& check)
{
    // An unreadable tower gives 2 even with no problem findings, because nothing past the world
    // file was checked.
    if (!check.readable)
        return CheckExitUnreadable;
    return check.problemCount() == 0 ? CheckExitSound : CheckExitProblems;
}

std::string cellText(int32_t column, int32_t row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

std::string describeFinding(const CheckFinding& finding)
{
    std::string line;
    // A level of -1 marks a tower-wide finding, so the line is the text alone; a cell is named
    // only when column is 0 or more.
    if (finding.level >= 0) {
        line = "level " + std::to_string(finding.level);
        if (finding.column >= 0)
            line += " cell " + cellText(finding.column, finding.row);
        line += ": ";
    }
    return line + finding.text;
}

std::string secondsText(float seconds)
{
    char text[32];
    // One decimal, rounded: 7.46 seconds prints as "7.5 s".
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(seconds));
    return text;
}

std::string guardTimeText(const GuardTime& time)
{
    return secondsText(time.seconds) + " after it " + (time.restart ? "restarts at " : "lands at ") +
           cellText(time.toColumn, time.toRow);
}

std::string catchTimesText(const std::vector<GuardTime>& times)
{
    std::string text;
    // The first time opens the sentence and each later one is joined with ", ".
    for (const GuardTime& time : times)
        text += (text.empty() ? "catches a player standing still " : ", ") + guardTimeText(time);
    return text;
}

std::string guardLine(const LevelCell& guard, const std::vector<GuardTime>& times)
{
    std::vector<GuardTime> own;
    for (const GuardTime& time : times) {
        // Only times about this guard's own cell that are also on the route count; landings off
        // the route are left out.
        if (time.onRoute && time.level == guard.level && time.column == guard.column && time.row == guard.row)
            own.push_back(time);
    }
    const std::string where = "guard at level " + std::to_string(guard.level) + " " + cellText(guard.column, guard.row);
    if (own.empty())
        return where + ": it reaches the route, but catches no player standing still where the route lands within " +
               secondsText(GuardTimeSpan);
    return where + ": " + catchTimesText(own);
}

std::string routeMoveText(const RouteMove& move)
{
    const std::string to = cellText(move.toColumn, move.toRow);
    const std::string onLevel = "level " + std::to_string(move.toLevel) + " at " + to;
    if (move.booster)
        return (move.toLevel > move.level ? "booster up to " : "booster, back down to ") + onLevel;
    // A run-up from another cell says where to start running.
    const bool runFromElsewhere = move.runColumn != move.column || move.runRow != move.row;
    // A runUpSteps of -1 marks a plain jump; standing at (5, 4) with the run starting at (3, 4)
    // gives "running jump from (3, 4)".
    std::string what = !move.jump              ? "walk"
                       : move.runUpSteps < 0   ? "jump"
                       : runFromElsewhere      ? "running jump from " + cellText(move.runColumn, move.runRow)
                                               : "running jump";
    // A walk or jump that ends on another level is a fall, so the level it lands on is named.
    if (move.toLevel != move.level)
        return what + " off to " + onLevel;
    return what + " to " + to;
}
