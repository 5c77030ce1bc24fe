// Whole frames of the shipped tower on whatever OpenGL the display offers (run it
// under Xvfb for Mesa's software renderer): the update half alone, and update plus
// drawing with the fixed-function lights and with the lighting programs.

#include "app/game.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {
constexpr float Step = 1.0f / 60.0f;

// The game started from the project folder, where data/ lives, and landed on level 7.
std::unique_ptr<Game> startGame(Preset preset, const uint8_t* keys)
{
    if (::chdir(VERTIGON_SOURCE_DIR) != 0)
        return nullptr;
    auto game = std::make_unique<Game>(preset);
    theGame = game.get();
    if (!game->init())
        return nullptr;
    FrameInput input;
    input.keys = keys;
    for (int i = 0; i < 120; ++i)
        game->updateFrame(Step, input);
    return game;
}

void runFrames(benchmark::State& state, Preset preset, bool draw)
{
    static uint8_t keys[SDLK_LAST] = {};
    auto game = startGame(preset, keys);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    FrameInput input;
    input.keys = keys;
    for (auto _ : state) {
        if (draw)
            game->runFrame(Step, input);
        else
            game->updateFrame(Step, input);
    }
    game.reset();
    theGame = nullptr;
}
}

static void UpdateOnly(benchmark::State& state) { runFrames(state, PresetWindowedBasic, false); }
static void FrameFixedFunction(benchmark::State& state) { runFrames(state, PresetWindowedBasic, true); }
static void FrameLightingPrograms(benchmark::State& state) { runFrames(state, PresetWindowed, true); }
BENCHMARK(UpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameFixedFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLightingPrograms)->Unit(benchmark::kMillisecond);
