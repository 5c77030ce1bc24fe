// The whole climb of the shipped tower, recorded at 60 frames a second as the climb pilot
// flies it, played back at 10, 30, 60 and 144 through the game's own frame update: it
// reaches the summit on the same step at the same place, bit for bit, with the same time and
// deaths for the records, and the replay is kept as the tower's best.

#include "characters/player.h"
#include "climb/summit.h"
#include "replay/replays.h"
#include "support/climb_pilot.h"
#include "support/game_harness.h"
#include "support/shipped_tower.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

using namespace testing_support;

namespace {
constexpr float RecordedStep = 1.0f / 60.0f;
const int PlaybackRates[] = {10, 30, 60, 144};
// A replay of the whole climb stays a small file.
constexpr long MostReplayBytes = 512 * 1024;

std::string recordsLine(const Summit& summit)
{
    char line[64];
    std::snprintf(line, sizeof line, "%.3f %d", static_cast<double>(summit.timer().seconds()),
                  static_cast<int>(summit.timer().deaths()));
    return line;
}
}

TEST(FullClimbReplay, ReachesTheSummitOnTheSameStepAtTheSamePlace)
{
    TempDataDir dir;
    dir.copyShippedData();
    const TowerCheck& check = shippedTowerCheck();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ClimbPilot pilot(h, RecordedStep);
    ASSERT_TRUE(pilot.fly(check.route)) << pilot.failure();
    ASSERT_EQ(game.state, StateSummit);
    ASSERT_FALSE(game.replays->recording()) << "the summit ends the recording";
    const ClimbRecording& recorded = game.replays->lastRecording();
    ASSERT_TRUE(recorded.reachedSummit);
    const int64_t steps = recorded.steps();
    const Vector3 top = game.player->position;
    const std::string line = recordsLine(*game.summit);
    EXPECT_EQ(recorded.seconds, game.summit->timer().seconds());

    const std::string best = game.replays->files().bestPath(recorded.tower);
    struct stat info {};
    ASSERT_EQ(stat(best.c_str(), &info), 0) << "the summit's climb is kept as the best";
    EXPECT_LT(info.st_size, MostReplayBytes);
    std::printf("a replay of the whole climb: %lld steps, %lld bytes\n", static_cast<long long>(steps),
                static_cast<long long>(info.st_size));

    h.releaseAll();
    for (const int rate : PlaybackRates) {
        SCOPED_TRACE(std::to_string(rate) + " frames per second");
        ASSERT_TRUE(game.replays->watch(game, best)) << game.replays->refusal();
        const float step = 1.0f / static_cast<float>(rate);
        for (long i = 0; i < 10000000 && !game.replays->watched().finished(); ++i)
            h.update(step);
        EXPECT_EQ(game.replays->watched().step(), steps);
        EXPECT_EQ(game.state, StateSummit);
        EXPECT_EQ(std::memcmp(&top, &game.player->position, sizeof top), 0);
        EXPECT_EQ(recordsLine(*game.summit), line);
        EXPECT_FALSE(game.summit->outcome().newBest) << "a replay offers nothing to the records";
    }
}
