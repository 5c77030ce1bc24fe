#pragma once

#include "characters/move_stage.h"
#include "scene/vector3.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Map;
class World;

// A cell of one level of the tower: where a character comes to rest, stands or passes.
struct Place {
    int32_t level = 0;
    int32_t column = 0;
    int32_t row = 0;
};
bool operator<(const Place& a, const Place& b);
bool operator==(const Place& a, const Place& b);

// The check's reading of cells: outside the grid there is nothing.
int32_t tileOf(const Map& map, int32_t column, int32_t row);
int32_t itemOf(const Map& map, int32_t column, int32_t row);
bool isConveyor(int32_t tile);
// Floor on which a character steers and can stop: everything but holes, ice and conveyors.
bool isSteady(int32_t tile);
// "ice", "a conveyor" or "floor".
std::string tileName(int32_t tile);
// The centre of a cell on its level's floor: Map::cellCentre, the very spot where enemy
// spawning places an enemy, so the check plays moves from where the game puts characters.
Vector3 centreOf(const Map& map, int32_t column, int32_t row);

// How one played-out move ended.
enum MotionEnd : int32_t {
    MotionRest,   // at rest on a floor
    MotionDead,   // fell below the tower
    MotionAdrift, // still moving when the time ran out
};

struct Motion {
    MotionEnd end = MotionAdrift;
    Vector3 position;        // where it ended
    bool landed = false;     // came down onto a floor after being in the air
    Vector3 landing;         // where it first did
    std::vector<Place> path; // the cells it crossed on the ground, in order
    int32_t runUpSteps = -1; // a running jump: the steps run before Space
    int32_t releasedAt = -1; // the step the keys were let go at (-1: none were held)
};

// What a played-out move holds and presses.
struct Steering {
    float moveX = 0.0f; // the direction held, within [-1, 1] on each axis
    float moveZ = 0.0f;
    bool jump = false;      // Space on the first step
    bool hasTarget = false; // hold the keys until the centre is over this cell's floor
    Place target;
    bool holdThroughAir = false; // a jump: hold the keys until it comes down again
    int32_t releaseStep = -1;    // let go at this step instead, as a frame early or late would
};

// Plays the player's and the enemies' moves out with the game's own physics, in steps of
// SimulationStep as the game runs them, so a move goes here as it goes in the game at any
// frame rate. The tower is only read.
class MovePlayback {
public:
    explicit MovePlayback(const World& tower);

    const World& tower() const { return stage.tower(); }
    // Level k of the tower, or null.
    const Map* mapOf(int32_t level) const;
    // The cell under a resting character: the cell under its centre, or, when the centre
    // overhangs a hole, the floor cell nearest to it. False when there is none.
    bool placeOf(const Vector3& position, Place& place) const;

    // The player from `from` (standing there, or in the air) with the given steering,
    // until it comes to rest, dies, or has not come to rest after a long while.
    Motion play(const Vector3& from, bool standing, const Steering& steering);
    // Running jumps: from rest at `from` the player runs holding (moveX, moveZ) and presses
    // Space at the last moment it still stands, and at run-up times a tenth of a second
    // apart before it while its centre is over lastCell or just beyond it; each jump holds
    // the direction until it lands. One motion per jump, its path starting with the run-up.
    std::vector<Motion> runningJumps(const Vector3& from, float moveX, float moveZ, const Place& lastCell);
    // One running jump from rest at `from`: Space after runUpSteps steps of the run, the
    // direction held until it lands.
    Motion runningJump(const Vector3& from, float moveX, float moveZ, int32_t runUpSteps);

    // The seconds an enemy placed at enemyAt (as a level load places it) takes to catch a
    // player standing still at playerAt, or a negative number when it has not caught it
    // within `seconds`.
    float catchTime(const Vector3& enemyAt, const Vector3& playerAt, float seconds);
    // The cells an enemy placed at spawn can get to chasing a player wherever it stands,
    // and the other levels a conveyor or ice carries it to.
    std::set<Place> enemyReach(const Vector3& spawn, std::set<int32_t>& carriedTo);

private:
    // The player from where it is now, with the steering.
    Motion playOn(const Steering& steering, Motion motion);
    bool onConveyor(const Vector3& position) const;
    // Adds the cell under a character on the ground to its path, unless it is the last one.
    void extendPath(std::vector<Place>& path, const Vector3& position) const;

    MoveStage stage;
};
