// The climb's clock: it runs from the first landing to the summit, counts deaths only while
// it runs, and shows minutes, seconds and tenths.

#include "climb/climb_timer.h"

#include "characters/simulation_step.h"

#include <gtest/gtest.h>

TEST(ClimbTimer, RunsOnlyBetweenStartAndStop)
{
    // Adding 0.5 before the cast rounds to the nearest whole step, so a quotient just under a
    // whole number still gives that number.
    const auto stepsOf = [](float seconds) { return static_cast<int64_t>(seconds / SimulationStep + 0.5f); };
    ClimbTimer timer;
    // Before start() the timer ignores both steps and deaths.
    timer.advanceSteps(stepsOf(5.0f));
    timer.countDeath();
    EXPECT_FALSE(timer.started());
    EXPECT_FLOAT_EQ(timer.seconds(), 0.0f);
    EXPECT_EQ(timer.deaths(), 0);

    timer.start();
    timer.advanceSteps(stepsOf(1.5f));
    timer.countDeath();
    timer.advanceSteps(stepsOf(0.5f));
    EXPECT_TRUE(timer.running());
    timer.stop();
    // After stop() the time and the death count stay frozen, so these ten seconds and this death
    // are not counted.
    timer.advanceSteps(stepsOf(10.0f));
    timer.countDeath();
    EXPECT_TRUE(timer.stopped());
    // 1.5 s and 0.5 s were run between start and stop.
    EXPECT_FLOAT_EQ(timer.seconds(), 2.0f);
    EXPECT_EQ(timer.deaths(), 1);

    timer.reset();
    EXPECT_FALSE(timer.started());
    EXPECT_FLOAT_EQ(timer.seconds(), 0.0f);
    EXPECT_EQ(timer.deaths(), 0);
}

TEST(ClimbTimer, ShowsMinutesSecondsAndTenthsCut)
{
    // Tenths are cut, not rounded, so 9.99 shows 0:09.9; negative time shows as zero, and minutes
    // never roll into hours: 3600.5 shows 60:00.5.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {0.0f, "0:00.0"},      {0.09f, "0:00.0"},   {9.99f, "0:09.9"},     {59.95f, "0:59.9"},
        {60.0f, "1:00.0"},     {187.44f, "3:07.4"}, {3600.5f, "60:00.5"}, {-3.0f, "0:00.0"},
    };
    // The streamed seconds name the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(formatClimbTime(c.seconds), c.shown) << c.seconds;
}
