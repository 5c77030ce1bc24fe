#pragma once

#include <SDL.h>

#include <cstdint>

// Presses that arrive as events between two frames, kept until the game takes them.
//
// The frame reads held keys and buttons once, from SDL's state arrays: a key or a mouse
// button that goes down and up again between two frames is never seen held. The event of
// the press is kept here instead, so a tap of any length counts once: a key press until
// the next physics step takes it, a click until the next frame takes it, at the place the
// mouse was when it was made.
class PressLatch {
public:
    // A key-down event (or a pad button standing for the key).
    void keyDown(int32_t key);
    // A mouse button went down at window pixel (x, y); buttons beyond the third (the wheel)
    // are not clicks.
    void buttonDown(uint8_t button, int32_t x, int32_t y);

    // Per key symbol, nonzero when the key was pressed since the last step took the presses:
    // a key-state array of presses.
    const uint8_t* pressedKeys() const { return keys; }
    // A physics step has seen the presses: each counts once.
    void stepTaken();

    // Adds the clicks since the last frame to the frame's held buttons (SDL_BUTTON masks)
    // and, when there were any, moves the pointer to where the first of them was made; then
    // forgets them.
    void takeClicks(uint8_t& buttons, int32_t& x, int32_t& y);

    // Forgets every press: what was pressed while nothing could take it does not act later.
    void clear();
    // Forgets a press that something else took (a menu's line chosen with Space).
    void forgetKey(int32_t key);

private:
    uint8_t keys[SDLK_LAST] = {};
    uint8_t clicked = 0;  // SDL_BUTTON masks of the buttons pressed since the last frame
    int32_t clickX = 0;   // window pixels of the first of them
    int32_t clickY = 0;
};
