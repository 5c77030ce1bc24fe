#include "editor/editor.h"

#include "app/game.h"
#include "characters/guy.h"
#include "editor/check_markers.h"
#include "editor/editor_drawing.h"
#include "editor/editor_help.h"
#include "editor/editor_part.h"
#include "editor/level_tools.h"
#include "editor/palette_strip.h"
#include "editor/rectangle_tool.h"
#include "editor/recovery_list.h"
#include "editor/tower_export_key.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/key_state.h"
#include "scene/text.h"
#include "world/recovery_set.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The level editor: a free camera over the frozen tower, the mouse pointing at a cell
// of the edited level, and the buttons painting, picking and clearing it.

namespace {
constexpr float FlightSpeed = 600.0f; // per axis, units per second
constexpr float FlightRate = 10.0f;   // how fast the flight speed follows the keys
constexpr Vector3 FloorNormal{0.0f, 1.0f, 0.0f};
// The editor camera stands this far along x from the start cell, as it does at start-up.
constexpr float EditorCameraAside = 200.0f;
// A stroke longer than this between two frames is the mouse leaving toward the horizon,
// not a drag: only its end is painted.
constexpr int32_t LongestStrokeStep = 4 * MaxLevelSide;

// -FlightSpeed while the first key is held, else +FlightSpeed while the second is, else 0.
float flightGoal(const uint8_t* keys, SDLKey negative, SDLKey positive)
{
    if (held(keys, negative))
        return -FlightSpeed;
    if (held(keys, positive))
        return FlightSpeed;
    return 0.0f;
}

const char* onOff(bool value)
{
    return value ? "on" : "off";
}

// The notices of the editor's opening stay longer than the others: they are news from
// the last session.
constexpr float OpeningNoticeSeconds = 15.0f;
// Outside the editor the notice line sits over the status line.
constexpr float NoticeInPlayTop = -85.0f;
// Levels named by the line about levels that did not load whole before it counts the
// rest: four of four digits and a count of four digits still fit the window's 1024 pixels.
constexpr size_t NamedDamagedLevels = 4;
}

std::string readOnlyTowerLine(const std::string& worldFile, const std::vector<std::string>& levelFiles)
{
    const std::filesystem::path world(worldFile);
    const std::string folder = world.has_parent_path() ? world.parent_path().string() : ".";
    bool writable = ::access(folder.c_str(), W_OK) == 0 && ::access(worldFile.c_str(), W_OK) == 0;
    for (const std::string& file : levelFiles)
        writable = writable && (::access(file.c_str(), W_OK) == 0 || errno == ENOENT);
    if (writable)
        return "";
    std::string seen = folderAsSeen(folder);
    std::error_code ignored;
    seen = std::filesystem::absolute(seen, ignored).lexically_normal().string();
    if (seen.size() > 1 && seen.back() == '/')
        seen.pop_back();
    const std::string name = std::filesystem::path(seen).filename().string();
    const std::string copy = "~/towers/" + (name.empty() || name == "data" ? std::string("my-tower") : name);
    return "READ-ONLY: Ctrl-S cannot save into " + seen + "\ncopy it to a folder of yours: cp -r " + seen + " " + copy +
           ", then vertigon --tower " + copy;
}

std::string damagedLevelsLine(const std::vector<int32_t>& levelIndices)
{
    if (levelIndices.empty())
        return "";
    std::string line = "DID NOT LOAD WHOLE: level" + std::string(levelIndices.size() == 1 ? "" : "s");
    const size_t named = std::min(levelIndices.size(), NamedDamagedLevels);
    for (size_t i = 0; i < named; ++i)
        line += (i == 0 ? " " : ", ") + std::to_string(levelIndices[i]);
    if (levelIndices.size() > named)
        line += " and " + std::to_string(levelIndices.size() - named) + " more";
    return line + " (standard error says why); saved only once painted";
}

Editor::Editor(Game& owner) : game(owner)
{
    addPart(std::make_unique<LevelTools>());
    addPart(std::make_unique<RectangleTool>());
    addPart(std::make_unique<CheckMarkers>());
    addPart(std::make_unique<PaletteStrip>());
    addPart(std::make_unique<RecoveryList>());
    addPart(std::make_unique<TowerExportKey>());
    addPart(std::make_unique<EditorHelp>());
}

Editor::~Editor() = default;

void Editor::addPart(std::unique_ptr<EditorPart> part)
{
    parts.push_back(std::move(part));
}

Map* Editor::editedMap() const
{
    return game.world ? game.world->level(game.editedLevel) : nullptr;
}

void Editor::showNotice(const std::string& text, const Vector3& colour)
{
    notice.show(text, colour);
    guard.withdraw();
}

void Editor::keepEditedLevelInTower()
{
    const int32_t count = game.world ? game.world->levelCount() : 0;
    if (game.editedLevel >= count)
        game.editedLevel = count - 1;
    if (game.editedLevel < 0)
        game.editedLevel = 0;
}

void Editor::forgetSession()
{
    if (tryOut.active())
        return;
    history.clear();
    notice.clear();
    guard.withdraw();
    stroking = false;
    keepEditedLevelInTower();
}

bool Editor::editCell(int32_t x, int32_t z, int32_t layer, int32_t code)
{
    Map* level = editedMap();
    if (level == nullptr)
        return false;
    const int32_t before = level->getCell(x, z, layer);
    if (!level->editCell(x, z, layer, code))
        return false;
    history.record(CellEdit{game.editedLevel, x, z, layer, before, code});
    // A warning about unsaved edits no longer tells the whole story, so it goes.
    if (guard.warned()) {
        notice.clear();
        guard.withdraw();
    }
    return true;
}

void Editor::step(float dt, const FrameInput& input)
{
    notice.tick(dt);

    // The point of the edited level's floor under the mouse, from the camera's own
    // matrices: the update leaves OpenGL alone.
    const Vector3 dir = mouseRayDirection(game.editorCamera->viewMatrices(), game.windowWidth, game.windowHeight,
                                          input.mouseX, input.mouseY);
    const Vector3 eye = game.editorCamera->position;
    const Vector3 ahead{eye.x + dir.x, eye.y + dir.y, eye.z + dir.z};
    cursor = intersectLinePlane(eye, ahead, FloorNormal, static_cast<float>(-FloorHeight * game.editedLevel));

    if (Map* level = editedMap()) {
        int32_t column, row;
        level->cellOf(cursor.x, cursor.z, column, row);
        cursorCell.x = column;
        cursorCell.z = row;
        cursorCell.layer = game.editItems ? LayerItems : LayerTiles;
        cursorCell.code = game.editItems ? game.currentItem : game.currentTile;
        bool taken = false;
        for (const auto& part : parts)
            taken = part->step(*this, dt, input) || taken;
        useMouseButtons(*level, column, row, taken ? 0 : input.mouseButtons);
    }
    bool listOpen = false;
    for (const auto& part : parts)
        listOpen = listOpen || part->takesKeysFirst();
    if (!listOpen)
        fly(dt, input.keys);
    autosave(dt);
}

void Editor::autosave(float dt)
{
    if (!game.world->hasUnsavedEdits()) {
        editingSinceCopies = 0.0f;
        return;
    }
    editingSinceCopies += dt;
    if (editingSinceCopies < AutosaveSeconds)
        return;
    editingSinceCopies = 0.0f;
    // Only recovery copies: the level files are written by Ctrl-S alone.
    const SaveReport kept = game.world->keepUnsavedEdits();
    if (!kept.allSaved() && !guard.warned()) {
        const LevelSaveFailure& first = kept.notSaved.front();
        notice.show("NOT AUTOSAVED: your unsaved edits are only in the editor\n" +
                        first.reason.substr(0, first.reason.find(';')),
                    NoticeWarningColour);
    }
}

void Editor::openOnStart()
{
    game.editedLevel = levelIndexOf(game.startPosition.y);
    keepEditedLevelInTower();
    // Aside from the start as the editor camera starts: the overlay keeps to the left.
    game.editorCamera->position.x = game.startPosition.x + EditorCameraAside;
    game.editorCamera->position.z = game.startPosition.z;
    game.editorVelocity = Vector3{};
    game.placeEditorCameraOverLevel();
}

void Editor::opened()
{
    std::vector<int32_t> damaged;
    std::vector<std::string> files;
    for (const auto& level : game.world->levels) {
        files.push_back(level->fileName);
        if (level->loadProblem != LoadProblemNone)
            damaged.push_back(level->levelIndex);
    }
    std::string text = damagedLevelsLine(damaged);
    std::vector<std::string> towerFiles = files;
    towerFiles.push_back(game.world->worldFileName);
    // One pass over the recovery folder, however many copies it holds.
    const NewerKeptEdits newer = newerKeptEdits(game.world->recoveryFolder(), files, towerFiles);
    if (!newer.copies.empty() || newer.sets > 0) {
        const std::string folder = folderAsSeen(game.world->recoveryFolder());
        const size_t count = newer.copies.size() + newer.sets;
        text += (text.empty() ? "" : "\n") + std::string("RECOVERY: ") + std::to_string(count) +
                (count == 1 ? " kept edit in " + folder + " is newer than the tower"
                            : " kept edits in " + folder + " are newer than the tower") +
                "\nF3 lists them to bring edits back";
    }
    const std::string readOnly = readOnlyTowerLine(game.world->worldFileName, files);
    if (!readOnly.empty())
        text += (text.empty() ? "" : "\n") + readOnly;
    if (!text.empty())
        notice.show(text, NoticeWarningColour, OpeningNoticeSeconds);
}

bool Editor::closeRequested()
{
    return guard.mayClose(*game.world, notice);
}

bool Editor::keepBeforeStop()
{
    return game.world->keepUnsavedEdits().allSaved();
}

void Editor::useMouseButtons(Map& level, int32_t column, int32_t row, uint8_t buttons)
{
    const int32_t layer = cursorCell.layer;
    // Only the first button held acts, in every frame while it is held; one press of the
    // paint or clear button is one change, however many cells it passes.
    const bool painting = (buttons & SDL_BUTTON_LMASK) != 0;
    const bool picking = !painting && (buttons & SDL_BUTTON_RMASK) != 0;
    const bool clearing = !painting && !picking && (buttons & SDL_BUTTON_MMASK) != 0;
    if ((painting || clearing) && layer >= level.layerCount && level.contains(column, row, LayerTiles)) {
        // A level file of tiles alone has nowhere to put an item.
        notice.show("NOT PAINTED: level " + std::to_string(level.levelIndex) + " has no item layer (its file holds " +
                        std::to_string(level.layerCount) + " layer" + (level.layerCount == 1 ? ")" : "s)"),
                    NoticeWarningColour);
    }
    if (painting || clearing) {
        // Every cell between the last frame's and this one's, so a quick drag leaves no gaps;
        // a click for every cell that changes.
        const GridCell here{column, row};
        const bool joined = stroking && std::abs(static_cast<int64_t>(here.x) - strokeCell.x) < LongestStrokeStep &&
                            std::abs(static_cast<int64_t>(here.z) - strokeCell.z) < LongestStrokeStep;
        const int32_t code = painting ? cursorCell.code : 0;
        for (const GridCell& cell : joined ? cellsAlong(strokeCell, here) : std::vector<GridCell>{here}) {
            if (editCell(cell.x, cell.z, layer, code))
                game.soundEvents.raise(painting ? SoundEditorPaint : SoundEditorClear);
        }
        stroking = true;
        strokeCell = here;
    } else if (picking) {
        int32_t& picked = game.editItems ? game.currentItem : game.currentTile;
        picked = level.getCell(column, row, layer);
        // One click for each press of the pick button.
        if (!pickHeld)
            game.soundEvents.raise(SoundEditorPick);
    }
    pickHeld = picking;
    if (!painting && !clearing) {
        stroking = false;
        history.endStroke();
    }
}

void Editor::fly(float dt, const uint8_t* keys)
{
    // With Ctrl held the arrows resize the level instead.
    const bool ctrl = held(keys, SDLK_LCTRL) || held(keys, SDLK_RCTRL);
    Vector3& v = game.editorVelocity;
    v.z = approach(v.z, ctrl ? 0.0f : flightGoal(keys, SDLK_UP, SDLK_DOWN), FlightRate, dt);
    v.x = approach(v.x, ctrl ? 0.0f : flightGoal(keys, SDLK_LEFT, SDLK_RIGHT), FlightRate, dt);
    v.y = approach(v.y, flightGoal(keys, SDLK_q, SDLK_a), FlightRate, dt);
    Vector3& p = game.editorCamera->position;
    p.x = static_cast<float>(p.x + static_cast<double>(v.x) * dt);
    p.y = static_cast<float>(p.y + static_cast<double>(v.y) * dt);
    p.z = static_cast<float>(p.z + static_cast<double>(v.z) * dt);
}

void Editor::drawOverlay()
{
    const Map* level = editedMap();
    glColor3f(1.0f, 1.0f, 1.0f);
    float y = EditorTextTop;
    auto nextLine = [&y] { return y -= EditorLineSpacing; };
    drawText(EditorTextX, y, "EDITOR MODE");
    drawText(EditorTextX, nextLine(), "Editing level %d (PgUp/PgDn)", game.editedLevel);
    drawText(EditorTextX, nextLine(), "Current tile %d (Insert/Del)", game.currentTile);
    drawText(EditorTextX, nextLine(), "Current item %d (Home/End)", game.currentItem);
    drawText(EditorTextX, nextLine(), "Hide inactive levels (Return): %s", onOff(game.hideInactiveLevels));
    drawText(EditorTextX, nextLine(), "Edit items (Space): %s", onOff(game.editItems));
    drawText(EditorTextX, nextLine(), "ESC to exit / Ctrl-S to save");
    drawText(EditorTextX, nextLine(), "Right click is the tile picker");
    drawText(EditorTextX, nextLine(), "(%d %d)", level ? cursorCell.x : 0, level ? cursorCell.z : 0);
    nextLine();
    // The notice last, so that no part (the palette, a list) hides its end.
    for (const auto& part : parts)
        part->drawOverlay(*this);
    notice.draw(EditorTextX, y, EditorLineSpacing);
}

void Editor::drawNoticeInPlay()
{
    float y = NoticeInPlayTop;
    notice.draw(EditorTextX, y, EditorLineSpacing);
}

void Editor::drawOverWorld()
{
    const Map* level = editedMap();
    if (level != nullptr) {
        // The top level, the summit, has an edge of its own colour.
        const bool top = game.editedLevel == game.world->levelCount() - 1;
        drawLevelEdge(*level, top ? TopEdgeColour : EdgeColour);
        // The cell under the start, on the start's level.
        const Vector3& start = game.startPosition;
        int32_t column = 0, row = 0;
        level->cellOf(start.x, start.z, column, row);
        if (static_cast<int32_t>(std::floor(start.y / FloorHeight)) == game.editedLevel &&
            level->contains(column, row, LayerTiles))
            drawCellFrame(*level, column, row, StartFrameColour);
    }
    for (const auto& part : parts)
        part->drawOverWorld(*this);
    // Last, so that no marker hides where a click would paint.
    if (level != nullptr && level->contains(cursorCell.x, cursorCell.z, LayerTiles))
        drawCellFrame(*level, cursorCell.x, cursorCell.z, CursorFrameColour);
}
