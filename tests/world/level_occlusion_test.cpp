#include "app/game.h"
#include "scene/gl.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "world/level_occlusion.h"
#include "world/world.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;

namespace {

// The boxes are as tight as the cells that draw: a level's box spans only its columns and
// rows that hold a code, or the editor's cursor, with the meshes drawn there.
class Boxes : public world_tests::WorldFixture {
protected:
    // Where the centre of cell x (or z) of a grid `count` cells wide lies.
    static float centre(int cell, int count) { return (cell - count * 0.5f) * CellSize; }
};

TEST_F(Boxes, SpanTheCellsThatHoldACodeWithTheMeshesDrawnThere)
{
    // A 5 x 4 level with a tile at (1, 2) and an item at (3, 1): columns 1..3, rows 1..2.
    World& world = build({levelText(5, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, TileIce, 0, 0, 0, 0, 0, 0, 0, 0},
                                    {0, 0, 0, 0, 0, 0, 0, 0, ItemJump, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
    const Box& cell = world.cellContents;
    ASSERT_LT(cell.min.x, cell.max.x);
    ASSERT_LT(cell.min.y, cell.max.y);
    const Box box = levelBox(*world.level(0), cell);
    EXPECT_NEAR(box.min.x, centre(1, 5) + cell.min.x, 2.0f);
    EXPECT_NEAR(box.max.x, centre(3, 5) + cell.max.x, 2.0f);
    EXPECT_NEAR(box.min.z, centre(1, 4) + cell.min.z, 2.0f);
    EXPECT_NEAR(box.max.z, centre(2, 4) + cell.max.z, 2.0f);
    EXPECT_NEAR(box.min.y, cell.min.y, 2.0f);
    EXPECT_NEAR(box.max.y, cell.max.y, 2.0f);
    // Never smaller than what it holds.
    EXPECT_LE(box.min.x, centre(1, 5) + cell.min.x);
    EXPECT_GE(box.max.y, cell.max.y);
}

TEST_F(Boxes, TakeInTheEditorsCursorAndAreEmptyForALevelWithNothingToDraw)
{
    World& world = build({levelText(4, 4, {}, {})});
    Map& level = *world.level(0);
    const Box empty = levelBox(level, world.cellContents);
    EXPECT_GT(empty.min.x, empty.max.x);

    // The cursor previews a code a click would paint, on a cell that holds none yet.
    const CellCursor editorCursor{3, 0, LayerTiles, TileBase};
    const Box cursor = levelBox(level, world.cellContents, &editorCursor);
    EXPECT_NEAR(cursor.min.x, centre(3, 4) + world.cellContents.min.x, 2.0f);
    EXPECT_NEAR(cursor.max.x, centre(3, 4) + world.cellContents.max.x, 2.0f);
    EXPECT_NEAR(cursor.min.z, centre(0, 4) + world.cellContents.min.z, 2.0f);
}

// Boxes asked about behind and beside a wall that the camera looks at: the eye at the
// origin looking down -z, the wall at z = -100 over all of the view, or its left half.
struct Question {
    const char* name;
    bool wholeWall; // else only the half left of x = 0
    Box box;
    bool hidden;
};
const Question Questions[] = {
    {"behind the wall", true, {{-50, -50, -300}, {50, 50, -200}}, true},
    {"in front of the wall", true, {{-50, -50, -90}, {50, 50, -60}}, false},
    {"touching the wall from behind", true, {{-50, -50, -200}, {50, 50, -100}}, false},
    {"behind the half wall", false, {{-200, -50, -300}, {-20, 50, -200}}, true},
    {"behind the half wall and past its edge", false, {{-200, -50, -300}, {20, 50, -200}}, false},
    {"around the eye", true, {{-100, -100, -100}, {100, 100, 100}}, false},
    {"just in front of the eye, behind the near plane", true, {{-5, -5, -9}, {5, 5, -8}}, false},
    {"behind the eye", true, {{-50, -50, 100}, {50, 50, 200}}, true},
    {"empty", true, {{1, 1, 1}, {0, 0, 0}}, false},
};

void PrintTo(const Question& question, std::ostream* out)
{
    *out << question.name;
}

class OcclusionQuestion : public ::testing::TestWithParam<Question> {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(70.0, static_cast<double>(TestWindowWidth) / TestWindowHeight, 10.0, 10000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { glDisable(GL_CULL_FACE); }

    // The wall faces the eye (counter-clockwise seen from +z), black on black.
    static void drawWall(bool whole)
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.0f, 0.0f, 0.0f);
        const float wallZ = -100.0f, reach = 1000.0f;
        const float right = whole ? reach : 0.0f;
        glBegin(GL_QUADS);
        glVertex3f(-reach, -reach, wallZ);
        glVertex3f(right, -reach, wallZ);
        glVertex3f(right, reach, wallZ);
        glVertex3f(-reach, reach, wallZ);
        glEnd();
    }
};
}

TEST_P(OcclusionQuestion, HidesOnlyABoxThatNoFragmentOfCanPass)
{
    const Question& question = GetParam();
    drawWall(question.wholeWall);
    glColor3f(1.0f, 1.0f, 1.0f); // a box that reached the picture would show white
    OcclusionTest test;
    EXPECT_EQ(test.boxHidden(question.box), question.hidden);
    // The question leaves colour and depth writing on, and nothing in the picture.
    GLboolean colourWrites[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(colourWrites[0] && colourWrites[1] && colourWrites[2] && colourWrites[3]);
    EXPECT_TRUE(depthWrites);
    glFinish();
    EXPECT_FALSE(anyPixelInRect(0, 0, TestWindowWidth, TestWindowHeight,
                                [](const Pixel& p) { return p.r + p.g + p.b > 0; }))
        << "the box was drawn into the picture";
}

INSTANTIATE_TEST_SUITE_P(Boxes, OcclusionQuestion, ::testing::ValuesIn(Questions));
