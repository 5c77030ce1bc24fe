#pragma once

#include "check/move_playback.h"
#include "check/move_workers.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One move from a place where the player rests to the next.
struct ClimbMove {
    int32_t to = -1;         // the node it ends at
    bool booster = false;    // a booster's jump
    std::vector<Place> path; // the cells it crosses on the ground
    int32_t dx = 0;          // the arrow keys held: -1, 0 or 1 along x and z
    int32_t dz = 0;
    bool jump = false;       // Space at the start (or, running, after the run-up)
    int32_t runUpSteps = -1; // a running jump: steps run from runFrom before Space
    Place runFrom;
};

// A place where the player can come to rest, and the moves from it.
struct ClimbNode {
    Place place;
    std::vector<ClimbMove> moves;
    int32_t parent = -1;     // the node the chosen way here came from
    int32_t parentMove = -1; // and its move
    bool lands = false;      // the player arrives here without a say: from the start, a booster, a slide or a ride
    bool landsOnRoute = false; // a slide or ride off another level ends here: it lands here when the route does
    bool restarts = false;   // a save point: a death brings the player back here
    Vector3 arrival;         // where it first came to rest here (lands or restarts)
};

// Every place the player can get to from the game's start, and how. From each place it
// walks one cell in each of eight directions and lets go (onto ice it slides, onto a
// conveyor it rides, off an edge it falls), jumps standing in each direction holding the
// key until it lands, makes running jumps toward every edge it can run at, and jumps on
// boosters. Routes that need a key let go or turned in mid-move are not tried. The moves
// from the places found so far are played on all the workers at once, then taken in
// place by place in the order found, so the graph is the same however many there are.
class ClimbGraph {
public:
    explicit ClimbGraph(MoveWorkers& workers);

    // Follows the player from the start position to every place it can get to, then
    // chooses the way to each: the cheapest, where walking from floor to floor costs least
    // and every move that starts standing still costs as much as a walk of several cells.
    void exploreFromStart();
    // The jump from a booster, standing still on its centre, played out once and kept.
    const Motion& boosterJump(const Place& booster);
    // The cells of the route found to the top, empty when there is none.
    std::set<Place> routeCells() const;
    int32_t topLevel() const;

    std::vector<ClimbNode> nodes;
    int32_t startNode = -1;   // where the first fall from the start comes to rest; -1 when it does not
    int32_t goalNode = -1;    // the node on the top level the cheapest way reaches; -1 when none is
    std::string startFailure; // why there is no start node

private:
    // How a move was made.
    enum MoveKind : int32_t {
        MoveWalk,    // a key held and let go
        MoveJump,    // Space, standing or running
        MoveBooster, // Space on a booster
        MoveStep,    // a walk from steady floor to steady floor: it simply arrives, unplayed
    };
    // A move from a place, played out but not yet in the graph.
    struct PlannedMove {
        int32_t kind = MoveStep;
        Motion motion;
        int32_t dx = 0;
        int32_t dz = 0;
        Place runFrom; // a running jump's run-up start
        Place target;  // a step's cell
    };

    int32_t nodeFor(const Place& place);
    // The moves from a place, in the order the graph takes them in. Reads the graph only
    // for the boosters' jumps, all played before the exploring starts.
    std::vector<PlannedMove> plan(const Place& here, MovePlayback& moves) const;
    void planRunningJumps(const Place& here, int32_t dx, int32_t dz, MovePlayback& moves,
                          std::vector<PlannedMove>& planned) const;
    void takeIn(int32_t node, const std::vector<PlannedMove>& planned);
    void takeInNode(size_t node, const std::vector<PlannedMove>& planned);
    bool isStep(const ClimbMove& move) const;
    int32_t moveCost(const ClimbMove& move, bool sensitive) const;
    // Whether the move ends elsewhere with its keys a few steps early or late.
    bool sensitiveToTiming(int32_t from, const ClimbMove& move);
    void chooseRoutes();
    // The cheapest way to every place; moves (node, move index) in `sensitive` cost extra.
    void cheapestWays(const std::set<std::pair<int32_t, int32_t>>& sensitive);
    void addMove(int32_t from, const Motion& motion, int32_t kind, int32_t dx, int32_t dz, const Place& runFrom = Place{});
    // Whether some cell within `cells` ahead of here along (dx, dz) is not steady floor,
    // so a jump that way may end somewhere a walk does not.
    bool unsteadyAhead(const Map& map, const Place& here, int32_t dx, int32_t dz, int32_t cells) const;

    MoveWorkers& workers;
    MovePlayback& playback; // the first worker's, for the moves played between the waves
    std::map<Place, Motion> jumps;
    std::map<Place, int32_t> nodeIndex;
};
