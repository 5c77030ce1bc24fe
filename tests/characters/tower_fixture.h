#pragma once

#include "app/game.h"
#include "characters/enemy.h"
#include "characters/guy.h"
#include "characters/play_state.h"
#include "characters/player.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace character_tests {

// The real game, started in a temporary folder whose tower holds the given level texts.
// Characters are driven either by whole frames through the harness or by single
// physics steps with a chosen time step.
class TowerGame {
public:
    explicit TowerGame(const std::vector<std::string>& levels)
    {
        testing_support::writeStandardContent(dir);
        testing_support::writeTower(dir, levels);
        runner = std::make_unique<testing_support::GameHarness>();
    }

    bool started() const { return runner->started(); }
    testing_support::GameHarness& harness() { return *runner; }
    Game& game() { return runner->game(); }
    Map& level(int k) { return *game().world->level(k); }

    // One update of one character (or any node) with this game's world, outside the frame.
    void step(Object& node, float dt, const uint8_t* keys = nullptr) { step(node, dt, game().state, keys); }
    void step(Object& node, float dt, int32_t frameState, const uint8_t* keys = nullptr)
    {
        FrameContext ctx;
        ctx.dt = dt;
        ctx.play = &game().play;
        ctx.state = frameState;
        ctx.keys = keys;
        // As the frame hands it over: the chase camera's mode steers relative to it.
        constexpr int32_t ChaseMode = 1;
        if (game().cameraMode == ChaseMode && game().followCamera)
            ctx.steeringCamera = &game().followCamera->position;
        node.update(&ctx);
    }

private:
    testing_support::TempDataDir dir;
    std::unique_ptr<testing_support::GameHarness> runner; // goes before the folder does
};

// The play state alone over a tower of the given level texts in a temporary folder, its
// meshes plain quads: no game, no window, no X server (the display is taken away to show
// it). Characters are driven by single physics steps with a chosen time step.
class TowerPlay {
public:
    explicit TowerPlay(const std::vector<std::string>& levels)
    {
        unsetenv("DISPLAY");
        constexpr float QuadHalf = 40.0f;
        std::vector<std::string> meshes = World::meshFileNames();
        meshes.push_back(PlayerMeshFile);
        meshes.push_back(EnemyMeshFile);
        for (const std::string& mesh : meshes)
            dir.write(mesh, testing_support::quadMeshText(QuadHalf, 0.0f));
        testing_support::writeTower(dir, levels);
        state.world = std::make_unique<World>("data/world.txt");
        state.player = std::make_unique<Player>();
        state.startPosition = StartPosition;
        state.startLife(StateGetReady, StartPosition, 0);
    }

    bool started() const { return state.world != nullptr && state.world->levelCount() > 0; }
    PlayState& play() { return state; }
    Map& level(int k) { return *state.world->level(k); }

    // One update of one character (or any node) on this play state.
    void step(Object& node, float dt, const uint8_t* keys = nullptr) { step(node, dt, state.state, keys); }
    void step(Object& node, float dt, int32_t frameState, const uint8_t* keys = nullptr)
    {
        FrameContext ctx;
        ctx.dt = dt;
        ctx.play = &state;
        ctx.state = frameState;
        ctx.keys = keys;
        node.update(&ctx);
    }

private:
    testing_support::TempDataDir dir;
    PlayState state; // goes before the folder does
};

// Floor height of level k.
inline float floorOf(int k)
{
    return static_cast<float>(FloorHeight * k);
}

// World position of the centre of cell (x, z) of a width x depth level, on floor k.
inline Vector3 cellCentre(int width, int depth, int x, int z, int k)
{
    return Vector3{(x - width * 0.5f) * CellSize, floorOf(k), (z - depth * 0.5f) * CellSize};
}

// Puts a character on its feet at p, at rest.
inline void standAt(Guy& guy, const Vector3& p)
{
    guy.position = p;
    guy.velocity = Vector3{};
    guy.onGround = true;
    guy.jumpCount = 0;
}

// Puts a character in the air at p with velocity v.
inline void flyAt(Guy& guy, const Vector3& p, const Vector3& v)
{
    guy.position = p;
    guy.velocity = v;
    guy.onGround = false;
    guy.jumpCount = 0;
}

// A level texts list of `count` plain square levels of `side` cells.
inline std::vector<std::string> plainTower(int count, int side)
{
    return std::vector<std::string>(static_cast<size_t>(count), testing_support::filledLevelText(side, side, TileBase));
}

// A tile or item layer of width x depth cells, all `fill` except the listed cells.
struct CellValue {
    int x, z, value;
};
inline std::vector<int> layer(int width, int depth, int fill, const std::vector<CellValue>& cells = {})
{
    std::vector<int> values(static_cast<size_t>(width) * depth, fill);
    for (const CellValue& c : cells)
        values[static_cast<size_t>(c.z) * width + c.x] = c.value;
    return values;
}

} // namespace character_tests
