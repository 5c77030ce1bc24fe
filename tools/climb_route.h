// The climb from the start to the summit as keys held over time: the way a
// player gets from the first landing on level 7 up to level 11, past the
// enemies. A test can replay it against the game at a fixed frame rate: each
// step holds its keys for round(seconds * rate) frames, then the next step
// begins.
//
// Steering keys are the default camera's absolute directions: up = -z,
// down = +z, left = -x, right = +x (up with right moves +x and -z at once).
// A step with space holds Space for its few frames: one jump.
//
// The levels are built around this route (tools/levels.cpp):
//   start  fall from (0, 3800, 0) onto the plaza of level 7
//   7      walk three cells up to the booster, jump
//   8      land on the save tile, slide down the ice into the yard and walk
//          left along its top row to the booster; the enemy in the pen on
//          the right follows along its edge but cannot cross
//   9      land on the save tile and leave at once to the right, before the
//          enemy has crossed the magnets below; the belts carry you up and
//          stop you on the booster (the belt beyond it runs back)
//   10     land on the save tile and leave at once down the ice bridge,
//          before the enemy in the magnet yard reaches the pad; step left
//          onto the belt that ends on the last booster
//   11     land on the summit and walk into the ring of save points
// The belt rides and the ice slides end in the same place whatever speed the
// rider came with, so small differences in walking do not add up.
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
// Space for a few frames: one jump (a booster jump when standing on one).
constexpr ClimbStep jump() { return {false, false, false, false, true, 3.0f / 60.0f}; }

// Walking speed is 300 units a second, so a cell (100 units) takes 1/3 s.
constexpr float secondsPerCell = 1.0f / 3.0f;
// Time to come to rest after letting go of the keys.
constexpr float settle = 0.5f;
// A booster jump lands on the next level after about a second.
constexpr float flight = 1.5f;
// Where an enemy is on its way, only as long as the landing takes.
constexpr float quickFlight = 1.1f;
// Walking from a landing pad's centre onto the ice that leaves it, far enough to be
// sliding at full speed.
constexpr float ontoTheIce = 0.8f;

}  // namespace climbsteps

inline constexpr ClimbStep climbRoute[] = {
    // Fall onto level 7 and let the landing settle.
    climbsteps::rest(1.0f),

    // Level 7: three cells up (-z) to the booster.
    climbsteps::holdUp(3 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 8: down onto the ice, slide into the yard, four cells left to
    // the booster.
    climbsteps::holdDown(climbsteps::ontoTheIce),
    climbsteps::rest(1.5f),
    climbsteps::holdLeft(4 * climbsteps::secondsPerCell),
    climbsteps::rest(climbsteps::settle),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::quickFlight),

    // Level 9: right along the walk onto the belts, which end on the booster.
    climbsteps::holdRight(2.0f),
    climbsteps::rest(1.8f),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::quickFlight),

    // Level 10: down onto the ice bridge and slide to its foot, then left
    // onto the belt to the booster.
    climbsteps::holdDown(climbsteps::ontoTheIce),
    climbsteps::rest(1.8f),
    climbsteps::holdLeft(0.4f),
    climbsteps::rest(1.6f),
    climbsteps::jump(),
    climbsteps::rest(climbsteps::flight),

    // Level 11: into the ring.
    climbsteps::holdUpRight(1.0f),
    climbsteps::rest(1.0f),
};

inline constexpr int climbRouteStepCount =
    static_cast<int>(sizeof(climbRoute) / sizeof(climbRoute[0]));

// The level the route ends on.
inline constexpr int climbRouteFinalLevel = 11;
