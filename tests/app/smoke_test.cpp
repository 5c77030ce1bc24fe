/*
 * Checks that the game harness starts the real game over a tower written to disk and shows frames.
 * The player lands, the game starts a second time in the same process, and the status line is
 * drawn.
 */
#include "characters/player.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(HarnessSmoke, GameStartsTwiceInOneProcessAndPlayerLands)
{
    // Each round has its own data directory and harness, both destroyed before the next round
    // starts.
    for (int round = 0; round < 2; ++round) {
        TempDataDir dir;
        writeStandardContent(dir);
        std::vector<std::string> levels(8, filledLevelText(4, 4, 1));
        writeTower(dir, levels);
        GameHarness h;
        ASSERT_TRUE(h.started());
        h.runUntil([&] { return h.game().state == StatePlaying; }, 200);
        EXPECT_EQ(h.game().state, StatePlaying);
        // The player comes down on the floor at y = 3500 in this eight-level tower.
        EXPECT_FLOAT_EQ(h.game().player->position.y, 3500.0f);
    }
}

TEST(HarnessSmoke, ShownFrameHasTheStatusLineInTheBottomLeftCorner)
{
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, std::vector<std::string>(8, filledLevelText(4, 4, 1)));
    GameHarness h;
    ASSERT_TRUE(h.started());
    h.frames(3);
    const bool blueText = anyPixelInRect(0, 0, 300, 20, [](const Pixel& p) { return p.b > 200 && p.r > 100 && p.r < 160; });
    EXPECT_TRUE(blueText);
    // The top-right corner of the 1024 x 768 window holds only black.
    const bool topRightEmpty = !anyPixelInRect(900, 700, 1024, 768, [](const Pixel& p) { return p.r + p.g + p.b > 0; });
    EXPECT_TRUE(topRightEmpty);
}
