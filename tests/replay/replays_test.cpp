// Climbs are recorded through the real game and played back through its own frame update:
// whatever the frame rate of the playback, the climb ends on the same step at the same place,
// bit for bit, with the same time and deaths for the records; a replay of a changed tower is
// refused and changes nothing.

#include "characters/player.h"
#include "climb/summit.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "support/climb_pilot.h"
#include "support/game_harness.h"
#include "support/shipped_tower.h"
#include "support/temp_data.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <vector>

using namespace testing_support;

namespace {
constexpr float RecordedStep = 1.0f / 60.0f;
const int PlaybackRates[] = {10, 30, 60, 144};
// The stretch of the pilot's climb played at every rate: its first moves, past a save
// point and up a few floors (the full climb under the sanitizers takes minutes).
constexpr size_t StretchMoves = 25;

// The line the records file would get for a climb: time and deaths.
std::string recordsLine(const Summit& summit)
{
    char line[64];
    std::snprintf(line, sizeof line, "%.3f %d", static_cast<double>(summit.timer().seconds()),
                  static_cast<int>(summit.timer().deaths()));
    return line;
}

bool sameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string writeReplay(const TempDataDir& dir, const std::string& name, const ClimbRecording& recording)
{
    dir.write(name, recordingText(recording));
    return dir.path() + "/" + name;
}

struct Ending {
    int64_t step;
    Vector3 position;
    int32_t state;
    std::string records;
};

// Plays the replay at path through the game's frame update at `rate` frames per second
// until it has run out; what it ended with.
Ending playBack(GameHarness& h, const std::string& path, int rate)
{
    Game& game = h.game();
    EXPECT_TRUE(game.replays->watch(game, path)) << game.replays->refusal();
    h.releaseAll();
    const float step = 1.0f / static_cast<float>(rate);
    constexpr long Most = 1000000;
    for (long i = 0; i < Most && !game.replays->watched().finished(); ++i)
        h.update(step);
    // The replay has ended: more frames change nothing.
    const Vector3 at = game.player->position;
    h.update(step);
    EXPECT_TRUE(sameBits(at, game.player->position));
    return Ending{game.replays->watched().step(), game.player->position, game.state, recordsLine(*game.summit)};
}
}

// The pilot's first moves recorded at 60 frames a second, played back at 10, 30, 60 and 144.
TEST(ReplayPlayback, EndsOnTheSameStepAtTheSamePlaceAtEveryFrameRate)
{
    TempDataDir dir;
    dir.copyShippedData();
    const TowerCheck& check = shippedTowerCheck();
    ASSERT_GE(check.route.size(), StretchMoves);
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ClimbPilot pilot(h, RecordedStep);
    const std::vector<RouteMove> stretch(check.route.begin(), check.route.begin() + StretchMoves);
    ASSERT_TRUE(pilot.fly(stretch)) << pilot.failure();
    // R once on the way: a life given up is part of the climb too.
    h.tap(SDLK_r);
    h.frames(90, RecordedStep);
    ASSERT_TRUE(game.replays->recording());
    const int64_t recordedSteps = game.replays->current().steps();
    const Vector3 recordedAt = game.player->position;
    game.replays->finish(game);
    const std::string recordedLine = recordsLine(*game.summit);
    ASSERT_EQ(game.summit->timer().deaths(), 1);
    const ClimbRecording& recording = game.replays->lastRecording();
    ASSERT_EQ(recording.steps(), recordedSteps);
    const std::string path = writeReplay(dir, "stretch.replay", recording);

    for (const int rate : PlaybackRates) {
        SCOPED_TRACE(std::to_string(rate) + " frames per second");
        const Ending end = playBack(h, path, rate);
        EXPECT_EQ(end.step, recordedSteps);
        EXPECT_TRUE(sameBits(end.position, recordedAt))
            << end.position.x << " " << end.position.y << " " << end.position.z << " against " << recordedAt.x << " "
            << recordedAt.y << " " << recordedAt.z;
        EXPECT_EQ(end.records, recordedLine);
        // Watching keeps nothing: no recording of the playback.
        EXPECT_FALSE(game.replays->recording());
    }
}

// In the chase camera the keys steer by the follow camera, which moves once a frame: the
// recording keeps the camera each step steered by, so a playback at another rate steers the same.
TEST(ReplayPlayback, ChaseCameraSteeringPlaysBackAtOtherFrameRates)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    game.cameraMode = 1;
    ASSERT_TRUE(h.runUntil([&] { return game.state == StatePlaying; }, 600, RecordedStep));
    const SDLKey pattern[][2] = {{SDLK_UP, SDLK_UNKNOWN}, {SDLK_UP, SDLK_RIGHT}, {SDLK_LEFT, SDLK_UNKNOWN},
                                 {SDLK_DOWN, SDLK_LEFT}, {SDLK_RIGHT, SDLK_UNKNOWN}};
    for (const auto& keys : pattern) {
        h.releaseAll();
        for (const SDLKey key : keys)
            if (key != SDLK_UNKNOWN)
                h.hold(key);
        h.frames(20, RecordedStep);
        h.tap(SDLK_SPACE);
        h.frames(7, RecordedStep);
    }
    h.releaseAll();
    ASSERT_TRUE(game.replays->recording());
    const int64_t recordedSteps = game.replays->current().steps();
    const Vector3 recordedAt = game.player->position;
    const std::string recordedLine = recordsLine(*game.summit);
    game.replays->finish(game);
    const ClimbRecording& recording = game.replays->lastRecording();
    size_t steering = 0;
    for (const ReplayCameraRun& run : recording.cameras)
        steering += run.steers ? 1 : 0;
    EXPECT_GT(steering, 10u) << "the chase camera's steering is kept step by step";
    const std::string path = writeReplay(dir, "chase.replay", recording);
    for (const int rate : {10, 144}) {
        SCOPED_TRACE(std::to_string(rate) + " frames per second");
        game.cameraMode = 0; // the watcher's camera plays no part
        const Ending end = playBack(h, path, rate);
        EXPECT_EQ(end.step, recordedSteps);
        EXPECT_TRUE(sameBits(end.position, recordedAt));
        EXPECT_EQ(end.records, recordedLine);
    }
}

// A replay of the tower before one of its levels changed is refused in one line, and the game
// stays where it was; so is a damaged file or a pipe in its place.
TEST(ReplayPlayback, AReplayOfAChangedTowerOrADamagedFileIsRefusedAndChangesNothing)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h(PresetWindowedBasic, [](Game& game) { game.menu->configure(game, true, ""); });
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ASSERT_EQ(game.state, StateTitle);
    game.menu->select(MenuItemClimb);
    game.menu->choose(game);
    h.hold(SDLK_LEFT);
    h.frames(120);
    h.releaseAll();
    game.replays->finish(game);
    const std::string path = writeReplay(dir, "left.replay", game.replays->lastRecording());
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.replay").c_str(), 0644), 0);
    const std::string text = recordingText(game.replays->lastRecording());
    dir.write("cut.replay", text.substr(0, text.find("camera ")));

    // Level 3 changes by one cell's worth of text: the tower's fingerprint changes.
    const std::string level = World::levelFileName(3);
    dir.write(level, dir.read(level) + "\n");
    game.menu->openTitle(game);
    for (const std::string& bad : {path, dir.path() + "/pipe.replay", dir.path() + "/cut.replay"}) {
        SCOPED_TRACE(bad);
        const Vector3 before = game.player->position;
        EXPECT_FALSE(game.replays->watch(game, bad));
        EXPECT_FALSE(game.replays->watching());
        EXPECT_EQ(game.state, StateTitle);
        EXPECT_TRUE(sameBits(before, game.player->position));
        EXPECT_EQ(game.replays->refusal().find('\n'), std::string::npos);
    }
    EXPECT_NE(game.replays->refusal().find("cut short"), std::string::npos) << game.replays->refusal();
    EXPECT_FALSE(game.replays->watch(game, path));
    EXPECT_NE(game.replays->refusal().find("another tower"), std::string::npos) << game.replays->refusal();
}
