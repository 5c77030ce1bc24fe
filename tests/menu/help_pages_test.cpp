#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include "menu/help_pages.h"
#include "support/crafted_images.h"

#include <gtest/gtest.h>

#include <string>

using namespace shell_test;

namespace {

// A picture's colour: the mean over its square, a few pixels in from its edges.
struct Mean {
    int r = 0, g = 0, b = 0;
};
constexpr int Inset = 3;
// A line of white text starting at overlay (x, y): its ink begins within a few pixels there.
constexpr int InkSlack = 2;
constexpr int LineHeight = 16;

bool whiteLineAt(float x, float y)
{
    const int column = overlayColumn(x), row = overlayRow(y);
    const Ink ink = inkIn(column - 10, row - InkSlack, TestWindowWidth, row + LineHeight, isWhite);
    return ink.found && std::abs(ink.left - column) <= InkSlack;
}

Mean meanIn(int x0, int y0, int x1, int y1)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Pixel p = readPixel(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    return n == 0 ? Mean{} : Mean{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

struct Square {
    int left, bottom, right, top; // window pixels, rows from the bottom
};

Square squareOf(int32_t row)
{
    const HelpPicture at = helpPicture(row, TestWindowWidth, TestWindowHeight);
    return Square{overlayColumn(at.left) + Inset, overlayRow(at.bottom) + Inset, overlayColumn(at.right) - Inset,
                  overlayRow(at.top) - Inset};
}

Mean meanOf(const Square& s)
{
    return meanIn(s.left, s.bottom, s.right, s.top);
}

// The standard content's textures, by the tiles page's rows: each mesh's own texture.
struct RowColour {
    int r, g, b;
};
const RowColour RowColours[] = {
    {128, 128, 128}, // floor: base
    {180, 220, 255}, // ice
    {-1, -1, -1},    // the conveyors: checked by their halves below
    {-1, -1, -1},
    {-1, -1, -1},
    {-1, -1, -1},
    {200, 30, 30},   // magnet
    {30, 200, 30},   // save tile
    {255, 128, 0},   // booster: jump
    {0, 255, 0},     // save point: beacon
    {255, 0, 0},     // enemy: evil
};
constexpr int ColourTolerance = 12;

bool near(const Mean& m, int r, int g, int b)
{
    return std::abs(m.r - r) <= ColourTolerance && std::abs(m.g - g) <= ColourTolerance &&
           std::abs(m.b - b) <= ColourTolerance;
}

class HelpPagesTest : public ShellTest {
protected:
    void SetUp() override
    {
        writeStandardContent(dir);
        // The conveyor's picture: its top half (where its arrow points) yellow, the rest blue.
        ASSERT_TRUE(convertImage({"-size", "32x32", "xc:rgb(0,0,255)", "-fill", "rgb(255,255,0)", "-draw",
                                  "rectangle 0,0 31,15", "PNG24:" + dir.path() + "/data/conveyor.png"}));
        writeTower(dir, plainTower());
        harness = std::make_unique<GameHarness>(PresetWindowedBasic);
        ASSERT_TRUE(harness->started());
        land();
    }
};

TEST_F(HelpPagesTest, TabTurnsToTheTilesPageWithEachTileAndItemAsItsOwnTexture)
{
    h().press(SDLK_F1);
    h().frame();
    ASSERT_TRUE(game().showHelp);
    EXPECT_EQ(game().helpPage, HelpPageKeys);
    // The keys page says how to turn, and draws no pictures.
    EXPECT_TRUE(whiteLineAt(-80, 15)) << "how to turn";
    EXPECT_FALSE(near(meanOf(squareOf(1)), 180, 220, 255)) << "an ice picture on the keys page";

    h().press(SDLK_TAB);
    h().frame();
    ASSERT_EQ(game().helpPage, HelpPageTiles);
    for (int32_t row = 0; row < helpTileRowCount(); ++row) {
        const RowColour& want = RowColours[row];
        if (want.r < 0)
            continue;
        const Mean got = meanOf(squareOf(row));
        EXPECT_TRUE(near(got, want.r, want.g, want.b))
            << helpTileRow(row).rule << ": (" << got.r << ", " << got.g << ", " << got.b << ")";
        // Its rule beside it, in white.
        const Square s = squareOf(row);
        EXPECT_TRUE(inkIn(s.right + Inset, s.bottom - Inset, s.right + 200, s.top + Inset, isWhite).found)
            << helpTileRow(row).rule;
    }
    // Each conveyor's arrow (the yellow half) points its way: toward -z up the screen, +z
    // down, -x left, +x right.
    struct Arrow {
        int32_t row;
        const char* way;
    };
    for (const Arrow arrow : {Arrow{2, "up"}, Arrow{3, "down"}, Arrow{4, "left"}, Arrow{5, "right"}}) {
        const Square s = squareOf(arrow.row);
        const int midX = (s.left + s.right) / 2, midY = (s.bottom + s.top) / 2;
        const std::string way = arrow.way;
        const Square yellow = way == "up"     ? Square{s.left, midY + 1, s.right, s.top}
                              : way == "down" ? Square{s.left, s.bottom, s.right, midY - 1}
                              : way == "left" ? Square{s.left, s.bottom, midX - 1, s.top}
                                              : Square{midX + 1, s.bottom, s.right, s.top};
        const Mean got = meanOf(yellow);
        EXPECT_TRUE(near(got, 255, 255, 0))
            << "the conveyor pointing " << way << ": (" << got.r << ", " << got.g << ", " << got.b << ")";
    }
    // The pad's buttons below, one line each after the stick's.
    for (float y : {-50.0f, -55.0f, -60.0f, -65.0f})
        EXPECT_TRUE(whiteLineAt(-80, y)) << "the pad's line at " << y;
    EXPECT_EQ(padButtonLine(0), "PAD A: jump; start again when dead; choose on a menu");
    EXPECT_EQ(padButtonLine(2), "PAD START: pause menu, and back to the climb");
}

TEST_F(HelpPagesTest, PagesTurnBothWaysAndF1OpensTheKeysPageAgain)
{
    h().press(SDLK_F1);
    const struct {
        SDLKey key;
        int32_t page;
    } presses[] = {
        {SDLK_PAGEDOWN, HelpPageTiles}, {SDLK_PAGEDOWN, HelpPageKeys}, {SDLK_PAGEUP, HelpPageTiles},
        {SDLK_TAB, HelpPageKeys},       {SDLK_PAGEDOWN, HelpPageTiles},
    };
    for (const auto& p : presses) {
        h().press(p.key);
        EXPECT_EQ(game().helpPage, p.page) << SDL_GetKeyName(p.key);
    }
    h().press(SDLK_F1);
    EXPECT_FALSE(game().showHelp);
    // Closed, Tab turns nothing.
    h().press(SDLK_TAB);
    h().press(SDLK_F1);
    EXPECT_EQ(game().helpPage, HelpPageKeys);
    h().frame();
    EXPECT_TRUE(whiteLineAt(-80, 95)) << "the keys page's heading";
    EXPECT_TRUE(whiteLineAt(-80, 35)) << "the keys page's Escape line";
}

} // namespace
