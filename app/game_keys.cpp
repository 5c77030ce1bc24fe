#include "app/game.h"

#include "characters/player.h"
#include "climb/chapter_practice.h"
#include "climb/summit.h"
#include "editor/editor.h"
#include "input/gamepad.h"
#include "menu/help_pages.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "sound/sound_player.h"
#include "world/world.h"

#include <SDL.h>

// What each key press does, in and out of the editor. Keys that act while held
// (steering, jumping, camera and editor flight) are read by the frame instead.

namespace {
// Speed at which Ctrl-Shift-J launches the player straight up.
constexpr Vector3 LaunchVelocity{0.0f, 4000.0f, 0.0f};
// The editor camera hovers this far above the floor of the edited level.
constexpr int32_t EditorCameraLevels = 2;
constexpr float EditorCameraDrop = 10.0f;
}

void Game::handleKey(int32_t key, int32_t modifiers)
{
    const bool ctrl = ctrlHeld(modifiers);
    if (replays->handleKey(*this, key))
        return;
    // M, Shift-M, '-' and '=' work everywhere; in the editor they say so on its notice line.
    if (sound->handleKey(key, modifiers)) {
        menu->soundChanged(*this);
        if (state == StateEditor)
            editor->showNotice(sound->notice(), NoticeDoneColour);
        return;
    }
    if (state == StateEditor) {
        editor->handleKey(key, modifiers);
        return;
    }
    // Esc and Ctrl-E in a try-out go back to the editor as it was.
    if (editor->tryOut.handleKey(*this, key, modifiers))
        return;
    // Esc and P open the pause menu; bound keys stand for their actions from here on. A
    // press a menu took (Space choosing Resume) is no jump as well.
    const int32_t typed = key;
    key = menu->handleKey(*this, key, modifiers);
    if (key == SDLK_UNKNOWN) {
        presses.forgetKey(menu->boundKey(static_cast<SDLKey>(typed)));
        return;
    }
    if (summit->handleKey(*this, key))
        return;
    if (key == SDLK_SPACE && state == StateDead)
        restart();
    else if (key == SDLK_r && !ctrl && (state == StatePlaying || state == StateGetReady))
        backToSavePoint();
    else if (key == SDLK_e && ctrl)
        enterEditor();
    else if (key == SDLK_c)
        cameraMode = cycle(cameraMode, 1, cameraModeCount);
    else if (key == SDLK_j && ctrl && shiftHeld(modifiers)) {
        player->onGround = false;
        player->velocity = LaunchVelocity;
        summit->forgetClimb();
        practice->forget();
    } else if (key == SDLK_F1) {
        showHelp = !showHelp;
        helpPage = HelpPageKeys; // the help opens on its first page
        replays->noteEvent(showHelp ? ReplayEventHelpShown : ReplayEventHelpHidden);
    } else if (showHelp && state == StatePlaying)
        turnHelpPage(*this, key);
}

void Game::placePlayer(const Vector3& where)
{
    player->placeAt(where);
}

void Game::startLife(int32_t newState, const Vector3& where, int32_t fromLevel)
{
    play.startLife(newState, where, fromLevel);
    editor->forgetSession();
    cameraOffset = DefaultCameraOffset;
}

// Space after death: back to the last save point, with its level and those above as they
// were at the start.
void Game::restart()
{
    replays->noteEvent(ReplayEventNewLife);
    soundEvents.raise(SoundRestart);
    startLife(StateGetReady, respawnPosition, respawnLevel);
}

void Game::backToSavePoint()
{
    replays->noteEvent(ReplayEventGiveUp);
    summit->countDeath();
    restart();
}

// The levels are read back from their files: the editor edits what the files hold, with
// every enemy marker in its grid.
void Game::enterEditor()
{
    world->reloadFrom(0);
    startLife(StateEditor, startPosition, 0);
    SDL_ShowCursor(SDL_ENABLE);
    editor->openOnStart();
    editor->opened();
}

void Game::leaveEditor()
{
    leaveEditor(startPosition, 0);
}

// Every level comes back from its file, with its enemies; the editor's guard has been
// asked first, so unsaved edits are in the recovery folder by now.
void Game::leaveEditor(const Vector3& where, int32_t fromLevel)
{
    SDL_ShowCursor(SDL_DISABLE);
    world->reloadFrom(0);
    startLife(StateGetReady, where, 0);
    respawnLevel = fromLevel;
    summit->newClimb();
}

void Game::placeEditorCameraOverLevel()
{
    editorCamera->position.y =
        static_cast<float>((editedLevel + EditorCameraLevels) * FloorHeight - static_cast<double>(EditorCameraDrop));
}

// The pad does nothing in the editor; it still follows what is held, so that a button let
// go there is not held after leaving.
void Game::handlePadEvent(const SDL_Event& event)
{
    const SDLKey key = gamepad->handleEvent(event);
    if (key != SDLK_UNKNOWN && state != StateEditor) {
        presses.keyDown(key);
        handleKey(key, KMOD_NONE);
    }
}

// In the editor or in a try-out from it: the edits in memory may be unsaved.
bool Game::editingSession() const
{
    return state == StateEditor || editor->tryOut.active();
}

void Game::closeWindow()
{
    quitRequested = !editingSession() || world == nullptr || editor->closeRequested();
}

bool Game::stopForSignal()
{
    quitRequested = true;
    return !editingSession() || world == nullptr || editor->keepBeforeStop();
}
