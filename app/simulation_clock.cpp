#include "app/simulation_clock.h"

#include "characters/simulation_step.h"

#include <cmath>

namespace {
// Frame times and the step are floats rounded differently: 72 frames of 1/144 s add up
// to a hair less than 60 steps of 1/120 s. A step whose time is all there but for this
// share of it runs now, so that frames at every rate that end at the same moment end on
// the same step. The few microseconds taken early are owed by the next frame.
constexpr double EarlyShare = 1e-3;
}

int32_t SimulationClock::advance(float frameTime)
{
    // A clock that went back or a broken time adds nothing.
    if (frameTime > 0.0f)
        carriedTime += frameTime;
    const double step = SimulationStep;
    const double whole = std::floor(carriedTime / step + EarlyShare);
    if (!(whole > 0.0))
        return 0;
    carriedTime -= whole * step;
    return static_cast<int32_t>(whole);
}
