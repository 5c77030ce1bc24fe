#include "editor/check_markers.h"

#include "app/game.h"
#include "characters/tower_check.h"
#include "editor/editor.h"
#include "editor/editor_drawing.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "world/world.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// A notice line longer than this is broken in two so that it fits the window.
constexpr size_t NoticeLineLength = 80;
constexpr double Pi = 3.141592653589793;

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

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
    // The check reads a tower folder the way the game does. The editor's levels are written
    // into a scratch one beside links to every other content file, so unsaved edits count
    // and the level files stay as they are.
    std::vector<CheckMark> found;
    const fs::path content = fs::path(world.worldFileName).parent_path();
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "vertigon-editor-check-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        found.push_back({-1, -1, -1, "the check could not make a scratch folder"});
        return found;
    }
    const fs::path scratch(pattern);
    const fs::path scratchData = scratch / "data";
    fs::create_directory(scratchData, error);
    for (fs::directory_iterator it(content.empty() ? fs::path(".") : content, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (it->is_regular_file(ignored) && name.rfind("level", 0) != 0 && name != fs::path(world.worldFileName).filename())
            fs::create_symlink(fs::absolute(it->path(), ignored), scratchData / name, ignored);
    }
    std::ofstream(scratchData / fs::path(world.worldFileName).filename()) << world.levelCount() << "\n";
    for (int32_t k = 0; k < world.levelCount(); ++k)
        std::ofstream(scratchData / fs::path(World::levelFileName(k)).filename()) << world.level(k)->serialize();

    const TowerCheck check = checkTowerFolder(scratchData.string());
    const std::string shownFolder = content.empty() ? "." : content.string();
    for (const CheckFinding& finding : check.findings) {
        if (finding.problem)
            found.push_back({finding.level, finding.column, finding.row,
                             replaceAll(describeFinding(finding), scratchData.string(), shownFolder)});
    }
    fs::remove_all(scratch, error);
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
