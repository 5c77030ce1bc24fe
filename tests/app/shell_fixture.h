#pragma once

// A small tower on disk and the real game started over it, for the game shell's tests.

#include "app/game.h"
#include "characters/enemy.h"
#include "characters/player.h"
#include "editor/editor.h"
#include "menu/menu.h"
#include "scene/camera.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/temp_data.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shell_test {

using namespace testing_support;

// Every fixture level is LevelSide x LevelSide cells of CellSize.
constexpr int LevelSide = 8;
// Eight levels put a floor (level 7, y = 3500) right under the start position.
constexpr int TowerLevels = 8;
constexpr int TopLevel = TowerLevels - 1;
constexpr float TopFloor = static_cast<float>(FloorHeight * TopLevel);
// The cell whose centre is x = z = 0, where the player lands.
constexpr int CentreCell = LevelSide / 2;
// Long waits run at a coarser step; physics takes at most 0.2 s per frame anyway.
constexpr float CoarseStep = 0.05f;
constexpr int WaitFrames = 400;

struct Cell {
    int x, z;
    int code;
};

// World position of the centre of cell (x, z) of a fixture level, on floor k.
inline Vector3 cellCentre(int x, int z, int k)
{
    return Vector3{(x - LevelSide / 2) * CellSize, static_cast<float>(FloorHeight * k), (z - LevelSide / 2) * CellSize};
}

// A square level of `side` cells, all `fill` tiles, with some cells of the tile and item
// layers set.
inline std::string squareLevel(int side, const std::vector<Cell>& items, const std::vector<Cell>& tiles, int fill)
{
    std::vector<int> tileCodes(static_cast<size_t>(side * side), fill);
    std::vector<int> itemCodes(static_cast<size_t>(side * side), ItemNone);
    for (const Cell& c : tiles)
        tileCodes[static_cast<size_t>(c.z * side + c.x)] = c.code;
    for (const Cell& c : items)
        itemCodes[static_cast<size_t>(c.z * side + c.x)] = c.code;
    return levelText(side, side, tileCodes, itemCodes);
}

// A level of base tiles (or the given fill) with some cells of the tile and item layers set.
inline std::string levelWith(const std::vector<Cell>& items, const std::vector<Cell>& tiles = {},
                             int fill = TileBase)
{
    return squareLevel(LevelSide, items, tiles, fill);
}

inline std::vector<std::string> plainTower()
{
    return std::vector<std::string>(TowerLevels, levelWith({}));
}

// The plain tower with one enemy on the top level, 283 units from the landing point:
// it reaches the player about a second after the landing.
inline std::vector<std::string> chaseTower()
{
    std::vector<std::string> levels = plainTower();
    levels[TopLevel] = levelWith({{2, 2, ItemEnemy}});
    return levels;
}

// The mouse position (window pixels, origin top-left) under which a camera that is only
// pitched (like the editor camera) sees a world point; worked out here from the camera's
// fields, independently of OpenGL.
struct MousePosition {
    int32_t x, y;
};
inline MousePosition mouseOver(const Camera& camera, const Vector3& p)
{
    constexpr double Pi = 3.141592653589793;
    const double pitch = camera.rotation.x * Pi / 180.0;
    const double dx = static_cast<double>(p.x) - camera.position.x;
    const double dy = static_cast<double>(p.y) - camera.position.y;
    const double dz = static_cast<double>(p.z) - camera.position.z;
    // World to camera: undo the pitch.
    const double c = std::cos(-pitch), s = std::sin(-pitch);
    const double qx = dx, qy = dy * c - dz * s, qz = dy * s + dz * c;
    const double focal = 1.0 / std::tan(camera.fieldOfView * Pi / 360.0);
    const double ndcX = focal / camera.aspect * qx / -qz;
    const double ndcY = focal * qy / -qz;
    return MousePosition{static_cast<int32_t>(std::lround((ndcX + 1.0) * 0.5 * TestWindowWidth)),
                         static_cast<int32_t>(std::lround((1.0 - ndcY) * 0.5 * TestWindowHeight))};
}

constexpr int32_t Ctrl = KMOD_LCTRL;
constexpr int32_t CtrlShift = KMOD_LCTRL | KMOD_LSHIFT;

inline const char* stateName(int32_t state)
{
    switch (state) {
    case StatePlaying: return "Playing";
    case StateDying: return "Dying";
    case StateDead: return "Dead";
    case StateEditor: return "Editor";
    case StatePaused: return "Paused";
    case StateGetReady: return "GetReady";
    default: return "Unknown";
    }
}

// Names parameterised cases after the state they run in.
inline std::string stateParamName(const ::testing::TestParamInfo<int32_t>& info)
{
    return stateName(info.param);
}

class ShellTest : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& levels, Preset preset = PresetWindowedBasic)
    {
        writeStandardContent(dir);
        writeTower(dir, levels);
        harness = std::make_unique<GameHarness>(preset);
        ASSERT_TRUE(harness->started());
    }

    Game& game() { return harness->game(); }
    GameHarness& h() { return *harness; }

    // Ctrl-E; during a timed climb the game asks first ("the climb will end"), and a second
    // Ctrl-E answers.
    void openEditor()
    {
        h().press(SDLK_e, Ctrl);
        if (game().menu->page() == MenuPageLeaveClimb)
            h().press(SDLK_e, Ctrl);
    }

    // Runs frames until the player first stands on the floor under the start position.
    void land()
    {
        ASSERT_TRUE(h().runUntil([&] { return game().state == StatePlaying; }, WaitFrames, CoarseStep));
    }

    // Runs the game's logic alone until done() holds, then one whole frame, so that the
    // picture shows the state reached. For long waits; true when done.
    template <class Done> bool updateUntil(Done done, int maxFrames = WaitFrames, float step = CoarseStep)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            h().update(step);
        const bool reached = done();
        h().frame(step);
        return reached;
    }
    void updateFrames(int count, float step = CoarseStep)
    {
        for (int i = 0; i < count; ++i)
            h().update(step);
        h().frame(step);
    }

    // Drops the player below the tower; the next frame ends the life.
    void fallToDeath()
    {
        game().placePlayer(Vector3{0.0f, FallLimit - FloorHeight, 0.0f});
        h().frame();
        ASSERT_EQ(game().state, StateDead);
    }

    // Brings a freshly started game on the chase tower into the given state the way play
    // does: landing, P, an enemy's catch, a fall, Ctrl-E.
    void reach(int32_t target)
    {
        switch (target) {
        case StateGetReady:
            break;
        case StatePlaying:
            land();
            break;
        case StatePaused:
            land();
            h().press(SDLK_p);
            h().frame();
            break;
        case StateDying:
            land();
            ASSERT_TRUE(updateUntil([&] { return game().state == StateDying; }));
            break;
        case StateDead:
            land();
            fallToDeath();
            break;
        case StateEditor:
            openEditor();
            h().frame();
            break;
        }
        ASSERT_EQ(game().state, target) << stateName(target);
    }

    TempDataDir dir; // first in, last out: the game reads its files until it is gone
    std::unique_ptr<GameHarness> harness;
};

} // namespace shell_test
