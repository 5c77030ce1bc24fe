// The climb as the game plays it, on the shipped tower: the clock starts on the first landing
// and leaves out pauses, deaths on the way are counted, the top level stops the clock and
// shows the summit screen with the best time, Space starts a new climb, and a game played
// from the editor's cursor is no climb.

#include "characters/player.h"
#include "climb/summit.h"
#include "editor/editor.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include "../app/overlay_probe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;
using namespace shell_test;

namespace {
constexpr float Step = 1.0f / 60.0f;
constexpr int Second = 60;
constexpr int MaxFrames = 20 * Second;
// Set down this far above a floor, the player lands within a second.
constexpr float DropHeight = 300.0f;
const char* const RecordsFile = "data/records.txt";

bool isYellow(const Pixel& p)
{
    return p.r == 255 && p.g == 255 && p.b == 0;
}

// The clock's gold (1, 0.85, 0.4).
bool isClockGold(const Pixel& p)
{
    return p.r == 255 && std::abs(p.g - 217) <= 1 && std::abs(p.b - 102) <= 1;
}

// Whether a line of text in one colour shows at overlay height y, anywhere across the window.
template <class Match> bool lineShows(float y, Match match)
{
    return inkIn(0, overlayRow(y) - 4, TestWindowWidth, overlayRow(y) + 14, match).found;
}

class Climb : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.copyShippedData();
        harness = std::make_unique<GameHarness>();
        ASSERT_TRUE(harness->started());
    }

    Game& game() { return harness->game(); }
    const ClimbTimer& clock() { return game().summit->timer(); }
    int32_t top() { return game().world->levelCount() - 1; }

    void updates(int count)
    {
        for (int i = 0; i < count; ++i)
            harness->update(Step);
    }
    bool updateUntil(int32_t state)
    {
        for (int i = 0; i < MaxFrames && game().state != state; ++i)
            harness->update(Step);
        return game().state == state;
    }
    // Straight onto the top level's middle, as if the climb had got there.
    void setDownOnTop()
    {
        game().placePlayer(Vector3{0.0f, static_cast<float>(FloorHeight * top()) + DropHeight, 0.0f});
    }

    TempDataDir dir;
    std::unique_ptr<GameHarness> harness;
};
}

TEST_F(Climb, TheClockRunsFromTheFirstLandingAndLeavesOutPausesAndTheHelp)
{
    ASSERT_EQ(game().state, StateGetReady);
    updates(10);
    EXPECT_FALSE(clock().started()) << "the clock runs before the player has landed";
    ASSERT_TRUE(updateUntil(StatePlaying));
    harness->update(Step);
    EXPECT_TRUE(clock().running());
    // The clock counts the steps after the landing step: those left in the landing's frame
    // and this frame's.
    const float landed = clock().seconds();
    EXPECT_LE(landed, Step + Step);

    updates(Second);
    EXPECT_NEAR(clock().seconds() - landed, 1.0f, 0.01f);
    harness->press(SDLK_p);
    ASSERT_EQ(game().state, StatePaused);
    updates(3 * Second);
    harness->press(SDLK_p);
    updates(Second);
    EXPECT_NEAR(clock().seconds() - landed, 2.0f, 0.01f) << "the pause was counted";
    // Reading the help is time off the clock as well.
    harness->press(SDLK_F1);
    ASSERT_TRUE(game().showHelp);
    updates(3 * Second);
    harness->press(SDLK_F1);
    updates(Second);
    EXPECT_NEAR(clock().seconds() - landed, 3.0f, 0.01f) << "the time reading the help was counted";
}

TEST_F(Climb, DeathsOnTheWayAreCountedOnceEachAndTheClockGoesOn)
{
    ASSERT_TRUE(updateUntil(StatePlaying));
    for (int life = 1; life <= 2; ++life) {
        game().placePlayer(Vector3{0.0f, FallLimit - 1.0f, 0.0f});
        ASSERT_TRUE(updateUntil(StateDead));
        updates(Second); // dead for a while: still one death
        EXPECT_EQ(clock().deaths(), life);
        harness->press(SDLK_SPACE);
        ASSERT_TRUE(updateUntil(StatePlaying));
    }
    EXPECT_TRUE(clock().running());
    EXPECT_GT(clock().seconds(), 2.0f);
}

TEST_F(Climb, TheTopStopsTheClockShowsTheSummitAndKeepsTheBest)
{
    ASSERT_TRUE(updateUntil(StatePlaying));
    updates(Second);
    setDownOnTop();
    ASSERT_TRUE(updateUntil(StateSummit));
    EXPECT_TRUE(clock().stopped());
    const float first = clock().seconds();
    EXPECT_GT(first, 1.0f);
    updates(Second);
    EXPECT_FLOAT_EQ(clock().seconds(), first) << "the clock runs on at the summit";
    EXPECT_TRUE(game().summit->outcome().newBest);
    EXPECT_TRUE(dir.exists(RecordsFile));

    // The summit screen over the scene: its title, NEW BEST in yellow, the clock gone.
    harness->frame(Step);
    EXPECT_TRUE(lineShows(25.0f, isWhite));
    EXPECT_TRUE(lineShows(-14.0f, isYellow));
    EXPECT_FALSE(inkAnywhere(isClockGold).found)
        << "the clock still shows over the summit screen";

    // Space: a new climb from the start, everything fresh.
    harness->press(SDLK_SPACE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FLOAT_EQ(game().player->position.y, StartPosition.y);
    EXPECT_EQ(game().respawnLevel, 0);
    EXPECT_FALSE(clock().started());

    // A slower second climb is no best: the first one's time stays.
    ASSERT_TRUE(updateUntil(StatePlaying));
    updates(2 * Second);
    setDownOnTop();
    ASSERT_TRUE(updateUntil(StateSummit));
    EXPECT_GT(clock().seconds(), first);
    EXPECT_FALSE(game().summit->outcome().newBest);
    // Kept to the thousandth of a second.
    EXPECT_NEAR(game().summit->outcome().best.seconds, first, 0.001f);
    harness->frame(Step);
    EXPECT_FALSE(lineShows(-14.0f, isYellow)) << "NEW BEST shows for a slower climb";
    EXPECT_TRUE(lineShows(-4.0f, isWhite)) << "no best time on the summit screen";
}

TEST_F(Climb, AGameFromTheEditorsCursorIsNoClimb)
{
    ASSERT_TRUE(updateUntil(StatePlaying));
    // The climb is timed: Ctrl-E asks first, Ctrl-E again opens the editor.
    harness->press(SDLK_e, KMOD_LCTRL);
    harness->press(SDLK_e, KMOD_LCTRL);
    ASSERT_EQ(game().state, StateEditor);
    game().editedLevel = top();
    Map& summit = *game().world->level(top());
    CellCursor& cursor = game().editor->cursorCell;
    cursor.x = summit.width / 2;
    cursor.z = summit.depth / 2;
    ASSERT_GT(summit.getCell(cursor.x, cursor.z, LayerTiles), TileNone);
    harness->press(SDLK_F5);
    ASSERT_NE(game().state, StateEditor);
    ASSERT_TRUE(updateUntil(StatePlaying));
    updates(2 * Second);
    EXPECT_EQ(levelIndexOf(game().player->position.y), top());
    EXPECT_EQ(game().state, StatePlaying) << "standing on the top after F5 counted as a climb";
    EXPECT_FALSE(game().summit->counting());
    EXPECT_FALSE(dir.exists(RecordsFile));

    // Leaving the editor the ordinary way starts a climb again.
    harness->press(SDLK_e, KMOD_LCTRL);
    harness->press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    EXPECT_TRUE(game().summit->counting());
}

TEST_F(Climb, TheGoalShowsUnderGetReadyAndInTheHelp)
{
    harness->frame(Step);
    EXPECT_TRUE(lineShows(-10.0f, isWhite)) << "no goal line under GET READY!";
    EXPECT_FALSE(inkAnywhere(isClockGold).found) << "the clock shows before the first landing";
    ASSERT_TRUE(updateUntil(StatePlaying));
    // The goal stays after the landing, however long the player stands, until they move off.
    updates(3 * Second);
    harness->frame(Step);
    EXPECT_TRUE(lineShows(-10.0f, isWhite)) << "the goal left before the player moved";
    EXPECT_TRUE(inkIn(overlayColumn(80.0f), overlayRow(90.0f), TestWindowWidth, TestWindowHeight, isClockGold).found)
        << "no clock at the top-right while climbing";
    const Vector3 landing = game().player->position;
    harness->hold(SDLK_UP);
    ASSERT_TRUE(harness->runUntil(
        [&] {
            const Vector3 at = game().player->position;
            return std::hypot(at.x - landing.x, at.z - landing.z) > CellSize;
        },
        MaxFrames, Step));
    harness->releaseAll();
    harness->frame(Step);
    EXPECT_FALSE(lineShows(-10.0f, isWhite)) << "the goal still shows after the player moved off";
    harness->press(SDLK_F1);
    harness->frame(Step);
    EXPECT_TRUE(inkIn(overlayColumn(-81.0f), overlayRow(25.0f) - 4, overlayColumn(0.0f), overlayRow(25.0f) + 14,
                      isWhite)
                    .found)
        << "no goal line in the help";
    EXPECT_EQ(summitFloor(game()), 23);
}
