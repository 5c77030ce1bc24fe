#include "support/view_set.h"

#include "app/game.h"
#include "characters/player.h"
#include "climb/summit.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>

namespace testing_support {

namespace {
constexpr float Step = 1.0f / 60.0f;
// Two seconds: enough to fall onto the floor below and let the follow camera settle.
constexpr int SettleFrames = 120;
constexpr int StartLevel = 7;
// The shipped tower's top; smaller towers are seen from their own top.
constexpr int SummitLevel = 23;
// The player falls onto a floor from this far above it.
constexpr float DropHeight = 300.0f;

// The editor camera as the editor opens: over the tower, tilted down steeply.
constexpr float EditorCameraX = 200.0f;
constexpr float EditorCameraPitch = -80.0f;
// The side view: the editor camera beside the upper levels, back along +z, looking down a little.
constexpr Vector3 SideCameraPosition{0.0f, 4200.0f, 2400.0f};
constexpr float SideCameraPitch = -25.0f;
// The view from below: under level 0, off to one side, looking up at the tower's middle.
constexpr Vector3 BelowCameraPosition{300.0f, -900.0f, 700.0f};
constexpr Vector3 BelowCameraTarget{0.0f, 1500.0f, 0.0f};

void settle(Game& game)
{
    static uint8_t keys[SDLK_LAST] = {};
    FrameInput input;
    input.keys = keys;
    for (int i = 0; i < SettleFrames; ++i)
        game.updateFrame(Step, input);
}

// A fresh game in play, landed on the given level's middle.
void landOn(Game& game, int level)
{
    if (game.state == StateEditor)
        game.leaveEditor();
    game.state = StatePlaying;
    game.summit->forgetClimb(); // set down, not climbed: no summit screen, no record
    game.cameraMode = 0;
    game.cameraOffset = DefaultCameraOffset;
    game.placePlayer(Vector3{0.0f, static_cast<float>(FloorHeight * level) + DropHeight, 0.0f});
    game.followCamera->position = Vector3{0.0f, game.player->position.y + DefaultCameraOffset.y, DefaultCameraOffset.z};
    game.followCamera->target = game.player->position;
    settle(game);
}

void editorWithAllLevels(Game& game)
{
    if (game.state != StateEditor)
        game.enterEditor();
    game.hideInactiveLevels = false;
    game.editedLevel = StartLevel;
    game.editorCamera->position = Vector3{EditorCameraX, 0.0f, 0.0f};
    game.editorCamera->rotation = Vector3{EditorCameraPitch, 0.0f, 0.0f};
    game.placeEditorCameraOverLevel();
    static uint8_t keys[SDLK_LAST] = {};
    FrameInput input;
    input.keys = keys;
    // The mouse in the window's middle: the cursor and its light over the edited level.
    input.mouseX = game.windowWidth / 2;
    input.mouseY = game.windowHeight / 2;
    game.updateFrame(Step, input);
}
}

const std::vector<NamedView>& viewSet()
{
    static const std::vector<NamedView> views = {
        {ViewStart, "start"}, {ViewTop, "top"}, {ViewSide, "side"}, {ViewEditorAll, "editor"}, {ViewBelow, "below"},
    };
    return views;
}

void setUpView(Game& game, ViewId view)
{
    switch (view) {
    case ViewStart:
        landOn(game, StartLevel);
        break;
    case ViewTop:
        landOn(game, std::min(SummitLevel, game.world->levelCount() - 1));
        break;
    case ViewSide:
        editorWithAllLevels(game);
        game.editorCamera->position = SideCameraPosition;
        game.editorCamera->rotation = Vector3{SideCameraPitch, 0.0f, 0.0f};
        break;
    case ViewEditorAll:
        editorWithAllLevels(game);
        break;
    case ViewBelow:
        landOn(game, StartLevel);
        game.followCamera->position = BelowCameraPosition;
        game.followCamera->target = BelowCameraTarget;
        break;
    }
}

std::vector<unsigned char> readWindow(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

} // namespace testing_support
