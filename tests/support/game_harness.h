#pragma once

#include "app/game.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace testing_support {

// The real Game, started with Game::init in the current working folder (which must
// hold data/), driven frame by frame with a chosen step, keys and mouse: the same
// path as the main loop with only the clock and SDL's input stood in for.
class GameHarness {
public:
    static constexpr float DefaultStep = 1.0f / 60.0f;

    // A window of the preset's width, or of `windowWidth` pixels when it is given.
    explicit GameHarness(Preset preset = PresetWindowedBasic, int32_t windowWidth = 0);
    // beforeInit runs on the new Game before Game::init, as main's options do (the title
    // screen, the settings file); without it the game starts in the climb.
    GameHarness(Preset preset, const std::function<void(Game&)>& beforeInit, int32_t windowWidth = 0);
    ~GameHarness();

    Game& game() { return *gamePtr; }
    bool started() const { return startedOk; }

    // Runs whole frames with the keys held now and the mouse as set.
    void frame(float step = DefaultStep);
    void frames(int count, float step = DefaultStep);
    // The update half of a frame only (no drawing), for long runs of the game's logic.
    void update(float step = DefaultStep);
    // Runs frames until done() is true or maxFrames have run; true when done.
    template <class Done> bool runUntil(Done done, int maxFrames, float step = DefaultStep)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            frame(step);
        }
        return done();
    }

    // Held keys, read by the frame (steering, jumping, camera, editor flight).
    void hold(SDLKey key) { keys[key] = 1; }
    void release(SDLKey key) { keys[key] = 0; }
    void releaseAll();
    // A key-down event, as the main loop hands it to the game before the frame.
    void press(SDLKey key, int32_t modifiers = KMOD_NONE) { gamePtr->handleKey(key, modifiers); }

    void setMouse(int32_t x, int32_t y, uint8_t buttons = 0);

    // A key pressed and let go again between two frames, as SDL reports it: a key-down and
    // a key-up event, taken by the game's own event handling; the held keys do not change.
    void tap(SDLKey key);
    // A mouse button pressed and let go at window pixel (x, y) between two frames, as
    // events; the held buttons and the pointer of the next frame do not change.
    void click(int32_t x, int32_t y, uint8_t button);

    uint8_t keys[SDLK_LAST] = {};
    FrameInput input;

private:
    std::unique_ptr<Game> gamePtr;
    bool startedOk = false;
};

} // namespace testing_support
