#pragma once

#include "check/check_report.h"
#include "editor/editor_part.h"

#include <string>
#include <vector>

// What a stop of Tab's round is: a problem, a step of the route or a guard on the route.
enum CheckMarkKind : int32_t {
    CheckMarkProblem,
    CheckMarkRoute,
    CheckMarkGuard,
};

// One thing the tower check found, where it is: a level and a cell, or -1 for none.
struct CheckMark {
    int32_t level = -1;
    int32_t column = -1;
    int32_t row = -1;
    std::string text; // the check's own line for it
    CheckMarkKind kind = CheckMarkProblem;
};

// The problems of a check, each at its level and cell, in report order.
std::vector<CheckMark> problemMarks(const TowerCheck& check);

// The route of a check as Tab steps along it: where the player lands from the start, then
// each move from where it starts ("ROUTE 3/17: level 8 (4, 5) - booster up to level 9 at
// (6, 14)"), a walk of several moves on one level as one step; each guard of the route
// follows the step that brings the player onto its level, with its times. Empty without
// a route.
std::vector<CheckMark> routeStops(const TowerCheck& check);

// F7 checks the tower as the editor holds it: a marker on each problem's cell, the route
// from the start to the top drawn over the levels with a mark where each step starts, the
// guards of the route marked, and the count on the notice line. Tab and Shift-Tab go round
// the problems first, then the route's steps from the start, flying the camera over each
// and saying what it is.
class CheckMarkers : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;
    void drawOverWorld(const Editor& editor) override;

    // Shows a check: its problems, its route and the route's guards.
    void showCheck(Editor& editor, const TowerCheck& check);
    // Shows these problems alone, without a route: markers, and the count on the notice line.
    void show(Editor& editor, std::vector<CheckMark> found);
    // Goes delta stops on (wrapping), flies the camera over it and shows its text.
    void go(Editor& editor, int32_t delta);

    std::vector<CheckMark> marks;     // the problems
    std::vector<CheckMark> stops;     // the route's steps and its guards, in Tab's order
    std::vector<RouteMove> route;     // the moves, for the line drawn along them
    int32_t chosen = -1; // the stop Tab went to last (problems first, then stops); -1 before the first Tab
};
