#include "editor/check_markers.h"

#include "app/game.h"
#include "check/tower_rules.h"
#include "editor/editor.h"
#include "editor/editor_drawing.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "world/world.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

namespace {
// A notice line longer than this is broken so that it fits the window.
constexpr size_t NoticeLineLength = 80;
constexpr double Pi = 3.141592653589793;

// Breaks a long line at the last spaces that keep each line short enough (a guard with
// several times at the route's landings takes more than two).
std::string fittedLines(const std::string& text)
{
    std::string rest = text, lines;
    while (rest.size() > NoticeLineLength) {
        const size_t at = rest.rfind(' ', NoticeLineLength);
        if (at == std::string::npos)
            break;
        lines += rest.substr(0, at) + "\n";
        rest = rest.substr(at + 1);
    }
    return lines + rest;
}

std::string levelCellText(int32_t level, int32_t column, int32_t row)
{
    return "level " + std::to_string(level) + " " + cellText(column, row);
}

// A move that walks on along its level: several in a row are one step of Tab's round.
bool plainWalk(const RouteMove& move)
{
    return !move.jump && !move.booster && move.toLevel == move.level;
}

// A step of the route before it is numbered: where it starts, what it does, and the level
// the player is on after it.
struct RouteStep {
    CheckMark mark;
    int32_t arrivesOn = 0;
};

std::vector<RouteStep> routeSteps(const std::vector<RouteMove>& route)
{
    std::vector<RouteStep> steps;
    if (route.empty())
        return steps;
    const RouteMove& first = route.front();
    steps.push_back({{first.level, first.column, first.row, "lands here from the start", CheckMarkRoute}, first.level});
    for (size_t i = 0; i < route.size();) {
        const RouteMove& move = route[i];
        size_t end = i + 1;
        if (plainWalk(move)) {
            while (end < route.size() && plainWalk(route[end]) && route[end].level == move.level)
                ++end;
        }
        const RouteMove& last = route[end - 1];
        std::string text = routeMoveText(last);
        if (end - i > 1)
            text = "walk to " + cellText(last.toColumn, last.toRow) + " over " + std::to_string(end - i) + " moves";
        steps.push_back({{move.level, move.column, move.row, text, CheckMarkRoute}, last.toLevel});
        i = end;
    }
    return steps;
}
}

std::vector<CheckMark> problemMarks(const TowerCheck& check)
{
    std::vector<CheckMark> found;
    for (const CheckFinding& finding : check.findings) {
        if (finding.problem)
            found.push_back({finding.level, finding.column, finding.row, describeFinding(finding)});
    }
    return found;
}

std::vector<CheckMark> routeStops(const TowerCheck& check)
{
    const std::vector<RouteStep> steps = routeSteps(check.route);
    const std::string count = std::to_string(steps.size());
    std::vector<CheckMark> stops;
    std::vector<bool> guardShown(check.routeGuards.size(), false);
    auto addGuard = [&](size_t g) {
        const LevelCell& guard = check.routeGuards[g];
        guardShown[g] = true;
        stops.push_back({guard.level, guard.column, guard.row, guardLine(guard, check.guardTimes), CheckMarkGuard});
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        CheckMark mark = steps[i].mark;
        mark.text = "ROUTE " + std::to_string(i + 1) + "/" + count + ": " +
                    levelCellText(mark.level, mark.column, mark.row) + " - " + mark.text;
        stops.push_back(mark);
        // The guards of the level the player has just come onto, where it meets them.
        for (size_t g = 0; g < check.routeGuards.size(); ++g) {
            if (!guardShown[g] && check.routeGuards[g].level == steps[i].arrivesOn)
                addGuard(g);
        }
    }
    // A guard of a level the route crosses without coming to rest on it, last.
    for (size_t g = 0; g < check.routeGuards.size(); ++g) {
        if (!guardShown[g] && !stops.empty())
            addGuard(g);
    }
    return stops;
}

bool CheckMarkers::handleKey(Editor& editor, int32_t key, int32_t modifiers)
{
    if (key == SDLK_F7) {
        // The levels as they are in the editor, unsaved edits and all; their files are not read.
        showCheck(editor, checkWorld(*editor.game.world));
        return true;
    }
    if (key == SDLK_TAB) {
        go(editor, shiftHeld(modifiers) ? -1 : 1);
        return true;
    }
    return false;
}

void CheckMarkers::showCheck(Editor& editor, const TowerCheck& check)
{
    show(editor, problemMarks(check));
    stops = routeStops(check);
    route = check.route;
    if (stops.empty())
        return;
    const std::string problems = marks.empty() ? "CHECK: no problems found"
                                               : "CHECK: " + std::to_string(marks.size()) +
                                                     (marks.size() == 1 ? " problem" : " problems") + " marked in red";
    editor.showNotice(fittedLines(problems + "; the route to the top drawn in blue, its guards in orange; Tab goes " +
                                  (marks.empty() ? "along the route" : "to each problem, then along the route")),
                      marks.empty() ? NoticeDoneColour : NoticeWarningColour);
}

void CheckMarkers::show(Editor& editor, std::vector<CheckMark> found)
{
    marks = std::move(found);
    stops.clear();
    route.clear();
    chosen = -1;
    if (marks.empty()) {
        editor.showNotice("CHECK: no problems found", NoticeDoneColour);
        return;
    }
    editor.showNotice("CHECK: " + std::to_string(marks.size()) + (marks.size() == 1 ? " problem" : " problems") +
                          " marked in red; Tab goes to the next",
                      NoticeWarningColour);
}

void CheckMarkers::go(Editor& editor, int32_t delta)
{
    const auto problemCount = static_cast<int32_t>(marks.size());
    const auto count = problemCount + static_cast<int32_t>(stops.size());
    if (count == 0) {
        editor.showNotice("No findings: F7 checks the tower", NoticeWarningColour);
        return;
    }
    chosen = chosen < 0 ? (delta > 0 ? 0 : count - 1) : cycle(chosen, delta, count);
    const bool problem = chosen < problemCount;
    const CheckMark& mark = problem ? marks[static_cast<size_t>(chosen)] : stops[static_cast<size_t>(chosen - problemCount)];
    Game& game = editor.game;
    if (game.world->level(mark.level) != nullptr) {
        game.editedLevel = mark.level;
        game.placeEditorCameraOverLevel();
        const Map& level = *game.world->level(mark.level);
        if (level.contains(mark.column, mark.row, LayerTiles)) {
            // The camera looks down and toward -z: it stands behind the cell by its height
            // over the cell and its tilt, so the cell comes to the middle of the window.
            const Vector3 centre = level.cellCentre(mark.column, mark.row);
            const double height = game.editorCamera->position.y - centre.y;
            const double tilt = -game.editorCamera->rotation.x * Pi / 180.0;
            game.editorCamera->position.x = centre.x;
            game.editorCamera->position.z = static_cast<float>(centre.z + height / std::tan(tilt));
            game.editorVelocity = Vector3{};
        }
    }
    if (problem)
        editor.showNotice(fittedLines(std::to_string(chosen + 1) + "/" + std::to_string(problemCount) + " " + mark.text),
                          NoticeWarningColour);
    else
        editor.showNotice(fittedLines(mark.text), mark.kind == CheckMarkGuard ? NoticeWarningColour : NoticeDoneColour);
}

bool CheckMarkers::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    return false;
}

void CheckMarkers::drawOverlay(const Editor& /*editor*/) {}

void CheckMarkers::drawOverWorld(const Editor& editor)
{
    const Game& game = editor.game;
    // The other levels' marks only while every level is drawn.
    auto shown = [&](int32_t level) { return level == game.editedLevel || !game.hideInactiveLevels; };
    auto centreOf = [&](int32_t level, int32_t column, int32_t row, Vector3& centre) {
        const Map* map = game.world->level(level);
        if (map == nullptr || !map->contains(column, row, LayerTiles))
            return false;
        centre = map->cellCentre(column, row);
        return true;
    };
    auto draw = [&](const CheckMark& mark, const Vector3& colour) {
        const Map* level = game.world->level(mark.level);
        if (level == nullptr || !level->contains(mark.column, mark.row, LayerTiles) || !shown(mark.level))
            return;
        // A problem is crossed out; a step of the route is a diamond, and a guard a diamond
        // in a frame, so that a guard that is also a problem shows both.
        if (mark.kind == CheckMarkProblem) {
            drawCellMarker(*level, mark.column, mark.row, colour);
            return;
        }
        if (mark.kind == CheckMarkGuard)
            drawCellFrame(*level, mark.column, mark.row, colour);
        drawCellDiamond(*level, mark.column, mark.row, colour);
    };

    // The route first, under the markers: one line through the cells each move crosses.
    for (const RouteMove& move : route) {
        if (!shown(move.level) && !shown(move.toLevel))
            continue;
        std::vector<Vector3> points;
        Vector3 centre;
        if (centreOf(move.level, move.column, move.row, centre))
            points.push_back(centre);
        for (const LevelCell& cell : move.path) {
            if (centreOf(cell.level, cell.column, cell.row, centre))
                points.push_back(centre);
        }
        if (centreOf(move.toLevel, move.toColumn, move.toRow, centre))
            points.push_back(centre);
        drawWorldLine(points, RouteColour);
    }
    for (const CheckMark& stop : stops) {
        if (stop.kind == CheckMarkRoute)
            draw(stop, RouteColour);
    }
    for (const CheckMark& mark : marks)
        draw(mark, MarkerColour);
    for (const CheckMark& stop : stops) {
        if (stop.kind == CheckMarkGuard)
            draw(stop, GuardMarkerColour);
    }
    // Last, over another mark on the same cell.
    const auto problemCount = static_cast<int32_t>(marks.size());
    if (chosen >= 0 && chosen < problemCount)
        draw(marks[static_cast<size_t>(chosen)], ChosenMarkerColour);
    else if (chosen >= problemCount && chosen - problemCount < static_cast<int32_t>(stops.size()))
        draw(stops[static_cast<size_t>(chosen - problemCount)], ChosenMarkerColour);
}
