#include "app/shell_fixture.h"

#include "characters/simulation_step.h"
#include "input/gamepad.h"
#include "input/press_latch.h"

#include <string>

using namespace shell_test;

namespace {

// The frame rates a tap is tried at: the slowest draws 12 steps a frame, the fastest has
// frames without a step.
const int FrameRates[] = {10, 30, 60, 144};
constexpr float WatchSeconds = 1.5f;

class PressTest : public ShellTest {
protected:
    // Take-offs while the frames of `seconds` run at the given rate: each start of a rise
    // counts, not a rise already under way.
    int takeOffsOver(float seconds, int framesPerSecond)
    {
        const float frame = 1.0f / static_cast<float>(framesPerSecond);
        const long frames = std::lround(seconds * static_cast<float>(framesPerSecond));
        int takeOffs = 0;
        bool rising = isRising();
        for (long f = 0; f < frames; ++f) {
            h().update(frame);
            const bool risingNow = isRising();
            if (risingNow && !rising)
                ++takeOffs;
            rising = risingNow;
        }
        return takeOffs;
    }
    bool isRising() { return !game().player->onGround && game().player->velocity.y > 0.0f; }
    // A game standing on the top floor, Space up, a frame of the rate run after landing.
    void standAt(int framesPerSecond)
    {
        harness.reset(); // one game at a time
        start(plainTower());
        land();
        h().releaseAll();
        h().update(1.0f / static_cast<float>(framesPerSecond));
        ASSERT_EQ(game().state, StatePlaying);
        ASSERT_TRUE(game().player->onGround);
    }
};

// A tap between two frames is never seen held: only its key-down event tells of it.
TEST_F(PressTest, SpaceTappedOrHeldJumpsExactlyOnceAtEveryFrameRate)
{
    enum Press { Tapped, Held, TappedTwiceInOneFrame };
    const struct {
        const char* what;
        Press press;
    } cases[] = {
        {"down and up inside one frame", Tapped},
        {"held down", Held},
        {"two taps inside one frame", TappedTwiceInOneFrame},
    };
    for (const auto& c : cases) {
        for (const int rate : FrameRates) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rate) + " frames per second");
            standAt(rate);
            if (c.press == Held) {
                // The event and the held key of the same press.
                h().hold(SDLK_SPACE);
                h().tap(SDLK_SPACE);
            } else {
                h().tap(SDLK_SPACE);
                if (c.press == TappedTwiceInOneFrame)
                    h().tap(SDLK_SPACE);
            }
            EXPECT_EQ(takeOffsOver(WatchSeconds, rate), 1);
            EXPECT_TRUE(game().player->onGround);
        }
    }
}

// A press is the next step's, whatever the state then: one made while paused or in the air
// does not act later.
TEST_F(PressTest, APressNoStepCouldUseIsForgotten)
{
    constexpr int Rate = 60;
    standAt(Rate);
    h().press(SDLK_p);
    h().update();
    ASSERT_EQ(game().state, StatePaused);
    h().tap(SDLK_DOWN);
    h().tap(SDLK_UP);
    h().tap(SDLK_SPACE); // chooses Resume in the pause menu
    ASSERT_EQ(game().state, StatePlaying);
    EXPECT_EQ(takeOffsOver(WatchSeconds, Rate), 0) << "after the tap that chose Resume";

    // Tapped while rising from a jump: no second jump when the first lands.
    h().tap(SDLK_SPACE);
    h().update();
    ASSERT_FALSE(game().player->onGround);
    h().tap(SDLK_SPACE);
    EXPECT_EQ(takeOffsOver(WatchSeconds, Rate), 0) << "after a tap in the air";
    EXPECT_TRUE(game().player->onGround);
}

// The pad's jump button is Space by the same rules.
TEST_F(PressTest, APadButtonTappedInsideOneFrameJumpsOnce)
{
    constexpr int Rate = 10;
    standAt(Rate);
    SDL_Event event{};
    event.type = event.jbutton.type = SDL_JOYBUTTONDOWN;
    event.jbutton.which = PadIndex;
    event.jbutton.button = PadButtonKeys[0].button;
    event.jbutton.state = SDL_PRESSED;
    ASSERT_EQ(PadButtonKeys[0].key, SDLK_SPACE);
    game().handlePadEvent(event);
    event.type = event.jbutton.type = SDL_JOYBUTTONUP;
    event.jbutton.state = SDL_RELEASED;
    game().handlePadEvent(event);
    EXPECT_EQ(takeOffsOver(WatchSeconds, Rate), 1);
}

// ---------------------------------------------------------------------------------------
// Clicks in the editor.

class ClickTest : public ShellTest {
protected:
    void SetUp() override
    {
        start(std::vector<std::string>(TowerLevels, levelWith({})));
        reach(StateEditor);
        ASSERT_EQ(game().state, StateEditor);
    }
    Map& edited() { return *game().world->level(game().editedLevel); }
    MousePosition over(int x, int z)
    {
        return mouseOver(*game().editorCamera, cellCentre(x, z, game().editedLevel));
    }
};

// Pressed and let go between two frames, with the pointer somewhere else by the frame.
TEST_F(ClickTest, AClickInsideOneFramePaintsOnceAtItsCell)
{
    const struct {
        int x, z;
    } cells[] = {{1, 1}, {6, 2}, {3, 5}};
    const int32_t tile = TileSave;
    game().currentTile = tile;
    int changes = 0;
    for (const auto& c : cells) {
        SCOPED_TRACE("cell " + std::to_string(c.x) + ", " + std::to_string(c.z));
        const MousePosition away = over(0, 7);
        const MousePosition at = over(c.x, c.z);
        h().setMouse(away.x, away.y, 0);
        h().frame();
        h().click(at.x, at.y, SDL_BUTTON_LEFT);
        h().frame();
        h().frame();
        EXPECT_EQ(edited().getCell(c.x, c.z, LayerTiles), tile);
        EXPECT_EQ(edited().getCell(0, 7, LayerTiles), TileBase) << "painted where the pointer went";
        ++changes;
    }
    // Every other cell is as it was.
    int painted = 0;
    for (int z = 0; z < LevelSide; ++z)
        for (int x = 0; x < LevelSide; ++x)
            painted += edited().getCell(x, z, LayerTiles) == tile ? 1 : 0;
    EXPECT_EQ(painted, changes);
}

// The right button picks the clicked cell's tile, however short the click.
TEST_F(ClickTest, AQuickRightClickPicksTheClickedCell)
{
    const MousePosition at = over(2, 3);
    ASSERT_TRUE(edited().editCell(2, 3, LayerTiles, TileIce));
    ASSERT_NE(game().currentTile, TileIce);
    h().click(at.x, at.y, SDL_BUTTON_RIGHT);
    h().frame();
    EXPECT_EQ(game().currentTile, TileIce);
}

} // namespace
