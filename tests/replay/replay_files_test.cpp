// The replays kept beside the records: the last climbs, and the best that reached the summit.

#include "climb/summit.h"
#include "replay/replays.h"
#include "support/game_harness.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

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
    files.keep(summit);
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

