#include "check/check_report.h"

#include <algorithm>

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
    if (finding.level >= 0) {
        line = "level " + std::to_string(finding.level);
        if (finding.column >= 0)
            line += " cell " + cellText(finding.column, finding.row);
        line += ": ";
    }
    return line + finding.text;
}
