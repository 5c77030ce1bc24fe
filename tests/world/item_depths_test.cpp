#include "app/game.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "support/saving_pictures.h"
#include "support/view_set.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class ItemDepthsFirst : public ShippedTowerOnEachPath {
protected:
    void expectSamePicture(const char* view)
    {
        ShippedTowerOnEachPath::expectSamePicture(&RenderOptions::itemDepthsFirst, view);
    }

    // The fragments that pass the depth test in a whole frame.
    GLuint passedFragments(bool itemDepthsFirst)
    {
        game().renderOptions.itemDepthsFirst = itemDepthsFirst;
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        game().render();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        return samples;
    }
};
}

// With the lighting programs the items' depth is laid down before the tiles are shaded;
// every view must look exactly as it does without.
TEST_P(ItemDepthsFirst, LeaveEveryViewAsItWas)
{
    for (const NamedView& view : viewSet()) {
        setUpView(game(), view.id);
        expectSamePicture(view.name);
    }
    setUpView(game(), ViewTop);
    for (const FollowCamera& camera : FollowCameras) {
        game().followCamera->position = camera.eye;
        game().followCamera->target = camera.target;
        expectSamePicture(camera.name);
    }
    setUpView(game(), ViewEditorAll);
    for (const EditorCamera& camera : EditorCameras) {
        game().editorCamera->position = camera.position;
        game().editorCamera->rotation = Vector3{camera.pitch, camera.yaw, 0.0f};
        expectSamePicture(camera.name);
    }
}

// The fixed-function lights shade cheaply and draw as before; with the lighting programs
// the items' depth pass adds its own fragments to the count (the tiles under the items
// then shade fewer, which frame_cost weighs with --off items).
TEST_P(ItemDepthsFirst, ActOnlyWithTheLightingPrograms)
{
    setUpView(game(), ViewTop);
    const GLuint without = passedFragments(false);
    const GLuint with = passedFragments(true);
    if (game().fixedFunction)
        EXPECT_EQ(with, without);
    else
        EXPECT_NE(with, without);
}

INSTANTIATE_TEST_SUITE_P(BothLightingPaths, ItemDepthsFirst, ::testing::ValuesIn(LightingPaths));
