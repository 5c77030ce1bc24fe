#include "app/game.h"

#include "characters/player.h"
#include "climb/summit.h"
#include "scene/camera.h"
#include "world/world.h"

#include <SDL.h>

// What each key press does, in and out of the editor. Keys that act while held
// (steering, jumping, camera and editor flight) are read by the frame instead.

namespace {
// Speed at which Ctrl-Shift-J launches the player straight up.
constexpr Vector3 LaunchVelocity{0.0f, 4000.0f, 0.0f};
// Played from the cursor, the player drops from this far above the chosen cell, as the
// start position lies above the floor of level 7.
constexpr float PlayFromCursorHeight = 300.0f;

bool ctrlHeld(int32_t modifiers)
{
    return (modifiers & (KMOD_LCTRL | KMOD_RCTRL)) != 0;
}

bool shiftHeld(int32_t modifiers)
{
    return (modifiers & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
}

// Steps value by delta through 0 .. count - 1, wrapping at both ends.
int32_t cycle(int32_t value, int32_t delta, int32_t count)
{
    return (value + count + delta) % count;
}
}

void Game::handleKey(int32_t key, int32_t modifiers)
{
    const bool ctrl = ctrlHeld(modifiers);
    if (state != StateEditor) {
        if (summit->handleKey(*this, key))
            return;
        if (key == SDLK_ESCAPE)
            quitRequested = true;
        else if (key == SDLK_SPACE && state == StateDead)
            restart();
        else if (key == SDLK_e && ctrl)
            enterEditor();
        else if (key == SDLK_p && state == StatePlaying)
            state = StatePaused;
        else if (key == SDLK_p && state == StatePaused)
            state = StatePlaying;
        else if (key == SDLK_c)
            cameraMode = cycle(cameraMode, 1, cameraModeCount);
        else if (key == SDLK_j && ctrl && shiftHeld(modifiers)) {
            player->onGround = false;
            player->velocity = LaunchVelocity;
            summit->forgetClimb();
        } else if (key == SDLK_F1)
            showHelp = !showHelp;
        return;
    }

    // In the editor; the program refuses to start without levels, so the counts are never 0.
    const int32_t levels = world->levelCount();
    const auto tiles = static_cast<int32_t>(world->tileMeshes.size()) + 1;
    const auto items = static_cast<int32_t>(world->itemMeshes.size()) + 1;
    if (key == SDLK_ESCAPE || (key == SDLK_e && ctrl) || key == SDLK_F5) {
        const Map* level = world->level(editedLevel);
        if (key == SDLK_F5 && (level == nullptr || !level->contains(level->cursorX, level->cursorZ, LayerTiles))) {
            showNotice("Point the mouse at a cell of this level to play from it", NoticeWarningColour);
            return;
        }
        if (!mayLeaveEditor())
            return;
        if (key == SDLK_F5)
            playFromCursor();
        else
            leaveEditor();
    } else if (key == SDLK_z && ctrl && shiftHeld(modifiers)) {
        redoEdit();
    } else if (key == SDLK_z && ctrl) {
        undoEdit();
    } else if (key == SDLK_y && ctrl) {
        redoEdit();
    } else if (key == SDLK_PAGEUP) {
        editedLevel = cycle(editedLevel, 1, levels);
        placeEditorCameraOverLevel();
    } else if (key == SDLK_PAGEDOWN) {
        editedLevel = cycle(editedLevel, -1, levels);
        placeEditorCameraOverLevel();
    } else if (key == SDLK_INSERT) {
        currentTile = cycle(currentTile, 1, tiles);
    } else if (key == SDLK_DELETE) {
        currentTile = cycle(currentTile, -1, tiles);
    } else if (key == SDLK_HOME) {
        currentItem = cycle(currentItem, 1, items);
    } else if (key == SDLK_END) {
        currentItem = cycle(currentItem, -1, items);
    } else if (key == SDLK_RETURN) {
        hideInactiveLevels = !hideInactiveLevels;
    } else if (key == SDLK_SPACE) {
        editItems = !editItems;
    } else if (key == SDLK_s && ctrl) {
        saveFromEditor();
    }
}

void Game::placePlayer(const Vector3& where)
{
    player->position = where;
    player->velocity = Vector3{};
    player->onGround = false;
    player->jumpCount = 0;
    player->jumpRequested = false;
    player->moveX = 0.0f;
    player->moveZ = 0.0f;
}

// Space after death: back to the last save point, with its level and those above fresh.
void Game::restart()
{
    state = StateGetReady;
    placePlayer(respawnPosition);
    world->reloadFrom(respawnLevel);
    editorHistory.clear();
    cameraOffset = DefaultCameraOffset;
}

// The levels are read back in the editor state, so their enemy markers stay editable.
void Game::enterEditor()
{
    state = StateEditor;
    placePlayer(startPosition);
    world->reloadFrom(0);
    forgetEditorSession();
    cameraOffset = DefaultCameraOffset;
    respawnPosition = startPosition;
    respawnLevel = 0;
    SDL_ShowCursor(SDL_ENABLE);
    placeEditorCameraOverLevel();
}

// Every level comes back from its file, with its enemies; the keys ask mayLeaveEditor
// first, so unsaved edits are in the recovery folder by now.
void Game::leaveEditor()
{
    SDL_ShowCursor(SDL_DISABLE);
    state = StateGetReady;
    placePlayer(startPosition);
    world->reloadFrom(0);
    forgetEditorSession();
    respawnLevel = 0;
    cameraOffset = DefaultCameraOffset;
    respawnPosition = startPosition;
    summit->newClimb();
}

// The new game starts where the designer points, and a death brings the player back there.
void Game::playFromCursor()
{
    const Map* level = world->level(editedLevel);
    if (level == nullptr)
        return;
    const Vector3 spot{static_cast<float>((level->cursorX - level->width * 0.5) * level->cellWidth),
                       static_cast<float>(FloorHeight * editedLevel) + PlayFromCursorHeight,
                       static_cast<float>((level->cursorZ - level->depth * 0.5) * level->cellDepth)};
    const int32_t spotLevel = editedLevel;
    leaveEditor();
    placePlayer(spot);
    respawnPosition = spot;
    respawnLevel = spotLevel;
    summit->forgetClimb(); // a game from the cursor is a try-out, not a climb
    // The follow camera starts at the player instead of flying there from the old start.
    followCamera->position = Vector3{spot.x + cameraOffset.x, spot.y + cameraOffset.y, spot.z + cameraOffset.z};
    followCamera->target = spot;
    cameraVelocity = Vector3{};
}

void Game::closeWindow()
{
    if (state == StateEditor && world != nullptr)
        world->keepUnsavedEdits();
    quitRequested = true;
}
