// Whole frames of the shipped tower on whatever OpenGL the display offers (run it
// under Xvfb for Mesa's software renderer): the update half alone, and update plus
// drawing with the fixed-function lights and with the lighting programs; and both halves
// during a climb with the best climb's ghost and the same climb without it.

#include "app/game.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "world/level_saver.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// The timed loop: frames of the game with the keys given, drawn or only updated.
void timeFrames(benchmark::State& state, Game& game, const uint8_t* keys, bool draw)
{
    FrameInput input;
    input.keys = keys;
    for (auto _ : state) {
        if (draw)
            game.runFrame(Step, input);
        else
            game.updateFrame(Step, input);
    }
}

void runFrames(benchmark::State& state, Preset preset, bool draw)
{
    static uint8_t keys[SDLK_LAST] = {};
    auto game = startGame(preset, keys);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    timeFrames(state, *game, keys, draw);
    game.reset();
    theGame = nullptr;
}
}

namespace {
// A minute of the best climb: left and right across the start's plaza, and a jump now and
// then, so that the ghost walks, jumps and lands all through the measured frames.
constexpr int GhostClimbFrames = 3600;
constexpr int GhostTurnFrames = 40;
constexpr int GhostJumpEvery = 7;

// A copy of the shipped tower in a scratch folder (the game keeps its replays beside the
// tower), a best climb recorded and kept there, and a new climb begun; the ghost shown or not.
std::unique_ptr<Game> startClimbWithBest(Preset preset, uint8_t* keys, bool ghost)
{
    char folder[] = "/tmp/vertigon-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return nullptr;
    std::error_code error;
    std::filesystem::copy(std::string(VERTIGON_SOURCE_DIR) + "/data", std::string(folder) + "/data",
                          std::filesystem::copy_options::recursive, error);
    if (error || ::chdir(folder) != 0)
        return nullptr;
    auto game = std::make_unique<Game>(preset);
    theGame = game.get();
    if (!game->init())
        return nullptr;
    FrameInput input;
    input.keys = keys;
    for (int i = 0; i < GhostClimbFrames; ++i) {
        const bool left = i / GhostTurnFrames % 2 == 0;
        keys[SDLK_LEFT] = left ? 1 : 0;
        keys[SDLK_RIGHT] = left ? 0 : 1;
        keys[SDLK_SPACE] = i / GhostTurnFrames % GhostJumpEvery == 0 ? 1 : 0;
        game->updateFrame(Step, input);
    }
    keys[SDLK_LEFT] = keys[SDLK_RIGHT] = keys[SDLK_SPACE] = 0;
    game->replays->finish(*game);
    ClimbRecording best = game->replays->lastRecording();
    best.reachedSummit = true;
    if (!replaceFileContents(game->replays->files().bestPath(best.tower), recordingText(best)).empty())
        return nullptr;
    if (game->menu->options().ghost != ghost)
        game->menu->setGhost(*game, ghost);
    game->leaveEditor();
    for (int i = 0; i < 120; ++i)
        game->updateFrame(Step, input);
    if (game->replays->ghost().active() != ghost)
        return nullptr;
    return game;
}

void runClimbFrames(benchmark::State& state, bool draw, bool ghost)
{
    static uint8_t keys[SDLK_LAST] = {};
    auto game = startClimbWithBest(PresetWindowedBasic, keys, ghost);
    if (!game) {
        state.SkipWithError("the game or its best climb did not start");
        return;
    }
    timeFrames(state, *game, keys, draw);
    const std::string folder = std::filesystem::current_path().string();
    game.reset();
    theGame = nullptr;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
}

static void ClimbUpdateWithoutGhost(benchmark::State& state) { runClimbFrames(state, false, false); }
static void ClimbUpdateWithGhost(benchmark::State& state) { runClimbFrames(state, false, true); }
static void ClimbFrameWithoutGhost(benchmark::State& state) { runClimbFrames(state, true, false); }
static void ClimbFrameWithGhost(benchmark::State& state) { runClimbFrames(state, true, true); }
BENCHMARK(ClimbUpdateWithoutGhost)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(ClimbUpdateWithGhost)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(ClimbFrameWithoutGhost)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK(ClimbFrameWithGhost)->Unit(benchmark::kMillisecond)->Iterations(1500);

static void UpdateOnly(benchmark::State& state) { runFrames(state, PresetWindowedBasic, false); }
static void FrameFixedFunction(benchmark::State& state) { runFrames(state, PresetWindowedBasic, true); }
static void FrameLightingPrograms(benchmark::State& state) { runFrames(state, PresetWindowed, true); }
BENCHMARK(UpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameFixedFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLightingPrograms)->Unit(benchmark::kMillisecond);
