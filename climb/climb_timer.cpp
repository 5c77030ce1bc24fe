/*
 * Keeps one climb's clock as a count of fixed steps, plus its deaths, both counted only between
 * start and stop, and formats seconds as the minutes, seconds and tenths the screen shows.
 */
#include "climb/climb_timer.h"

#include "characters/simulation_step.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int32_t TenthsPerSecond = 10;
constexpr int32_t TenthsPerMinute = 600;
}

// Assigns a fresh timer, so both flags, the steps and the deaths all go back to zero together.
void ClimbTimer::reset()
{
    *this = ClimbTimer{};
}

void ClimbTimer::start()
{
    hasStarted = true;
    hasStopped = false;
    stepCount = 0;
}

void ClimbTimer::stop()
{
    // A stop without a start is ignored, so stopped() never holds before started().
    if (hasStarted)
        hasStopped = true;
}

void ClimbTimer::advanceSteps(int64_t steps)
{
    if (running())
        stepCount += steps;
}

float ClimbTimer::seconds() const
{
    return static_cast<float>(static_cast<double>(stepCount) * static_cast<double>(SimulationStep));
}

void ClimbTimer::countDeath()
{
    if (running())
        ++deathCount;
}

std::string formatClimbTime(float seconds)
{
    // Tenths are cut, not rounded, so a time never shows more than has passed.
    const double clamped = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    // For example, 187.46 seconds are 1874 tenths: 1874 / 600 is 3 minutes, 74 / 10 is 7 seconds
    // and 1874 % 10 is 4 tenths, so "3:07.4".
    const auto tenths = static_cast<long long>(std::floor(clamped * TenthsPerSecond));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / TenthsPerMinute,
                  tenths % TenthsPerMinute / TenthsPerSecond, tenths % TenthsPerSecond);
    return text;
}
