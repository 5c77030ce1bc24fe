#pragma once

#include "check/tower_reader.h"
#include "support/game_harness.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MovePlayback;
class MoveStage;

namespace testing_support {

// Plays a route the tower check found through the real game's frame update, as a player who
// keeps moving would: walks from floor to floor are one steady run from cell to cell; moves
// onto ice, conveyors or over edges, jumps and boosters start from the centre of their cell,
// as the check plays them, and wait until the player is at rest again. The keys are the
// default camera's: up is -z, right is +x.
//
// The check presses and lets go of keys at any physics step; a player's keys count only
// once a frame, and at 30 frames per second a frame is four steps. Before each of those
// moves the pilot plays it out on a stage of its own over the same tower, frame by frame as
// the game will run it, with Space and the letting go a frame or two either side of where
// the check has them, and flies the first that ends where the check's move ends.
class ClimbPilot {
public:
    ClimbPilot(GameHarness& harness, float step);
    ~ClimbPilot();

    // Falls from wherever the game placed the player until play starts, then plays every
    // move. False, with failure() saying where and why, as soon as the player is caught,
    // dies or gets stuck.
    bool fly(const std::vector<RouteMove>& route);
    const std::string& failure() const { return why; }
    // Called after every frame flown, to watch the game along the way.
    std::function<void()> eachFrame;
    // Seconds of game time flown so far.
    float seconds() const { return static_cast<float>(frameCount) * dt; }

    // The keys of one frame.
    struct Keys {
        int32_t dx = 0; // -1 left, 1 right
        int32_t dz = 0; // -1 up, 1 down
        bool space = false;
    };
    // When a move presses Space and lets go of the arrows, in frames from its start.
    struct Timing {
        int32_t spaceFrame = -1;   // -1: no Space
        int32_t releaseFrame = -1; // -1: as the check does, once the move has arrived
    };
    // Where a move is flown: the live game or the rehearsal stage.
    class Flight;

private:
    bool frame(const Keys& keys);
    bool steerTo(int32_t level, int32_t column, int32_t row, float radius, bool slow);
    bool play(const RouteMove& move);
    bool fail(const std::string& what);
    // The timing whose rehearsal ends where the move does; the check's own when none does.
    Timing rehearse(const RouteMove& move, const Vector3& start);

    GameHarness& h;
    float dt;
    long frameCount = 0;
    std::string why;
    std::string where; // the move being played, for failure()
    std::unique_ptr<MoveStage> stage;       // the rehearsals' own player, on the game's tower
    std::unique_ptr<MovePlayback> cells;    // the check's reading of where a player rests
};

} // namespace testing_support
