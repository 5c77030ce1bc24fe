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
// A notice line longer than this is broken in two so that it fits the window.
constexpr size_t NoticeLineLength = 80;
constexpr double Pi = 3.141592653589793;

// Breaks a long line once, at the last space that keeps the first line short enough.
std::string twoLines(const std::string& text)
{
    if (text.size() <= NoticeLineLength)
        return text;
    const size_t at = text.rfind(' ', NoticeLineLength);
    return at == std::string::npos ? text : text.substr(0, at) + "\n" + text.substr(at + 1);
}
}

std::vector<CheckMark> checkLevelsInEditor(const World& world)
{
    // The levels as they are in the editor, unsaved edits and all; their files are not read.
    std::vector<CheckMark> found;
    const TowerCheck check = checkWorld(world);
    for (const CheckFinding& finding : check.findings) {
        if (finding.problem)
            found.push_back({finding.level, finding.column, finding.row, describeFinding(finding)});
    }
    return found;
}

bool CheckMarkers::handleKey(Editor& editor, int32_t key, int32_t modifiers)
{
    if (key == SDLK_F7) {
        show(editor, checkLevelsInEditor(*editor.game.world));
        return true;
    }
    if (key == SDLK_TAB) {
        go(editor, shiftHeld(modifiers) ? -1 : 1);
        return true;
    }
    return false;
}

void CheckMarkers::show(Editor& editor, std::vector<CheckMark> found)
{
    marks = std::move(found);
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
    if (marks.empty()) {
        editor.showNotice("No findings: F7 checks the tower", NoticeWarningColour);
        return;
    }
    const auto count = static_cast<int32_t>(marks.size());
    chosen = chosen < 0 ? (delta > 0 ? 0 : count - 1) : cycle(chosen, delta, count);
    const CheckMark& mark = marks[static_cast<size_t>(chosen)];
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
    editor.showNotice(twoLines(std::to_string(chosen + 1) + "/" + std::to_string(count) + " " + mark.text),
                      NoticeWarningColour);
}

bool CheckMarkers::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    return false;
}

void CheckMarkers::drawOverlay(const Editor& /*editor*/) {}

void CheckMarkers::drawOverWorld(const Editor& editor)
{
    const Game& game = editor.game;
    auto draw = [&](const CheckMark& mark, const Vector3& colour) {
        const Map* level = game.world->level(mark.level);
        if (level == nullptr || !level->contains(mark.column, mark.row, LayerTiles))
            return;
        // The other levels' markers only while every level is drawn.
        if (mark.level != game.editedLevel && game.hideInactiveLevels)
            return;
        drawCellMarker(*level, mark.column, mark.row, colour);
    };
    for (const CheckMark& mark : marks)
        draw(mark, MarkerColour);
    // Last, over another finding on the same cell.
    if (chosen >= 0 && chosen < static_cast<int32_t>(marks.size()))
        draw(marks[static_cast<size_t>(chosen)], ChosenMarkerColour);
}
