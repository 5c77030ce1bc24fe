// The replays kept beside the records: the last climbs, and the best that reached the summit.

#include "climb/summit.h"
#include "replay/replays.h"
#include "support/game_harness.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace testing_support;

// Every climb is kept in the replays folder beside the records: the last climbs, and the
// best that reached the summit, which the title's Replays page lists first.
TEST(ReplayFilesKept, TheLastClimbsAndTheBestAreKeptBesideTheRecords)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    const std::string tower = game.summit->tower(game);
    const ReplayFiles& files = game.replays->files();
    EXPECT_EQ(files.folder(), "data/replays");
    ClimbRecording summit;
    summit.build = "1.0.0";
    summit.tower = tower;
    summit.addStep(0, 0, nullptr);
    summit.reachedSummit = true;
    summit.seconds = 100.0f;
    // A keep cut off before its rename left its temporary file; the next keep removes it,
    // and nothing of the player's.
    const std::string leftover = "data/replays/climb-20261218-040000-00.replay.~vertigon-unfinished-save~a1B2c3";
    std::filesystem::create_directories("data/replays");
    dir.write(leftover, "half a replay");
    dir.write("data/replays/mine.replay.saving-a1B2c3", "the player's own");
    files.keep(summit);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists("data/replays/mine.replay.saving-a1B2c3"));
    summit.seconds = 90.0f;
    files.keep(summit);
    summit.seconds = 95.0f;
    files.keep(summit);
    ClimbRecording best;
    ASSERT_TRUE(files.best(tower, best));
    EXPECT_EQ(best.seconds, 90.0f);
    for (int i = 0; i < 12; ++i) {
        ClimbRecording unfinished;
        unfinished.build = "1.0.0";
        unfinished.tower = tower;
        unfinished.addStep(0, 0, nullptr);
        files.keep(unfinished);
    }
    const std::vector<KeptReplay> kept = files.list(tower);
    ASSERT_EQ(kept.size(), 1 + KeptReplays);
    EXPECT_TRUE(kept[0].best);
    EXPECT_NE(kept[0].label.find("1:30.0"), std::string::npos) << kept[0].label;
    EXPECT_NE(kept[1].label.find("UNFINISHED"), std::string::npos) << kept[1].label;
}

