/*
 * Keeps key and mouse-button presses from events until they are taken, so a tap too short to show
 * in SDL's state arrays still counts once. Key presses last until stepTaken clears them, clicks
 * until takeClicks hands them over, and clear drops both.
 */
#include "input/press_latch.h"

#include <cstring>

namespace {
constexpr uint8_t LastClickButton = SDL_BUTTON_RIGHT;
}

void PressLatch::keyDown(int32_t key)
{
    if (key > SDLK_UNKNOWN && key < SDLK_LAST)
        keys[key] = 1;
}

void PressLatch::buttonDown(uint8_t button, int32_t x, int32_t y)
{
    if (button < SDL_BUTTON_LEFT || button > LastClickButton)
        return;
    // Only the first click since the last take records its place.
    if (clicked == 0) {
        clickX = x;
        clickY = y;
    }
    clicked = static_cast<uint8_t>(clicked | SDL_BUTTON(button));
}

void PressLatch::stepTaken()
{
    std::memset(keys, 0, sizeof keys);
}

void PressLatch::takeClicks(uint8_t& buttons, int32_t& x, int32_t& y)
{
    if (clicked == 0)
        return;
    buttons = static_cast<uint8_t>(buttons | clicked);
    x = clickX;
    y = clickY;
    clicked = 0;
}

void PressLatch::clear()
{
    stepTaken();
    clicked = 0;
}

void PressLatch::forgetKey(int32_t key)
{
    if (key >= 0 && key < SDLK_LAST)
        keys[key] = 0;
}
