#include "app/game.h"

#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <SDL.h>

// The level editor: a free camera over the frozen tower, the mouse pointing at a cell
// of the edited level, and the buttons painting, picking and clearing it.

namespace {
constexpr float FlightSpeed = 600.0f; // per axis, units per second
constexpr float FlightRate = 10.0f;   // how fast the flight speed follows the keys
// The editor camera hovers this far above the floor of the edited level.
constexpr int32_t EditorCameraLevels = 2;
constexpr float EditorCameraDrop = 10.0f;
constexpr Vector3 FloorNormal{0.0f, 1.0f, 0.0f};

// The overlay runs down the left edge, one line every EditorLineSpacing overlay units.
constexpr float EditorTextX = -100.0f;
constexpr float EditorTextTop = 95.0f;
constexpr float EditorLineSpacing = 5.0f;

bool held(const uint8_t* keys, SDLKey key)
{
    return keys != nullptr && keys[key] != 0;
}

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

void Game::placeEditorCameraOverLevel()
{
    editorCamera->position.y =
        static_cast<float>((editedLevel + EditorCameraLevels) * FloorHeight - static_cast<double>(EditorCameraDrop));
}

void Game::editorStep(float dt, const FrameInput& input)
{
    Map* level = world->level(editedLevel);

    // The point of the edited level's floor under the mouse.
    editorCamera->applyView();
    const Vector3 dir = mouseRayDirection(input.mouseX, input.mouseY);
    const Vector3 eye = editorCamera->position;
    const Vector3 ahead{eye.x + dir.x, eye.y + dir.y, eye.z + dir.z};
    editorCursor = intersectLinePlane(eye, ahead, FloorNormal, static_cast<float>(-FloorHeight * editedLevel));

    if (level != nullptr) {
        int32_t column, row;
        level->cellOf(editorCursor.x, editorCursor.z, column, row);
        const int32_t layer = editItems ? LayerItems : LayerTiles;
        const int32_t code = editItems ? currentItem : currentTile;
        level->cursorX = column;
        level->cursorZ = row;
        level->cursorLayer = layer;
        level->cursorCode = code;

        // Only the first button held acts, in every frame while it is held.
        if (input.mouseButtons & SDL_BUTTON_LMASK) {
            level->setCell(column, row, layer, code);
        } else if (input.mouseButtons & SDL_BUTTON_RMASK) {
            int32_t& picked = editItems ? currentItem : currentTile;
            picked = level->getCell(column, row, layer);
        } else if (input.mouseButtons & SDL_BUTTON_MMASK) {
            level->setCell(column, row, layer, 0);
        }
    }

    editorVelocity.z = approach(editorVelocity.z, flightGoal(input.keys, SDLK_UP, SDLK_DOWN), FlightRate, dt);
    editorVelocity.x = approach(editorVelocity.x, flightGoal(input.keys, SDLK_LEFT, SDLK_RIGHT), FlightRate, dt);
    editorVelocity.y = approach(editorVelocity.y, flightGoal(input.keys, SDLK_q, SDLK_a), FlightRate, dt);
    Vector3& p = editorCamera->position;
    p.x = static_cast<float>(p.x + static_cast<double>(editorVelocity.x) * dt);
    p.y = static_cast<float>(p.y + static_cast<double>(editorVelocity.y) * dt);
    p.z = static_cast<float>(p.z + static_cast<double>(editorVelocity.z) * dt);
}

void Game::drawEditorOverlay()
{
    const Map* level = world->level(editedLevel);
    glColor3f(1.0f, 1.0f, 1.0f);
    float y = EditorTextTop;
    auto nextLine = [&y] { return y -= EditorLineSpacing; };
    drawText(EditorTextX, y, "EDITOR MODE");
    drawText(EditorTextX, nextLine(), "Editing level %d (PgUp/PgDn)", editedLevel);
    drawText(EditorTextX, nextLine(), "Current tile %d (Insert/Del)", currentTile);
    drawText(EditorTextX, nextLine(), "Current item %d (Home/End)", currentItem);
    drawText(EditorTextX, nextLine(), "Hide inactive levels (Return): %s", onOff(hideInactiveLevels));
    drawText(EditorTextX, nextLine(), "Edit items (Space): %s", onOff(editItems));
    drawText(EditorTextX, nextLine(), "ESC to exit / Ctrl-S to save");
    drawText(EditorTextX, nextLine(), "Right click is the tile picker");
    drawText(EditorTextX, nextLine(), "(%d %d)", level ? level->cursorX : 0, level ? level->cursorZ : 0);
}
