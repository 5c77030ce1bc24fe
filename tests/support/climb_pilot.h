#pragma once

#include "check/tower_reader.h"
#include "support/game_harness.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Plays a route the tower check found through the real game's frame update, as a player who
// keeps moving would: walks from floor to floor are one steady run from cell to cell; moves
// onto ice, conveyors or over edges, jumps and boosters start from the centre of their cell,
// as the check plays them, and wait until the player is at rest again. The keys are the
// default camera's: up is -z, right is +x.
class ClimbPilot {
public:
    ClimbPilot(GameHarness& harness, float step) : h(harness), dt(step) {}

    // Falls from wherever the game placed the player until play starts, then plays every
    // move. False, with failure() saying where and why, as soon as the player is caught,
    // dies or gets stuck.
    bool fly(const std::vector<RouteMove>& route);
    const std::string& failure() const { return why; }
    // Called after every frame flown, to watch the game along the way.
    std::function<void()> eachFrame;
    // Seconds of game time flown so far.
    float seconds() const { return static_cast<float>(frameCount) * dt; }

private:
    bool frame();
    bool steerTo(int32_t level, int32_t column, int32_t row, float radius, bool slow);
    bool settle(float maxSeconds);
    bool play(const RouteMove& move);
    void holdDirection(const RouteMove& move);
    bool fail(const std::string& what);

    GameHarness& h;
    float dt;
    long frameCount = 0;
    std::string why;
    std::string where; // the move being played, for failure()
};

} // namespace testing_support
