#include "app/simulation_clock.h"

#include "app/frame_timer.h"
#include "characters/simulation_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr int StepsPerSecond = 120;
constexpr int StepsPerHalfSecond = StepsPerSecond / 2;
// How far from zero the carried time may be where a frame and a step end together: the
// float frame times drift from the step by a few hundredths of a microsecond a second.
constexpr double CarryTolerance = SimulationStep * 1e-3;

TEST(SimulationClock, TheStepIsATwelfthOfATenthOfASecond)
{
    EXPECT_FLOAT_EQ(SimulationStep, 1.0f / StepsPerSecond);
}

// The frame times arrive as floats, rounded differently from the step: every rate must
// still have run exactly the same steps at every half second, where the frames of all
// these rates end together.
TEST(SimulationClock, EveryFrameRateEndsEachHalfSecondOnTheSameStep)
{
    constexpr int Seconds = 20;
    for (const int rate : {10, 20, 30, 60, 120, 144, 240}) {
        SCOPED_TRACE(rate);
        SimulationClock clock;
        const float frame = 1.0f / static_cast<float>(rate);
        int64_t steps = 0;
        for (int f = 1; f <= rate * Seconds; ++f) {
            const int32_t now = clock.advance(frame);
            ASSERT_GE(now, 0);
            steps += now;
            if ((2 * f) % rate == 0) {
                ASSERT_EQ(steps, static_cast<int64_t>(f) * 2 / rate * StepsPerHalfSecond) << "after frame " << f;
                ASSERT_NEAR(clock.carried(), 0.0, CarryTolerance) << "after frame " << f;
            }
        }
    }
}

TEST(SimulationClock, FramesShorterThanAStepRunNoneUntilTheirTimeAddsUp)
{
    SimulationClock clock;
    const float third = SimulationStep / 3.0f;
    const int32_t expected[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    for (const int32_t steps : expected)
        EXPECT_EQ(clock.advance(third), steps);
}

TEST(SimulationClock, TheLongestFrameRunsAFifthOfASecondOfSteps)
{
    SimulationClock clock;
    EXPECT_EQ(clock.advance(MaxFrameStep), StepsPerSecond / 5);
    EXPECT_NEAR(clock.carried(), 0.0, CarryTolerance);
}

// Irregular frames, as a real machine gives them: no time is lost or made up, and what
// is carried is always under one step.
TEST(SimulationClock, IrregularFramesKeepEveryMomentOfTime)
{
    SimulationClock clock;
    std::mt19937 random(19);
    std::uniform_real_distribution<float> frameTime(0.0f, MaxFrameStep);
    double total = 0.0;
    int64_t steps = 0;
    for (int f = 0; f < 5000; ++f) {
        const float frame = frameTime(random);
        total += frame;
        steps += clock.advance(frame);
        ASSERT_LT(clock.carried(), SimulationStep);
        ASSERT_GT(clock.carried(), -static_cast<double>(SimulationStep) * 0.01);
    }
    EXPECT_NEAR(static_cast<double>(steps) * SimulationStep + clock.carried(), total, 1e-6);
}

TEST(SimulationClock, ATimeThatIsNotForwardAddsNothing)
{
    SimulationClock clock;
    clock.advance(SimulationStep * 0.5f);
    for (const float frame : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(clock.advance(frame), 0);
        EXPECT_FLOAT_EQ(static_cast<float>(clock.carried()), SimulationStep * 0.5f);
    }
    EXPECT_EQ(clock.advance(SimulationStep * 0.5f), 1);
}

} // namespace
