// The gamepad, with joystick events put into SDL's queue as a pad would put them, and the
// real game taking them from there.

#include "app/shell_fixture.h"

#include "input/gamepad.h"
#include "menu/menu.h"

using namespace shell_test;

namespace {

SDL_Event axisEvent(uint8_t axis, int16_t value)
{
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = PadIndex;
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return event;
}

SDL_Event hatEvent(uint8_t value)
{
    SDL_Event event{};
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = PadIndex;
    event.jhat.hat = PadHat;
    event.jhat.value = value;
    return event;
}

SDL_Event buttonEvent(uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = PadIndex;
    event.jbutton.button = button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

class GamepadTest : public ShellTest {
protected:
    void SetUp() override { start(plainTower()); }

    // As the main loop does: the event goes through SDL's queue to the game.
    void send(SDL_Event event)
    {
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        game().handleEvents();
    }

    // A while of play with no key held; the player's horizontal velocity afterwards.
    Vector3 steerFor(int frames)
    {
        h().releaseAll();
        h().frames(frames);
        return game().player->velocity;
    }
};

struct StickCase {
    const char* what;
    SDL_Event event;
    int signX; // expected direction of travel along x and z: -1, 0, 1
    int signZ;
};

int signOf(float v)
{
    constexpr float Still = 1.0f;
    return v > Still ? 1 : (v < -Still ? -1 : 0);
}

TEST_F(GamepadTest, TheStickPastItsDeadZoneAndTheDPadSteerLikeTheArrowKeys)
{
    const StickCase cases[] = {
        {"stick right, past the dead zone", axisEvent(StickAxisX, 20000), 1, 0},
        {"stick left, all the way", axisEvent(StickAxisX, -32768), -1, 0},
        {"stick up (SDL's y grows downward)", axisEvent(StickAxisY, -20000), 0, -1},
        {"stick down", axisEvent(StickAxisY, 20000), 0, 1},
        {"stick right, at the dead zone", axisEvent(StickAxisX, StickDeadZone), 0, 0},
        {"stick up, inside the dead zone", axisEvent(StickAxisY, -StickDeadZone / 2), 0, 0},
        {"d-pad left", hatEvent(SDL_HAT_LEFT), -1, 0},
        {"d-pad down and right", hatEvent(SDL_HAT_RIGHTDOWN), 1, 1},
    };
    land();
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.what);
        game().placePlayer(cellCentre(CentreCell, CentreCell, TopLevel));
        land();
        send(c.event);
        const Vector3 v = steerFor(10);
        EXPECT_EQ(signOf(v.x), c.signX) << v.x;
        EXPECT_EQ(signOf(v.z), c.signZ) << v.z;
        // Let go: the stick back in the middle, the d-pad centred.
        send(axisEvent(StickAxisX, 0));
        send(axisEvent(StickAxisY, 0));
        send(hatEvent(SDL_HAT_CENTERED));
        EXPECT_TRUE(game().gamepad->holdsNothing());
    }
}

TEST_F(GamepadTest, ButtonAHeldIsOneJumpAndAPressIsSeenOnce)
{
    land();
    send(buttonEvent(0, true));
    h().frames(5);
    EXPECT_EQ(game().player->jumpCount, 1);
    // Held through the jump and the landing: still the one jump.
    ASSERT_TRUE(h().runUntil([&] { return game().player->onGround; }, WaitFrames, CoarseStep));
    h().frames(5);
    EXPECT_EQ(game().player->jumpCount, 0) << "landed, and no second jump while A stays held";
    send(buttonEvent(0, false));
    h().frames(2);
    send(buttonEvent(0, true));
    h().frames(2);
    EXPECT_EQ(game().player->jumpCount, 1) << "pressed again: a new jump";
    send(buttonEvent(0, false));
}

TEST_F(GamepadTest, ButtonsPressTheirKeysOnceEachPress)
{
    land();
    const int32_t mode = game().cameraMode;
    // B: the camera mode; a second down without an up between is not a second press.
    send(buttonEvent(1, true));
    send(buttonEvent(1, true));
    EXPECT_EQ(game().cameraMode, (mode + 1) % game().cameraModeCount);
    send(buttonEvent(1, false));
    // Start: pause, and resume.
    send(buttonEvent(7, true));
    EXPECT_EQ(game().state, StatePaused);
    send(buttonEvent(7, false));
    send(buttonEvent(7, true));
    EXPECT_EQ(game().state, StatePlaying);
    send(buttonEvent(7, false));
    // A when dead starts again, as Space does.
    fallToDeath();
    send(buttonEvent(0, true));
    EXPECT_EQ(game().state, StateGetReady);
    send(buttonEvent(0, false));
    // A button the table does not name does nothing.
    send(buttonEvent(3, true));
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_TRUE(game().gamepad->holdsNothing());
}

// The d-pad and the stick move through the pause menu, one line per push; A chooses.
TEST_F(GamepadTest, ThePadWorksThePauseMenu)
{
    land();
    send(buttonEvent(7, true));
    send(buttonEvent(7, false));
    ASSERT_EQ(game().menu->page(), MenuPagePause);
    for (int i = 0; i < 6; ++i) {
        send(hatEvent(SDL_HAT_UP));
        h().frames(2);
        send(hatEvent(SDL_HAT_CENTERED));
        h().frame();
    }
    EXPECT_EQ(game().menu->selectedItem(), MenuItemSavePoint) << "six pushes up from Resume, wrapping";
    send(axisEvent(StickAxisY, 32767));
    h().frames(3);
    send(axisEvent(StickAxisY, 0));
    h().frame();
    EXPECT_EQ(game().menu->selectedItem(), MenuItemRestart);
    send(buttonEvent(0, true));
    send(buttonEvent(0, false));
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(game().menu->page(), MenuPageNone);
}

TEST_F(GamepadTest, ThePadDoesNothingInTheEditor)
{
    h().press(SDLK_e, Ctrl);
    h().frame();
    ASSERT_EQ(game().state, StateEditor);
    const bool editItems = game().editItems;
    const Vector3 camera = game().editorCamera->position;
    send(buttonEvent(0, true)); // Space there would switch to painting items
    send(buttonEvent(7, true));
    send(axisEvent(StickAxisX, 32767));
    send(hatEvent(SDL_HAT_UP));
    h().frames(10);
    EXPECT_EQ(game().editItems, editItems);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editorCamera->position.x, camera.x);
    EXPECT_EQ(game().editorCamera->position.z, camera.z);
    // What was let go in the editor is not held after it.
    send(buttonEvent(0, false));
    send(buttonEvent(7, false));
    send(axisEvent(StickAxisX, 0));
    send(hatEvent(SDL_HAT_CENTERED));
    EXPECT_TRUE(game().gamepad->holdsNothing());
}

TEST_F(GamepadTest, WithoutAPadTheKeysAreTheKeyboardsAlone)
{
    // The test machine has no joystick.
    EXPECT_FALSE(game().gamepad->present());
    EXPECT_TRUE(game().gamepad->holdsNothing());
    EXPECT_EQ(game().gamepad->mergedKeys(h().keys), h().keys);
}

} // namespace
