#include "support/game_harness.h"

#include <cstring>

namespace testing_support {

GameHarness::GameHarness(Preset preset) : gamePtr(std::make_unique<Game>(preset))
{
    theGame = gamePtr.get();
    input.keys = keys;
    startedOk = gamePtr->init();
}

GameHarness::~GameHarness()
{
    gamePtr.reset();
    theGame = nullptr;
}

void GameHarness::frame(float step)
{
    input.keys = keys;
    gamePtr->runFrame(step, input);
}

void GameHarness::update(float step)
{
    input.keys = keys;
    gamePtr->updateFrame(step, input);
}

void GameHarness::frames(int count, float step)
{
    for (int i = 0; i < count; ++i)
        frame(step);
}

void GameHarness::releaseAll()
{
    std::memset(keys, 0, sizeof keys);
}

void GameHarness::setMouse(int32_t x, int32_t y, uint8_t buttons)
{
    input.mouseX = x;
    input.mouseY = y;
    input.mouseButtons = buttons;
}

} // namespace testing_support
