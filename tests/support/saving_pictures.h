#pragma once

// For the tests that prove a drawing saving leaves every picture as it was: the game's two
// lighting paths, a fixture with the real game started in each on a copy of the shipped
// tower, the window drawn with a saving off and on, and cameras around the tower.

#include "app/game.h"
#include "scene/render_options.h"
#include "scene/vector3.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/picture_diff.h"
#include "support/temp_data.h"
#include "support/view_set.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace testing_support {

struct LightingPath {
    Preset preset;
    const char* name;
};
inline const LightingPath LightingPaths[] = {
    {PresetWindowedBasic, "fixed-function lights"},
    {PresetWindowed, "lighting programs"},
};

inline void PrintTo(const LightingPath& path, std::ostream* out)
{
    *out << path.name;
}

using Saving = bool RenderOptions::*;

class ShippedTowerOnEachPath : public ::testing::TestWithParam<LightingPath> {
protected:
    void SetUp() override
    {
        dir.copyShippedData();
        harness = std::make_unique<GameHarness>(GetParam().preset);
        ASSERT_TRUE(harness->started());
        ASSERT_EQ(game().fixedFunction, GetParam().preset == PresetWindowedBasic);
    }
    Game& game() { return harness->game(); }

    // The whole window after a render with the saving on or off.
    std::vector<unsigned char> picture(Saving saving, bool on)
    {
        game().renderOptions.*saving = on;
        game().render();
        return readWindow(TestWindowWidth, TestWindowHeight);
    }

    // The view as it is now, with the saving off and then on, must match pixel for pixel.
    void expectSamePicture(Saving saving, const char* view)
    {
        const std::vector<unsigned char> without = picture(saving, false);
        const std::vector<unsigned char> with = picture(saving, true);
        const PictureDiff diff = comparePictures(without, with);
        EXPECT_EQ(diff.differingPixels, 0) << view << ": " << diff;
    }

    TempDataDir dir;
    std::unique_ptr<GameHarness> harness;
};

// Follow cameras around the tower: high and low over levels, at its edges and past them.
struct FollowCamera {
    const char* name;
    Vector3 eye, target;
};
inline const FollowCamera FollowCameras[] = {
    {"over the summit's edge", {500.0f, 11900.0f, 500.0f}, {450.0f, 11500.0f, 450.0f}},
    {"off the summit's corner, looking across", {-700.0f, 11700.0f, 700.0f}, {0.0f, 11000.0f, 0.0f}},
    {"high over the tower", {0.0f, 14000.0f, 300.0f}, {0.0f, 11000.0f, 0.0f}},
    {"just over level 15, nearly straight down", {120.0f, 7960.0f, 130.0f}, {100.0f, 7500.0f, 100.0f}},
    {"between levels 10 and 11", {300.0f, 5250.0f, -300.0f}, {0.0f, 4000.0f, 0.0f}},
    {"beside the tower, looking down its side", {1500.0f, 9000.0f, 0.0f}, {0.0f, 6000.0f, 0.0f}},
};

// Editor cameras as a designer flies them: straight down, steep and turned, oblique.
struct EditorCamera {
    const char* name;
    Vector3 position;
    float pitch; // degrees, down is negative
    float yaw;
};
inline const EditorCamera EditorCameras[] = {
    {"straight down over level 20", {0.0f, 20 * FloorHeight + 300.0f, 0.0f}, -89.0f, 0.0f},
    {"steeply over level 12, turned", {-250.0f, 12 * FloorHeight + 450.0f, 180.0f}, -65.0f, 40.0f},
    {"obliquely over level 9", {400.0f, 9 * FloorHeight + 400.0f, 900.0f}, -35.0f, -20.0f},
    {"just over level 4, looking straight down", {0.0f, 4 * FloorHeight + 200.0f, 0.0f}, -89.0f, 0.0f},
};

} // namespace testing_support
