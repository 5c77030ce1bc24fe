#include "characters/player.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(HarnessSmoke, GameStartsTwiceInOneProcessAndPlayerLands)
{
    for (int round = 0; round < 2; ++round) {
        TempDataDir dir;
        writeStandardContent(dir);
        std::vector<std::string> levels(8, filledLevelText(4, 4, 1));
        writeTower(dir, levels);
        GameHarness h;
        ASSERT_TRUE(h.started());
        h.runUntil([&] { return h.game().state == StatePlaying; }, 200);
        EXPECT_EQ(h.game().state, StatePlaying);
        EXPECT_FLOAT_EQ(h.game().player->position.y, 3500.0f);
    }
}
