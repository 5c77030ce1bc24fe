#include "editor/try_out.h"

#include "app/game.h"
#include "climb/summit.h"
#include "editor/editor.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "world/map.h"
#include "world/world.h"

#include <SDL.h>

void TryOut::start(Game& game, const Vector3& spot, int32_t spotLevel)
{
    editedLevel = game.editedLevel;
    cameraPosition = game.editorCamera->position;
    cameraRotation = game.editorCamera->rotation;
    game.editor->notice.clear();
    game.editor->guard.withdraw();
    // Set first: starting a life forgets the editor's session unless a try-out is on.
    playing = true;
    SDL_ShowCursor(SDL_DISABLE);
    // Every level as edited, with its enemies; a death refreshes the spot's level and up.
    game.startLife(StateGetReady, spot, 0);
    game.respawnLevel = spotLevel;
    game.summit->forgetClimb(); // a try-out is not a climb of the tower
    // The follow camera starts at the player instead of flying there from the old start.
    const Vector3& offset = game.cameraOffset;
    game.followCamera->position = Vector3{spot.x + offset.x, spot.y + offset.y, spot.z + offset.z};
    game.followCamera->target = spot;
    game.cameraVelocity = Vector3{};
}

bool TryOut::handleKey(Game& game, int32_t key, int32_t modifiers)
{
    if (!playing || game.state == StateEditor)
        return false;
    if (key != SDLK_ESCAPE && !(key == SDLK_e && ctrlHeld(modifiers)))
        return false;
    end(game);
    return true;
}

void TryOut::end(Game& game)
{
    // The enemies go and the items come back; the grids are the editor's as they were.
    game.startLife(StateEditor, game.startPosition, 0);
    playing = false;
    SDL_ShowCursor(SDL_ENABLE);
    game.editedLevel = editedLevel;
    game.editor->keepEditedLevelInTower();
    game.editorCamera->position = cameraPosition;
    game.editorCamera->rotation = cameraRotation;
    game.editorVelocity = Vector3{};
}
