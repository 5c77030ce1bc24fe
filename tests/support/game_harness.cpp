#include "support/game_harness.h"

#include "world/world.h"

#include <cstdlib>
#include <cstring>

namespace testing_support {

namespace {
// A busy X server now and then refuses the window; a start-up that failed for that is tried again.
constexpr int StartAttempts = 3;
constexpr Uint32 RetryPauseMs = 200;
}

GameHarness::GameHarness(Preset preset, int32_t windowWidth) : GameHarness(preset, {}, windowWidth) {}

GameHarness::GameHarness(Preset preset, const std::function<void(Game&)>& beforeInit, int32_t windowWidth)
{
    // The mixer runs, silently, unless a test chooses another driver: tests neither need a
    // sound card nor depend on whether the machine has one.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    input.keys = keys;
    for (int attempt = 0; attempt < StartAttempts && !startedOk; ++attempt) {
        if (attempt > 0)
            SDL_Delay(RetryPauseMs);
        gamePtr = std::make_unique<Game>(preset);
        if (windowWidth > 0)
            gamePtr->windowWidth = windowWidth;
        theGame = gamePtr.get();
        if (beforeInit)
            beforeInit(*gamePtr);
        startedOk = gamePtr->init();
        if (!startedOk && gamePtr->world && gamePtr->world->levelCount() < 1)
            break; // no levels: trying again would not help
    }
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

void GameHarness::tap(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    event.type = event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    gamePtr->handleEvents();
}

void GameHarness::click(int32_t x, int32_t y, uint8_t button)
{
    SDL_Event event{};
    event.type = event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.state = SDL_PRESSED;
    event.button.button = button;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&event);
    event.type = event.button.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    gamePtr->handleEvents();
}

void GameHarness::setMouse(int32_t x, int32_t y, uint8_t buttons)
{
    input.mouseX = x;
    input.mouseY = y;
    input.mouseButtons = buttons;
}

} // namespace testing_support
