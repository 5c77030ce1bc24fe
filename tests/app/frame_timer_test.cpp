#include "app/frame_timer.h"

#include "app/platform.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t NanosecondsPerSecond = 1000000000;
// How long a test's own work between two ticks may take at most, in seconds.
constexpr float Slack = 0.05f;
constexpr uint32_t MillisecondsBeforeWrap = 10; // just below 2^32

// Makes the next tick see `seconds` more than the real time that passes.
void pretendElapsed(FrameTimer& timer, double seconds)
{
    timer.lastCounter -= static_cast<int64_t>(seconds * NanosecondsPerSecond);
}

} // namespace

TEST(FrameTimer, StartsOnTheHighResolutionClockWithNoFigureYet)
{
    const FrameTimer timer;
    ASSERT_TRUE(timer.highResolution) << "a monotonic counter is available here";
    EXPECT_FLOAT_EQ(timer.secondsPerCount, 1.0f / NanosecondsPerSecond);
    EXPECT_GT(timer.lastCounter, 0);
    EXPECT_EQ(timer.fps, 0.0f);
    EXPECT_EQ(timer.fpsTime, 0.0f);
    EXPECT_EQ(timer.fpsFrames, 0);
}

TEST(FrameTimer, StepIsTheRealTimeSinceThePreviousTick)
{
    FrameTimer timer;
    timer.tick();
    pretendElapsed(timer, 0.1);
    const float step = timer.tick();
    EXPECT_GE(step, 0.1f);
    EXPECT_LT(step, 0.1f + Slack);
    EXPECT_EQ(timer.lastStep, step);

    const float quick = timer.tick();
    EXPECT_GE(quick, 0.0f);
    EXPECT_LT(quick, Slack);
}

TEST(FrameTimer, LongStallCountsAsAFifthOfASecond)
{
    FrameTimer timer;
    pretendElapsed(timer, 30.0);
    EXPECT_EQ(timer.tick(), MaxFrameStep);
    EXPECT_EQ(timer.lastStep, MaxFrameStep);
    pretendElapsed(timer, 0.2000001);
    EXPECT_EQ(timer.tick(), MaxFrameStep);
}

// Five longest steps add up to exactly one second as floats, which is not more than one.
TEST(FrameTimer, FigureStaysZeroUntilMoreThanOneSecondHasPassed)
{
    FrameTimer timer;
    for (int frame = 1; frame <= 5; ++frame) {
        pretendElapsed(timer, 1.0);
        timer.tick();
        EXPECT_EQ(timer.fps, 0.0f) << "after frame " << frame;
        EXPECT_EQ(timer.fpsFrames, frame);
    }
    EXPECT_EQ(timer.fpsTime, 1.0f);
    pretendElapsed(timer, 1.0);
    timer.tick();
    EXPECT_FLOAT_EQ(timer.fps, 5.0f);
    EXPECT_EQ(timer.fpsFrames, 0) << "a new window starts";
    EXPECT_EQ(timer.fpsTime, 0.0f);
}

TEST(FrameTimer, FigureIsFramesDividedByTheirTime)
{
    FrameTimer timer;
    // 0.2 + 0.2 + 0.2 + 0.2 + 0.1 + 0.1 (and a little real time): six frames in just over a second.
    const double steps[] = {1.0, 1.0, 1.0, 1.0, 0.1, 0.1};
    for (double s : steps) {
        pretendElapsed(timer, s);
        timer.tick();
    }
    EXPECT_NEAR(timer.fps, 6.0f, 0.01f);
    EXPECT_EQ(timer.fpsFrames, 0);
}

TEST(FrameTimer, FigureNeverFallsBelowFiveHoweverSlowTheFrames)
{
    FrameTimer timer;
    for (int frame = 0; frame < 30; ++frame) {
        pretendElapsed(timer, 10.0);
        timer.tick();
        if (timer.fps != 0.0f) {
            EXPECT_GE(timer.fps, 5.0f) << "after frame " << frame;
        }
    }
    EXPECT_FLOAT_EQ(timer.fps, 5.0f);
}

TEST(FrameTimer, MillisecondTicksMeasureTheStepWhenThereIsNoCounter)
{
    FrameTimer timer;
    timer.highResolution = false;
    timer.lastTickMs = platformTickCount() - 100;
    const float step = timer.tick();
    EXPECT_GE(step, 0.1f);
    EXPECT_LT(step, 0.1f + Slack);
    const uint32_t ticked = timer.lastTickMs;
    EXPECT_LE(platformTickCount() - ticked, static_cast<uint32_t>(Slack * 1000));
}

TEST(FrameTimer, MillisecondTicksStayPositiveAcrossTheirWrapAround)
{
    FrameTimer timer;
    timer.highResolution = false;
    // The previous tick was just before the count rolled over; now it has started again.
    timer.lastTickMs = UINT32_MAX - MillisecondsBeforeWrap + 1;
    const float step = timer.tick();
    EXPECT_GT(step, 0.0f);
    EXPECT_LE(step, MaxFrameStep);
    const uint32_t now = platformTickCount();
    const uint64_t sinceWrap = static_cast<uint64_t>(now) + MillisecondsBeforeWrap;
    if (sinceWrap < static_cast<uint64_t>(MaxFrameStep * 1000)) {
        EXPECT_NEAR(step, sinceWrap / 1000.0, Slack);
    } else {
        EXPECT_EQ(step, MaxFrameStep);
    }
}
