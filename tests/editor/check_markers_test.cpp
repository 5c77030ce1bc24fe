// Tab's round of a check's route: each step in the player's words, walks along one level
// as one step, and each guard of the route after the step that brings the player onto
// its level, with its times at the route's landings alone.

#include "editor/check_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RouteMove move(int32_t level, int32_t column, int32_t row, int32_t toLevel, int32_t toColumn, int32_t toRow)
{
    RouteMove m;
    m.level = level;
    m.column = column;
    m.row = row;
    m.toLevel = toLevel;
    m.toColumn = toColumn;
    m.toRow = toRow;
    return m;
}

RouteMove jump(RouteMove m)
{
    m.jump = true;
    return m;
}

RouteMove booster(RouteMove m)
{
    m.booster = true;
    m.jump = true;
    return m;
}

RouteMove running(RouteMove m, int32_t runColumn, int32_t runRow)
{
    m.jump = true;
    m.runUpSteps = 20;
    m.runColumn = runColumn;
    m.runRow = runRow;
    return m;
}

std::vector<std::string> textsOf(const std::vector<CheckMark>& stops)
{
    std::vector<std::string> texts;
    for (const CheckMark& stop : stops)
        texts.push_back(stop.text);
    return texts;
}

TEST(RouteStops, EachStepInOrderWithTheGuardsWhereTheRouteMeetsThem)
{
    TowerCheck check;
    check.route = {
        move(3, 1, 1, 3, 2, 1),
        move(3, 2, 1, 3, 3, 1),
        jump(move(3, 3, 1, 3, 5, 1)),
        move(3, 5, 1, 2, 5, 2),
        booster(move(2, 5, 2, 3, 5, 2)),
        running(move(3, 5, 2, 3, 6, 2), 4, 2),
        running(move(3, 6, 2, 3, 8, 2), 6, 2),
        booster(move(3, 8, 2, 4, 8, 2)),
    };
    // In report order: by level, as the check gives them.
    check.routeGuards = {{2, 0, 0}, {3, 9, 9}, {4, 7, 7}};
    check.guardTimes = {
        {3, 9, 9, 3, 1, true, 12.0f, true},
        {4, 7, 7, 1, 1, false, 6.5f, true},
        {4, 7, 7, 2, 2, false, 8.0f, false}, // a landing off the route
    };
    const std::vector<std::string> expected{
        "ROUTE 1/8: level 3 (1, 1) - lands here from the start",
        "guard at level 3 (9, 9): catches a player standing still 12.0 s after it restarts at (3, 1)",
        "ROUTE 2/8: level 3 (1, 1) - walk to (3, 1) over 2 moves",
        "ROUTE 3/8: level 3 (3, 1) - jump to (5, 1)",
        "ROUTE 4/8: level 3 (5, 1) - walk off to level 2 at (5, 2)",
        "guard at level 2 (0, 0): it reaches the route, but catches no player standing still where the route lands "
        "within 20.0 s",
        "ROUTE 5/8: level 2 (5, 2) - booster up to level 3 at (5, 2)",
        "ROUTE 6/8: level 3 (5, 2) - running jump from (4, 2) to (6, 2)",
        "ROUTE 7/8: level 3 (6, 2) - running jump to (8, 2)",
        "ROUTE 8/8: level 3 (8, 2) - booster up to level 4 at (8, 2)",
        "guard at level 4 (7, 7): catches a player standing still 6.5 s after it lands at (1, 1)",
    };
    const std::vector<CheckMark> stops = routeStops(check);
    EXPECT_EQ(textsOf(stops), expected);

    // Each stop is where the camera flies: a step where it starts, a guard on its cell.
    ASSERT_EQ(stops.size(), expected.size());
    const struct {
        size_t stop;
        int32_t level, column, row;
        CheckMarkKind kind;
    } places[] = {
        {0, 3, 1, 1, CheckMarkRoute}, {1, 3, 9, 9, CheckMarkGuard}, {2, 3, 1, 1, CheckMarkRoute},
        {4, 3, 5, 1, CheckMarkRoute}, {5, 2, 0, 0, CheckMarkGuard}, {6, 2, 5, 2, CheckMarkRoute},
        {9, 3, 8, 2, CheckMarkRoute}, {10, 4, 7, 7, CheckMarkGuard},
    };
    for (const auto& p : places) {
        const CheckMark& stop = stops[p.stop];
        EXPECT_TRUE(stop.level == p.level && stop.column == p.column && stop.row == p.row && stop.kind == p.kind)
            << stop.text;
    }
}

TEST(RouteStops, NoRouteNoStops)
{
    TowerCheck check;
    check.routeGuards = {{3, 9, 9}};
    EXPECT_TRUE(routeStops(check).empty());
}

} // namespace
