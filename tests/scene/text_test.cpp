/*
 * Tests drawText, a printf-style call that draws a line of overlay text, by rendering into the
 * test window and then reading back pixels and the raster position. SetUp makes the same set-up
 * before each test: a black clear, an identity projection, a model-view scaled by OverlayScale,
 * and depth, lighting, texturing and culling turned off. TearDown fails any test that leaves a GL
 * error. advanceOf draws a string from the left edge so that the raster x that follows is the
 * string's width in pixels. Tests use it to compare formatted and literal text and to check where
 * over-long text is cut.
 */
#include "scene/text.h"

#include "scene/gl.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

// With the identity projection, 100 * 0.01 = 1 is a window edge, so drawText(-100, -100) starts at
// pixel (0, 0).
constexpr float OverlayScale = 0.01f; // the overlay spans -100 .. 100 on both axes
constexpr int CornerWidth = 300;      // the status line's corner of the window
constexpr int CornerHeight = 20;

bool lit(const Pixel& p)
{
    // The window is cleared to black in SetUp, so any non-zero channel can only come from text.
    return p.r + p.g + p.b > 0;
}
bool red(const Pixel& p)
{
    return p.r > 200 && p.g < 50 && p.b < 50;
}
bool green(const Pixel& p)
{
    return p.g > 200 && p.r < 50 && p.b < 50;
}
bool notRed(const Pixel& p)
{
    // Black pixels are not counted, so this catches only glyphs of another colour.
    return lit(p) && !red(p);
}

// The overlay set-up the rendering pass makes before its lines of text.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(OverlayScale, OverlayScale, OverlayScale);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // White is the default colour, so tests that set no colour still draw lit pixels.
        glColor3f(1, 1, 1);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static bool anywhere(bool (*match)(const Pixel&))
    {
        return anyPixelInRect(0, 0, TestWindowWidth, TestWindowHeight, match);
    }
    // Window column where the raster position stands after the text.
    static float rasterX()
    {
        GLfloat pos[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        return pos[0];
    }
    // How far a plain text moves the raster position from the left edge.
    static float advanceOf(const std::string& text)
    {
        // A start of -100 puts the raster position at column 0, so the x read afterwards is the
        // whole advance.
        drawText(-100, 0, "%s", text.c_str());
        return rasterX();
    }
};

} // namespace

TEST_F(Overlay, StatusLineStartsAtTheBottomLeftCornerAndLeavesTheTopEmpty)
{
    glColor3f(0.5f, 0.5f, 1.0f);
    drawText(-100, -100, "%.1f fps, ZEPH rocks! Floor: %d", 59.94, 3);
    EXPECT_TRUE(anyPixelInRect(0, 0, CornerWidth, CornerHeight,
                               [](const Pixel& p) { return p.b > 200 && p.r > 100 && p.r < 160 && p.g > 100; }));
    EXPECT_TRUE(anyPixelInRect(0, 0, 4, CornerHeight, lit)) << "the first glyph starts at the left edge";
    // The rows above CornerHeight and the columns right of CornerWidth must stay dark.
    EXPECT_FALSE(anyPixelInRect(0, CornerHeight, TestWindowWidth, TestWindowHeight, lit));
    EXPECT_FALSE(anyPixelInRect(CornerWidth, 0, TestWindowWidth, TestWindowHeight, lit));
}

TEST_F(Overlay, TextIsFormattedLikePrintf)
{
    // This is what "%.1f" of 59.94 and "%d" of 3 give, so equal advances mean the formatting
    // matched.
    const float literal = advanceOf("59.9 fps, ZEPH rocks! Floor: 3");
    drawText(-100, 0, "%.1f fps, ZEPH rocks! Floor: %d", 59.94, 3);
    EXPECT_EQ(rasterX(), literal);
    // This guards against both advances being 0 because nothing was drawn.
    EXPECT_GT(literal, 100.0f);
}

TEST_F(Overlay, TextStartingOutsideTheWindowDrawsNothing)
{
    drawText(150, 0, "%s", "OFF THE RIGHT EDGE");
    drawText(0, 150, "%s", "ABOVE THE TOP");
    EXPECT_FALSE(anywhere(lit));
}

TEST_F(Overlay, EmptyTextDrawsNothing)
{
    drawText(0, 0, "%s", "");
    EXPECT_FALSE(anywhere(lit));
    // x = 0 maps to the middle column, and no glyph added any advance.
    EXPECT_EQ(rasterX(), TestWindowWidth / 2.0f) << "only the raster position is set";
}

TEST_F(Overlay, EachLineKeepsTheColourCurrentWhenItWasPlaced)
{
    glColor3f(1, 0, 0);
    drawText(-100, 50, "%s", "RED LINE");
    glColor3f(0, 1, 0);
    drawText(-100, -50, "%s", "GREEN LINE");

    // y = 50 maps to 0.5 in device coordinates, in the upper half; y = -50 maps to the lower half.
    const int upperHalf = TestWindowHeight / 2, lowerHalf = TestWindowHeight / 2;
    EXPECT_TRUE(anyPixelInRect(0, upperHalf, CornerWidth, TestWindowHeight, red));
    EXPECT_FALSE(anyPixelInRect(0, upperHalf, CornerWidth, TestWindowHeight, notRed));
    EXPECT_TRUE(anyPixelInRect(0, 0, CornerWidth, lowerHalf, green));
    EXPECT_FALSE(anyPixelInRect(0, 0, CornerWidth, lowerHalf, red));
}

TEST_F(Overlay, TextLongerThanTheBufferIsCut)
{
    const float one = advanceOf("x");
    ASSERT_GT(one, 0.0f);
    // The string is three buffers long, so the advance shows how many characters were kept.
    const std::string tooLong(3 * (MaxTextLength + 1), 'x');
    drawText(-100, 0, "%s", tooLong.c_str());
    // Each 'x' advances by one, so keeping MaxTextLength characters leaves the raster at one *
    // MaxTextLength.
    EXPECT_FLOAT_EQ(rasterX(), one * MaxTextLength);
    // y = 0 maps to the middle row, and the glyphs lie in this band around it.
    EXPECT_TRUE(anyPixelInRect(0, TestWindowHeight / 2 - 2, TestWindowWidth, TestWindowHeight / 2 + 20, lit));

    // Exactly as long as the buffer allows: nothing is lost.
    drawText(-100, 0, "%s", tooLong.substr(0, MaxTextLength).c_str());
    EXPECT_FLOAT_EQ(rasterX(), one * MaxTextLength);
}

TEST_F(Overlay, MatricesAreLeftAsFound)
{
    GLfloat modelView[16], projection[16], after[16];
    GLint depth = 0, depthAfter = 0, mode = 0;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);

    drawText(-30, -20, "PRESS SPACE TO START AGAIN %d", 7);

    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    // An equal depth means every push inside drawText was popped.
    EXPECT_EQ(depthAfter, depth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Later drawing depends on model-view being the current matrix mode again.
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], modelView[i]) << "model-view element " << i;
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], projection[i]) << "projection element " << i;
}
