// The climb from the start to the summit as keys held over time: the way a
// player gets from the first landing on level 7 up to level 11. A test can
// replay it against the game: at 60 frames per second each step holds its
// keys for round(seconds * 60) frames, then the next step begins.
//
// Steering keys are the default camera's absolute directions: up = -z,
// down = +z, left = -x, right = +x (up with right moves +x and -z at once).
// A step with space holds Space for its few frames: one jump.
//
// The levels are built around this route (tools/levels.cpp):
//   start  fall from (0, 3800, 0) onto the plaza of level 7
//   7      walk three cells up to the booster, jump
//   8      land on the save point, left over the ice bridge, four cells down,
//          then right onto the belt; it runs into the booster, where the
//          belt beyond it running back stops the ride
//   9      two cells right over the save point, up through the magnets onto
//          the belt; it stops on the booster the same way
//   10     seven cells down over the ice, left through the magnets onto the
//          belt that ends on the last booster
//   11     land on the summit and walk into the plaza
// Each belt ride ends on its booster whatever speed the rider came with, so
// small differences in walking distance do not add up from level to level.
#pragma once

struct ClimbStep {
    bool up;
    bool down;
    bool left;
    bool right;
    bool space;
    float seconds;
};

namespace climbsteps {

constexpr ClimbStep rest(float seconds) { return {false, false, false, false, false, seconds}; }
constexpr ClimbStep holdUp(float seconds) { return {true, false, false, false, false, seconds}; }
constexpr ClimbStep holdDown(float seconds) { return {false, true, false, false, false, seconds}; }
constexpr ClimbStep holdLeft(float seconds) { return {false, false, true, false, false, seconds}; }
constexpr ClimbStep holdRight(float seconds) { return {false, false, false, true, false, seconds}; }
constexpr ClimbStep holdUpRight(float seconds) { return {true, false, false, true, false, seconds}; }
// Space for three frames: one jump (a booster jump when standing on one).
constexpr ClimbStep jump() { return {false, false, false, false, true, 3.0f / 60.0f}; }

// Walking speed is 300 units a second, so a cell (100 units) takes 1/3 s.
constexpr float secondsPerCell = 1.0f / 3.0f;
// Time to come to rest after letting go of the keys.
constexpr float settle = 0.5f;
// A booster jump lands on the next level after about a second.
constexpr float flight = 1.5f;

}  // namespace climbsteps

inline constexpr float climbFramesPerSecond = 60.0f;

inline constexpr ClimbStep climbRoute[] = {
    // Fall onto level 7 and let the landing settle.
    climbsteps::rest(1.0f),

    // Level 7: three cells up (-z) to the booster.
    climbsteps::holdUp(3 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 8 (landing on its save point): four cells left across the ice,
    // four down, then right onto the belt, which carries on to the booster.
    climbsteps::holdLeft(4 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::holdDown(4 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::holdRight(0.5f),
    climbsteps::rest(1.5f),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 9: two cells right over the save point, then up through the
    // magnets (half speed) onto the belt up to the booster.
    climbsteps::holdRight(2 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::holdUp(2.0f),
    climbsteps::rest(1.5f),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 10: seven cells down over the ice bridge, then left through the
    // magnets onto the belt to the booster.
    climbsteps::holdDown(7 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::holdLeft(2.0f),
    climbsteps::rest(1.5f),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 11: into the plaza.
    climbsteps::holdUpRight(1.0f),
    climbsteps::rest(1.0f),
};

inline constexpr int climbRouteStepCount =
    static_cast<int>(sizeof(climbRoute) / sizeof(climbRoute[0]));

// The level the route ends on.
inline constexpr int climbRouteFinalLevel = 11;
