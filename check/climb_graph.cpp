#include "check/climb_graph.h"

#include "world/map.h"
#include "world/world.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <queue>
#include <set>
#include <utility>

namespace {
// The eight directions every move is tried in.
struct Direction {
    int32_t dx;
    int32_t dz;
};
constexpr Direction Directions[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
// A jump from standing covers a little over two cells and a running one a little over
// three: beyond these only floor as far as the eye goes, and the jump ends where a walk can.
constexpr int32_t StandingJumpCells = 3;
constexpr int32_t RunningJumpCells = 4;
// A run-up starts this many cells before the last floor cell, or where the floor ends
// behind it: enough to reach full speed.
constexpr int32_t RunUpCells = 3;
// What a move costs the route: a walk from floor to floor the player takes in its stride;
// every other move starts standing on the centre of its cell (or run-up), which gives
// the enemies time, so the route walks up to this many cells round to spare a stop.
constexpr int32_t StepCost = 1;
constexpr int32_t StopCost = 8;
// A magnet halves the pace: a step onto one costs two.
constexpr int32_t MagnetStepCost = 2;
// A player's keys count once a frame, so at 30 frames a second they go down and up as much
// as this many steps from where the check has them. A move that ends elsewhere when they
// do is taken only where nothing else leads on.
constexpr int32_t TimingSlackSteps = 3;
constexpr int32_t TimingSensitiveCost = 1000;
// The route is chosen again at most this many times as moves on it turn out sensitive.
constexpr int32_t MaxRouteRounds = 50;
}

ClimbGraph::ClimbGraph(MoveWorkers& all) : workers(all), playback(all.first()) {}

int32_t ClimbGraph::topLevel() const
{
    return playback.tower().levelCount() - 1;
}

int32_t ClimbGraph::nodeFor(const Place& place)
{
    const auto found = nodeIndex.find(place);
    if (found != nodeIndex.end())
        return found->second;
    const auto index = static_cast<int32_t>(nodes.size());
    ClimbNode node;
    node.place = place;
    nodes.push_back(node);
    nodeIndex.emplace(place, index);
    return index;
}

const Motion& ClimbGraph::boosterJump(const Place& booster)
{
    const auto found = jumps.find(booster);
    if (found != jumps.end())
        return found->second;
    Steering steering;
    steering.jump = true;
    const Motion motion =
        playback.play(centreOf(*playback.mapOf(booster.level), booster.column, booster.row), true, steering);
    return jumps.emplace(booster, motion).first->second;
}

// A booster's jump, and a walk that ends in a slide on ice or a ride on a conveyor, end
// where the player has no say: it lands there. Other walks and jumps it could have
// stopped short of or aimed elsewhere.
void ClimbGraph::addMove(int32_t from, const Motion& motion, int32_t kind, int32_t dx, int32_t dz, const Place& runFrom)
{
    const bool booster = kind == MoveBooster;
    Place rest;
    if (motion.end != MotionRest || !playback.placeOf(motion.position, rest))
        return;
    const int32_t to = nodeFor(rest); // may grow the node list
    if (to == from)
        return;
    // Leaving ice is up to the player; getting onto it, or onto a conveyor, commits it.
    const Place start = nodes[static_cast<size_t>(from)].place;
    bool carried = false;
    for (const Place& p : kind == MoveWalk ? motion.path : std::vector<Place>{}) {
        const Map* map = playback.mapOf(p.level);
        carried = carried || (!(p == start) && map != nullptr && !isSteady(tileOf(*map, p.column, p.row)));
    }
    ClimbNode& node = nodes[static_cast<size_t>(to)];
    // Carried off its level the player lands too, though only a route through there makes it
    // land there every time.
    const bool dropped = carried && rest.level != start.level;
    if ((booster || (carried && !dropped)) && !node.lands) {
        node.lands = true;
        if (!node.restarts)
            node.arrival = motion.position;
    } else if (dropped && !node.lands && !node.landsOnRoute) {
        node.landsOnRoute = true;
        if (!node.restarts)
            node.arrival = motion.position;
    }
    nodes[static_cast<size_t>(from)].moves.push_back(
        ClimbMove{to, booster, motion.path, dx, dz, kind != MoveWalk, motion.runUpSteps, runFrom});
}

bool ClimbGraph::unsteadyAhead(const Map& map, const Place& here, int32_t dx, int32_t dz, int32_t cells) const
{
    for (int32_t k = 1; k <= cells; ++k) {
        const int32_t c = here.column + k * dx, r = here.row + k * dz;
        // Diagonally the foot circle also crosses the cells beside the diagonal.
        if (!isSteady(tileOf(map, c, r)) || !isSteady(tileOf(map, c - dx, r)) || !isSteady(tileOf(map, c, r - dz)))
            return true;
    }
    return false;
}

// Running jumps toward an edge start from the node itself only when it is the last floor
// cell before it: the run-up starts a few cells back along the floor.
void ClimbGraph::planRunningJumps(const Place& here, int32_t dx, int32_t dz, MovePlayback& moves,
                                  std::vector<PlannedMove>& planned) const
{
    const Map& map = *moves.mapOf(here.level);
    if (!isSteady(tileOf(map, here.column + dx, here.row + dz)) &&
        unsteadyAhead(map, here, dx, dz, RunningJumpCells)) {
        bool landing = false; // some tile beyond the edge to land on
        for (int32_t k = 2; k <= RunningJumpCells; ++k)
            landing = landing || tileOf(map, here.column + k * dx, here.row + k * dz) > TileNone;
        if (!landing)
            return;
        Place start = here;
        for (int32_t k = 1; k <= RunUpCells; ++k) {
            const Place back{here.level, here.column - k * dx, here.row - k * dz};
            if (!isSteady(tileOf(map, back.column, back.row)))
                break;
            start = back;
        }
        std::vector<Motion> runs = moves.runningJumps(centreOf(map, start.column, start.row),
                                                      static_cast<float>(dx), static_cast<float>(dz), here);
        for (Motion& motion : runs)
            planned.push_back(PlannedMove{MoveJump, std::move(motion), dx, dz, start, Place{}});
    }
}

std::vector<ClimbGraph::PlannedMove> ClimbGraph::plan(const Place& here, MovePlayback& moves) const
{
    std::vector<PlannedMove> planned;
    const Map& map = *moves.mapOf(here.level);
    const int32_t tile = tileOf(map, here.column, here.row);
    const Vector3 centre = centreOf(map, here.column, here.row);
    if (isSteady(tile)) {
        for (const Direction& d : Directions) {
            const Place target{here.level, here.column + d.dx, here.row + d.dz};
            // From steady floor to steady floor a walk simply arrives.
            if (isSteady(tileOf(map, target.column, target.row))) {
                planned.push_back(PlannedMove{MoveStep, Motion{}, d.dx, d.dz, Place{}, target});
                continue;
            }
            Steering steering;
            steering.moveX = static_cast<float>(d.dx);
            steering.moveZ = static_cast<float>(d.dz);
            steering.hasTarget = true;
            steering.target = target;
            planned.push_back(PlannedMove{MoveWalk, moves.play(centre, true, steering), d.dx, d.dz, Place{}, Place{}});
        }
    }
    // Jumps, steering through the air: over gaps, and the only way off ice for a player
    // that has come to rest on it. On a booster every jump is the booster's.
    const bool booster = itemOf(map, here.column, here.row) == ItemJump;
    if (tile > TileNone && tile != TileMagnet && !booster) {
        for (const Direction& d : Directions) {
            if (isSteady(tile) && !unsteadyAhead(map, here, d.dx, d.dz, StandingJumpCells))
                continue;
            Steering steering;
            steering.moveX = static_cast<float>(d.dx);
            steering.moveZ = static_cast<float>(d.dz);
            steering.jump = true;
            steering.holdThroughAir = true;
            planned.push_back(PlannedMove{MoveJump, moves.play(centre, true, steering), d.dx, d.dz, Place{}, Place{}});
            if (isSteady(tile))
                planRunningJumps(here, d.dx, d.dz, moves, planned);
        }
    }
    if (booster)
        planned.push_back(PlannedMove{MoveBooster, jumps.at(here), 0, 0, Place{}, Place{}});
    return planned;
}

void ClimbGraph::takeIn(int32_t node, const std::vector<PlannedMove>& planned)
{
    const Place here = nodes[static_cast<size_t>(node)].place;
    for (const PlannedMove& move : planned) {
        if (move.kind == MoveStep) {
            const int32_t to = nodeFor(move.target); // may grow the node list
            nodes[static_cast<size_t>(node)].moves.push_back(
                ClimbMove{to, false, {here, move.target}, move.dx, move.dz, false, -1, Place{}});
        } else {
            addMove(node, move.motion, move.kind, move.dx, move.dz, move.runFrom);
        }
    }
}

void ClimbGraph::exploreFromStart()
{
    if (playback.tower().levelCount() == 0) {
        startFailure = "the tower has no levels: the player falls from the start until it dies";
        return;
    }
    const Motion start = playback.play(MoveStage::startPosition(), false, Steering{});
    Place rest;
    if (start.end == MotionDead || (start.end == MotionRest && !playback.placeOf(start.position, rest))) {
        startFailure = "nothing catches the player at the start: it falls out of the tower";
        return;
    }
    if (start.end != MotionRest) {
        startFailure = "the player never comes to rest after the start";
        return;
    }
    startNode = nodeFor(rest);
    nodes[static_cast<size_t>(startNode)].lands = true;
    nodes[static_cast<size_t>(startNode)].arrival = start.position;
    // Every booster's jump, played once before the workers read them.
    const World& tower = playback.tower();
    for (int32_t k = 0; k < tower.levelCount(); ++k) {
        const Map& map = *tower.level(k);
        for (int32_t row = 0; row < map.depth; ++row) {
            for (int32_t column = 0; column < map.width; ++column) {
                if (itemOf(map, column, row) == ItemJump)
                    boosterJump(Place{k, column, row});
            }
        }
    }
    // The workers play the moves from the places found so far, ahead of the graph, which
    // takes each place's moves in, in the order the places were found; the calling thread
    // takes them in and, while it waits, plays some itself.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Place> found{nodes[static_cast<size_t>(startNode)].place};
    std::vector<std::vector<PlannedMove>> plans(1);
    std::vector<char> planned(1, 0);
    size_t nextToPlan = 0;
    bool closed = false; // every place is taken in, or something failed: the workers stop
    std::exception_ptr failure;
    // With the lock held: plans the next place waiting, the lock let go meanwhile.
    const auto planNext = [&](std::unique_lock<std::mutex>& hold, MovePlayback& moves) {
        const size_t i = nextToPlan++;
        const Place place = found[i];
        hold.unlock();
        std::vector<PlannedMove> moved;
        std::exception_ptr failed;
        try {
            if (place.level != topLevel())
                moved = plan(place, moves);
        } catch (...) {
            failed = std::current_exception();
        }
        hold.lock();
        if (failed) {
            if (!failure)
                failure = failed;
            closed = true;
        }
        plans[i] = std::move(moved);
        planned[i] = 1;
        changed.notify_all();
    };
    const auto work = [&](MovePlayback& moves) {
        std::unique_lock<std::mutex> hold(lock);
        while (true) {
            changed.wait(hold, [&] { return closed || nextToPlan < found.size(); });
            if (closed)
                return;
            planNext(hold, moves);
        }
    };
    const auto takeInAll = [&] {
        std::unique_lock<std::mutex> hold(lock);
        for (size_t i = 0; i < found.size() && !failure; ++i) {
            while (planned[i] == 0) {
                if (nextToPlan < found.size())
                    planNext(hold, workers.first());
                else
                    changed.wait(hold);
            }
            if (failure)
                break;
            const std::vector<PlannedMove> moves = std::move(plans[i]);
            hold.unlock();
            const size_t known = nodes.size();
            try {
                takeInNode(i, moves);
            } catch (...) {
                hold.lock();
                failure = std::current_exception();
                break;
            }
            hold.lock();
            for (size_t n = known; n < nodes.size(); ++n) {
                found.push_back(nodes[n].place);
                plans.emplace_back();
                planned.push_back(0);
            }
            changed.notify_all();
        }
        closed = true;
        changed.notify_all();
    };
    workers.alongside(work, takeInAll);
    if (failure)
        std::rethrow_exception(failure);
    chooseRoutes();
}

// A place's moves join the graph, in the order the places were found.
void ClimbGraph::takeInNode(size_t i, const std::vector<PlannedMove>& planned)
{
    const auto node = static_cast<int32_t>(i);
    // A save point taken here brings the next life back here.
    const Place p = nodes[i].place;
    if (itemOf(*playback.mapOf(p.level), p.column, p.row) == ItemSavePoint) {
        nodes[i].restarts = true;
        nodes[i].arrival = centreOf(*playback.mapOf(p.level), p.column, p.row);
    }
    if (p.level != topLevel())
        takeIn(node, planned);
}

bool ClimbGraph::isStep(const ClimbMove& move) const
{
    const Place& last = move.path.back();
    return !move.jump && !move.booster && move.path.size() == 2 && nodes[static_cast<size_t>(move.to)].place == last &&
           isSteady(tileOf(*playback.mapOf(last.level), last.column, last.row));
}

int32_t ClimbGraph::moveCost(const ClimbMove& move, bool sensitive) const
{
    if (!isStep(move))
        return StopCost + static_cast<int32_t>(move.path.size()) + (sensitive ? TimingSensitiveCost : 0);
    const Place& last = move.path.back();
    return tileOf(*playback.mapOf(last.level), last.column, last.row) == TileMagnet ? MagnetStepCost : StepCost;
}

// Played again with the keys let go (or Space pressed, for a running jump) up to a few
// steps either side of the check's own step: a move that ends in the same place every time
// can be played at any frame rate. Steps and boosters' jumps need no keys timed.
bool ClimbGraph::sensitiveToTiming(int32_t from, const ClimbMove& move)
{
    if (move.booster || isStep(move))
        return false;
    const Place here = nodes[static_cast<size_t>(from)].place;
    const Place& there = nodes[static_cast<size_t>(move.to)].place;
    const Map& map = *playback.mapOf(here.level);
    const auto endsThere = [&](const Motion& motion) {
        Place rest;
        return motion.end == MotionRest && playback.placeOf(motion.position, rest) && rest == there;
    };
    if (move.runUpSteps >= 0) {
        const Vector3 start = centreOf(map, move.runFrom.column, move.runFrom.row);
        for (int32_t shift = -TimingSlackSteps; shift <= TimingSlackSteps; ++shift) {
            if (shift != 0 && move.runUpSteps + shift >= 0 &&
                !endsThere(playback.runningJump(start, static_cast<float>(move.dx), static_cast<float>(move.dz),
                                                move.runUpSteps + shift)))
                return true;
        }
        return false;
    }
    Steering steering;
    steering.moveX = static_cast<float>(move.dx);
    steering.moveZ = static_cast<float>(move.dz);
    steering.jump = move.jump;
    steering.holdThroughAir = move.jump;
    steering.hasTarget = !move.jump;
    steering.target = Place{here.level, here.column + move.dx, here.row + move.dz};
    const Vector3 centre = centreOf(map, here.column, here.row);
    const int32_t released = playback.play(centre, true, steering).releasedAt;
    if (released < 0)
        return false;
    for (int32_t shift = -TimingSlackSteps; shift <= TimingSlackSteps; ++shift) {
        steering.releaseStep = released + shift;
        if (shift != 0 && steering.releaseStep >= 0 && !endsThere(playback.play(centre, true, steering)))
            return true;
    }
    return false;
}

// The cheapest way to every place, by Dijkstra's rule; of equal ways, the one through the
// place found first. Then the moves of the route to the top are played with their keys a
// little early and late, and the way is chosen again round any that ends elsewhere.
void ClimbGraph::chooseRoutes()
{
    std::set<std::pair<int32_t, int32_t>> weighed;   // node and move already played so
    std::set<std::pair<int32_t, int32_t>> sensitive; // and of those, the sensitive ones
    for (int32_t round = 0; round < MaxRouteRounds; ++round) {
        cheapestWays(sensitive);
        bool changed = false;
        for (int32_t n = goalNode; n >= 0 && nodes[static_cast<size_t>(n)].parent >= 0;
             n = nodes[static_cast<size_t>(n)].parent) {
            const ClimbNode& node = nodes[static_cast<size_t>(n)];
            const std::pair<int32_t, int32_t> key{node.parent, node.parentMove};
            if (!weighed.insert(key).second)
                continue;
            const ClimbMove& move =
                nodes[static_cast<size_t>(node.parent)].moves[static_cast<size_t>(node.parentMove)];
            if (sensitiveToTiming(node.parent, move)) {
                sensitive.insert(key);
                changed = true;
            }
        }
        if (!changed)
            return;
    }
}

void ClimbGraph::cheapestWays(const std::set<std::pair<int32_t, int32_t>>& sensitive)
{
    constexpr int64_t Unreached = -1;
    for (ClimbNode& node : nodes) {
        node.parent = -1;
        node.parentMove = -1;
    }
    goalNode = -1;
    std::vector<int64_t> cost(nodes.size(), Unreached);
    using Open = std::pair<int64_t, int32_t>; // cost so far, node
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    cost[static_cast<size_t>(startNode)] = 0;
    open.push({0, startNode});
    while (!open.empty()) {
        const auto [sofar, node] = open.top();
        open.pop();
        if (sofar != cost[static_cast<size_t>(node)])
            continue; // a cheaper way here was taken already
        const std::vector<ClimbMove>& moves = nodes[static_cast<size_t>(node)].moves;
        for (size_t m = 0; m < moves.size(); ++m) {
            const int32_t to = moves[m].to;
            const auto index = static_cast<int32_t>(m);
            const int64_t next = sofar + moveCost(moves[m], sensitive.count({node, index}) != 0);
            int64_t& best = cost[static_cast<size_t>(to)];
            if (to == startNode || (best != Unreached && best <= next))
                continue;
            best = next;
            nodes[static_cast<size_t>(to)].parent = node;
            nodes[static_cast<size_t>(to)].parentMove = index;
            open.push({next, to});
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int64_t reached = cost[i];
        if (nodes[i].place.level == topLevel() && reached != Unreached &&
            (goalNode < 0 || reached < cost[static_cast<size_t>(goalNode)]))
            goalNode = static_cast<int32_t>(i);
    }
}

std::set<Place> ClimbGraph::routeCells() const
{
    std::set<Place> cells;
    for (int32_t n = goalNode; n >= 0; n = nodes[static_cast<size_t>(n)].parent) {
        const ClimbNode& node = nodes[static_cast<size_t>(n)];
        cells.insert(node.place);
        if (node.parent >= 0) {
            const ClimbMove& move =
                nodes[static_cast<size_t>(node.parent)].moves[static_cast<size_t>(node.parentMove)];
            cells.insert(move.path.begin(), move.path.end());
        }
    }
    return cells;
}
