#include "editor/editor.h"

#include "app/game.h"
#include "editor/check_markers.h"
#include "editor/editor_drawing.h"
#include "editor/editor_help.h"
#include "editor/editor_part.h"
#include "editor/level_tools.h"
#include "editor/palette_strip.h"
#include "editor/rectangle_tool.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/key_state.h"
#include "scene/text.h"
#include "world/world.h"

#include <SDL.h>

#include <cstdlib>

// The level editor: a free camera over the frozen tower, the mouse pointing at a cell
// of the edited level, and the buttons painting, picking and clearing it.

namespace {
constexpr float FlightSpeed = 600.0f; // per axis, units per second
constexpr float FlightRate = 10.0f;   // how fast the flight speed follows the keys
constexpr Vector3 FloorNormal{0.0f, 1.0f, 0.0f};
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
}

Editor::Editor(Game& owner) : game(owner)
{
    addPart(std::make_unique<LevelTools>());
    addPart(std::make_unique<RectangleTool>());
    addPart(std::make_unique<CheckMarkers>());
    addPart(std::make_unique<PaletteStrip>());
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

    // The point of the edited level's floor under the mouse.
    game.editorCamera->applyView();
    const Vector3 dir = mouseRayDirection(input.mouseX, input.mouseY);
    const Vector3 eye = game.editorCamera->position;
    const Vector3 ahead{eye.x + dir.x, eye.y + dir.y, eye.z + dir.z};
    cursor = intersectLinePlane(eye, ahead, FloorNormal, static_cast<float>(-FloorHeight * game.editedLevel));

    if (Map* level = editedMap()) {
        int32_t column, row;
        level->cellOf(cursor.x, cursor.z, column, row);
        level->cursorX = column;
        level->cursorZ = row;
        level->cursorLayer = game.editItems ? LayerItems : LayerTiles;
        level->cursorCode = game.editItems ? game.currentItem : game.currentTile;
        bool taken = false;
        for (const auto& part : parts)
            taken = part->step(*this, dt, input) || taken;
        useMouseButtons(*level, column, row, taken ? 0 : input.mouseButtons);
    }
    fly(dt, input.keys);
}

void Editor::useMouseButtons(Map& level, int32_t column, int32_t row, uint8_t buttons)
{
    const int32_t layer = level.cursorLayer;
    // Only the first button held acts, in every frame while it is held; one press of the
    // paint or clear button is one change, however many cells it passes.
    const bool painting = (buttons & SDL_BUTTON_LMASK) != 0;
    const bool picking = !painting && (buttons & SDL_BUTTON_RMASK) != 0;
    const bool clearing = !painting && !picking && (buttons & SDL_BUTTON_MMASK) != 0;
    if (painting || clearing) {
        // Every cell between the last frame's and this one's, so a quick drag leaves no gaps.
        const GridCell here{column, row};
        const bool joined = stroking && std::abs(static_cast<int64_t>(here.x) - strokeCell.x) < LongestStrokeStep &&
                            std::abs(static_cast<int64_t>(here.z) - strokeCell.z) < LongestStrokeStep;
        const int32_t code = painting ? level.cursorCode : 0;
        for (const GridCell& cell : joined ? cellsAlong(strokeCell, here) : std::vector<GridCell>{here})
            editCell(cell.x, cell.z, layer, code);
        stroking = true;
        strokeCell = here;
    } else if (picking) {
        int32_t& picked = game.editItems ? game.currentItem : game.currentTile;
        picked = level.getCell(column, row, layer);
    }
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
    drawText(EditorTextX, nextLine(), "(%d %d)", level ? level->cursorX : 0, level ? level->cursorZ : 0);
    nextLine();
    notice.draw(EditorTextX, y, EditorLineSpacing);
    for (const auto& part : parts)
        part->drawOverlay(*this);
}

void Editor::drawOverWorld()
{
    const Map* level = editedMap();
    if (level != nullptr)
        drawLevelEdge(*level, EdgeColour);
    for (const auto& part : parts)
        part->drawOverWorld(*this);
    // Last, so that no marker hides where a click would paint.
    if (level != nullptr && level->contains(level->cursorX, level->cursorZ, LayerTiles))
        drawCellFrame(*level, level->cursorX, level->cursorZ, CursorFrameColour);
}
