#include "app/game.h"
#include "scene/camera.h"
#include "support/saving_pictures.h"
#include "support/view_set.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace testing_support;

namespace {

// Editor cameras close above a level, where the near plane comes near the level boxes.
struct CloseCamera {
    const char* name;
    Vector3 position;
    float pitch; // degrees, down is negative
};
const CloseCamera CloseCameras[] = {
    {"just over level 4, looking straight down", {0.0f, 4 * FloorHeight + 200.0f, 0.0f}, -89.0f},
    {"between levels 6 and 7, looking across", {600.0f, 6 * FloorHeight + 170.0f, 900.0f}, -10.0f},
    {"inside level 5's items, looking down", {-150.0f, 5 * FloorHeight + 60.0f, 250.0f}, -45.0f},
};

class CoveredLevels : public ShippedTowerOnEachPath {
protected:
    void expectSamePicture(const char* view)
    {
        ShippedTowerOnEachPath::expectSamePicture(&RenderOptions::skipCoveredLevels, view);
    }
};
}

// A level below the eye that the levels above it cover wholly is left out; every view of
// the shipped tower must look exactly as it does with every level drawn.
TEST_P(CoveredLevels, LeavesEveryViewOfTheShippedTowerAsItWas)
{
    for (const NamedView& view : viewSet()) {
        setUpView(game(), view.id);
        expectSamePicture(view.name);
    }
}

TEST_P(CoveredLevels, LeavesCloseViewsAsTheyWere)
{
    setUpView(game(), ViewEditorAll);
    for (const CloseCamera& camera : CloseCameras) {
        game().editorCamera->position = camera.position;
        game().editorCamera->rotation = Vector3{camera.pitch, 0.0f, 0.0f};
        expectSamePicture(camera.name);
    }
}

// From the start the camera looks down on level 7, whose floor covers the levels below
// all but a few; those it covers wholly are the ones saved.
TEST_P(CoveredLevels, LeavesOutTheLevelsUnderTheStartLevel)
{
    setUpView(game(), ViewStart);
    picture(&RenderOptions::skipCoveredLevels, true);
    EXPECT_GE(game().world->coveredLevels, 4);
    picture(&RenderOptions::skipCoveredLevels, false);
    EXPECT_EQ(game().world->coveredLevels, 0);
}

INSTANTIATE_TEST_SUITE_P(BothLightingPaths, CoveredLevels, ::testing::ValuesIn(LightingPaths));
