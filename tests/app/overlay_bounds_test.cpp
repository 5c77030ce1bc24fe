// The texts over the play stay whole inside the window at both widths the game opens, read
// back from the drawn picture, and each carries its dark outline.

#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include "characters/simulation_step.h"
#include "climb/summit.h"
#include "scene/gl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace shell_test;

namespace {

// The widths the presets open: the standard window and the wide one.
const int32_t WindowWidths[] = {1024, 1260};
// The outline's shade, a little above black, and what counts as it.
constexpr int MostOutline = 24;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Pixel at(int x, int y) const
    {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return Pixel{p[0], p[1], p[2]};
    }
};

Picture readWindow(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

bool isDark(const Pixel& p)
{
    return p.r <= MostOutline && p.g <= MostOutline && p.b <= MostOutline;
}

bool isClockGold(const Pixel& p)
{
    return p.r == 255 && std::abs(p.g - 217) <= 1 && std::abs(p.b - 102) <= 1;
}

// Where one colour's ink lies, and how much of it borders the dark outline.
struct Text {
    Ink ink;
    int pixels = 0;
    int outlined = 0; // ink pixels with a dark pixel beside them
};

template <class Match> Text textOf(const Picture& picture, Match match)
{
    Text text;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!match(picture.at(x, y)))
                continue;
            Ink& ink = text.ink;
            if (!ink.found)
                ink = Ink{true, x, y, x, y};
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
            ++text.pixels;
            bool dark = false;
            constexpr int Sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& side : Sides) {
                const int nx = x + side[0], ny = y + side[1];
                dark = dark || (nx >= 0 && ny >= 0 && nx < picture.width && ny < picture.height &&
                                isDark(picture.at(nx, ny)));
            }
            text.outlined += dark ? 1 : 0;
        }
    }
    return text;
}

class OverlayBounds : public ShellTest {
protected:
    void startAt(int32_t width)
    {
        harness.reset();
        std::vector<std::string> levels = plainTower();
        levels[TopLevel] = levelWith({{CentreCell + 1, CentreCell, ItemJump}});
        writeStandardContent(dir);
        // Enemies and tiles never take the texts' exact colours.
        writeSolidPng(dir.path() + "/data/evil.png", 160, 20, 20);
        writeTower(dir, levels);
        harness = std::make_unique<GameHarness>(PresetWindowedBasic, width);
        ASSERT_TRUE(harness->started());
        ASSERT_EQ(game().windowWidth, width);
    }
};

TEST_F(OverlayBounds, TheStatusLineTheClockAndAMessageLieWhollyInsideTheWindowOutlined)
{
    for (const int32_t width : WindowWidths) {
        SCOPED_TRACE(testing::Message() << "a window " << width << " pixels wide");
        startAt(width);
        land();
        // Onto the booster next to the landing: its message shows, and the goal has gone.
        h().hold(SDLK_RIGHT);
        for (int i = 0; i < WaitFrames && game().message != JumpBoosterMessage; ++i)
            h().update();
        ASSERT_EQ(game().message, JumpBoosterMessage);
        h().releaseAll();
        h().frame(SimulationStep / 3.0f); // too short for a step: the scene as it was
        ASSERT_EQ(game().message, nullptr) << "the frame's drawing clears the message";
        const Picture picture = readWindow(width, WindowHeight);

        const struct {
            const char* what;
            bool (*match)(const Pixel&);
        } texts[] = {
            {"the status line", isStatusBlue},
            {"the clock", isClockGold},
            {"the booster's message", isWhite},
        };
        for (const auto& t : texts) {
            SCOPED_TRACE(t.what);
            const Text text = textOf(picture, t.match);
            ASSERT_TRUE(text.ink.found);
            // Clear of every edge by the outline's width at least: nothing of it is cut off.
            EXPECT_GE(text.ink.left, 2);
            EXPECT_GE(text.ink.bottom, 2);
            EXPECT_LE(text.ink.right, width - 3);
            EXPECT_LE(text.ink.top, WindowHeight - 3);
            EXPECT_GT(text.outlined, text.pixels / 3) << "hardly any dark outline round it";
        }
        // The message is below the character, who stands in the middle of the view.
        const Text message = textOf(picture, isWhite);
        EXPECT_LT(message.ink.top, WindowHeight / 2 - WindowHeight / 16);
        // And it is centred.
        const int middle = (message.ink.left + message.ink.right) / 2;
        EXPECT_NEAR(middle, width / 2, width / 50);
    }
}

// The clock is in the large font and counts the deaths so far.
TEST_F(OverlayBounds, TheClockShowsTheDeathsSoFar)
{
    startAt(1024);
    land();
    h().update();
    h().frame();
    const Text before = textOf(readWindow(1024, WindowHeight), isClockGold);
    ASSERT_TRUE(before.ink.found);
    // The large font's capitals stand 13 pixels tall or more; the small font's, 9.
    EXPECT_GE(before.ink.top - before.ink.bottom, 12);
    fallToDeath();
    h().press(SDLK_SPACE);
    land();
    h().update();
    EXPECT_EQ(game().summit->timer().deaths(), 1);
    h().frame();
    const Text after = textOf(readWindow(1024, WindowHeight), isClockGold);
    ASSERT_TRUE(after.ink.found);
    // "0 DEATHS" became "1 DEATH": the line is narrower by the "S" at its end.
    EXPECT_LT(after.ink.right - after.ink.left, before.ink.right - before.ink.left);
}

} // namespace
