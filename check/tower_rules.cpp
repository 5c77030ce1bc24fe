#include "check/tower_rules.h"

#include "check/climb_graph.h"
#include "characters/enemy.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The enemies of a level chase the player from the moment it is within the level's band:
// on a booster's landing level they set off while it still rises through their floor and
// comes back down onto it, and below a slide or ride off a level while it falls to them.
// How long before it lands, from the game's gravity and jump speed.
float boosterHeadStart()
{
    const float height = static_cast<float>(FloorHeight);
    const float speedThroughFloor = std::sqrt(BoostJumpSpeed * BoostJumpSpeed - 2.0f * Gravity * height);
    return 2.0f * speedThroughFloor / Gravity;
}

float dropHeadStart()
{
    return std::sqrt(2.0f * static_cast<float>(FloorHeight) / Gravity);
}

// Where the player comes down with no say, and how long the level's enemies have been
// chasing it by then. At the start and at a restart they wait until it stands.
struct Arrival {
    bool landing = false; // lands here (otherwise only restarts)
    float headStart = 0.0f;
};

std::string levelText(int32_t level)
{
    return "level " + std::to_string(level);
}

std::string placeText(const Place& p)
{
    return cellText(p.column, p.row);
}

// Whatever went wrong reading the tower's files, in the loaders' own words.
void reportLoadProblems(const World& world, TowerCheck& check)
{
    if (!world.levelCountProblem.empty())
        check.add(CheckFile, true, -1, -1, -1, world.worldFileName + ": " + world.levelCountProblem);
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        const Map& map = *world.level(k);
        if (map.loadProblem == LoadProblemNone)
            continue;
        check.add(CheckFile, true, k, -1, -1,
                  map.fileName + ": " + map.loadProblemText + (map.cells.empty() ? "; level left empty" : ""));
    }
}

void checkBoosters(MovePlayback& playback, ClimbGraph& graph, TowerCheck& check)
{
    const World& world = playback.tower();
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        const Map& map = *world.level(k);
        for (int32_t row = 0; row < map.depth; ++row) {
            for (int32_t column = 0; column < map.width; ++column) {
                if (itemOf(map, column, row) != ItemJump)
                    continue;
                const Place booster{k, column, row};
                const int32_t tile = tileOf(map, column, row);
                const Motion& jump = graph.boosterJump(booster);
                std::string text;
                Place landing;
                const bool landedSomewhere = jump.landed && playback.placeOf(jump.landing, landing);
                if (!jump.landed && jump.end == MotionRest) {
                    text = tile == TileMagnet ? "booster on a magnet: no jump can be made from it"
                                              : "booster whose jump does not leave the floor";
                } else if (!landedSomewhere) {
                    text = "booster jump lands nowhere: the player falls out of the tower";
                } else if (k == graph.topLevel()) {
                    text = "booster jump lands nowhere: there is no level above, the player falls back to level " +
                           std::to_string(landing.level) + " at " + placeText(landing);
                } else if (landing.level <= k) {
                    const Map& above = *world.level(k + 1);
                    int32_t c = 0, r = 0;
                    const Vector3 centre = centreOf(map, column, row);
                    above.cellOf(centre.x, centre.z, c, r);
                    text = "booster jump lands in a hole " +
                           (above.cells.empty() ? "(level " + std::to_string(k + 1) + " has no floor)"
                                                : "at " + cellText(c, r) + " of level " + std::to_string(k + 1)) +
                           " and falls back to level " + std::to_string(landing.level) + " at " + placeText(landing);
                } else {
                    const Map& above = *world.level(landing.level);
                    int32_t c = 0, r = 0;
                    above.cellOf(jump.landing.x, jump.landing.z, c, r);
                    const int32_t under = tileOf(above, c, r);
                    if (under <= TileNone)
                        text = "booster jump lands at the edge of a hole at " + cellText(c, r) + " of level " +
                               std::to_string(landing.level);
                    else if (!isSteady(under))
                        text = "booster jump lands on " + tileName(under) + " at " + cellText(c, r) + " of level " +
                               std::to_string(landing.level);
                }
                if (!text.empty())
                    check.add(CheckBooster, true, k, column, row, text);
            }
        }
    }
}

// Every save tile shows the restart message, and only a save point item sets the restart
// place, so every save tile must carry one of its own.
void checkSaveTiles(const World& world, TowerCheck& check)
{
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        const Map& map = *world.level(k);
        for (int32_t row = 0; row < map.depth; ++row) {
            for (int32_t column = 0; column < map.width; ++column) {
                if (tileOf(map, column, row) == TileSave && itemOf(map, column, row) != ItemSavePoint)
                    check.add(CheckSaveTile, true, k, column, row,
                              "save tile with no save point of its own: its message promises a restart here, but "
                              "the game restarts the player at the last save point taken");
            }
        }
    }
}

// Floor the player can get to from the start must lead to a booster up, or be the top.
void checkFloorLeadsUp(MovePlayback& playback, const ClimbGraph& graph, TowerCheck& check)
{
    const std::vector<ClimbNode>& nodes = graph.nodes;
    std::vector<bool> leadsUp(nodes.size(), false);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].place.level == graph.topLevel())
            leadsUp[i] = true;
        for (const ClimbMove& move : nodes[i].moves) {
            if (move.booster && nodes[static_cast<size_t>(move.to)].place.level > nodes[i].place.level)
                leadsUp[i] = true;
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (leadsUp[i])
                continue;
            for (const ClimbMove& move : nodes[i].moves) {
                if (leadsUp[static_cast<size_t>(move.to)]) {
                    leadsUp[i] = true;
                    changed = true;
                    break;
                }
            }
        }
    }
    std::vector<size_t> stuck;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!leadsUp[i])
            stuck.push_back(i);
    }
    std::sort(stuck.begin(), stuck.end(), [&nodes](size_t a, size_t b) { return nodes[a].place < nodes[b].place; });
    for (const size_t i : stuck) {
        const Place& p = nodes[i].place;
        const int32_t tile = tileOf(*playback.mapOf(p.level), p.column, p.row);
        check.add(CheckNoWayUp, true, p.level, p.column, p.row,
                  isSteady(tile) ? "no booster can be reached from this floor"
                                 : "the player comes to rest on " + tileName(tile) +
                                       " here and cannot steer off it: no booster can be reached");
    }
}

// An enemy stands where its level's load puts it: on its marker, or, spawned already,
// where it is now.
std::vector<Vector3> enemiesOf(const Map& map)
{
    std::vector<Vector3> spawns;
    for (int32_t column = 0; column < map.width; ++column) {
        for (int32_t row = 0; row < map.depth; ++row) {
            if (itemOf(map, column, row) == ItemEnemy)
                spawns.push_back(centreOf(map, column, row));
        }
    }
    for (const auto& enemy : map.enemies)
        spawns.push_back(enemy->position);
    return spawns;
}

// A player who lands or restarts needs time to look round before an enemy reaches it; an
// enemy that only guards the route can be dodged, and is said for information, with how
// soon it reaches each landing and restart point it does reach.
void checkEnemy(MovePlayback& playback, const std::vector<ClimbNode>& nodes, const std::vector<Arrival>& arrivals,
                const std::set<Place>& route, bool routeFound, int32_t k, const Vector3& spawn, float lookSeconds,
                TowerCheck& check)
{
    const Map& map = *playback.mapOf(k);
    int32_t column = 0, row = 0;
    map.cellOf(spawn.x, spawn.z, column, row);
    if (tileOf(map, column, row) <= TileNone) {
        // Played out as the player would fall from there; an enemy falls the same way.
        const Motion fall = playback.play(spawn, false, Steering{});
        Place rest;
        const bool caught = fall.end == MotionRest && playback.placeOf(fall.position, rest);
        check.add(CheckEnemy, true, k, column, row,
                  "enemy over a hole: it falls " +
                      (caught ? "to level " + std::to_string(rest.level) + " at " + placeText(rest)
                              : std::string("out of the tower")) +
                      " as soon as play starts");
        return;
    }
    const float span = std::max(lookSeconds, GuardTimeSpan);
    // Farther from a landing than an enemy ridden at a conveyor's speed gets in that time, it
    // cannot catch the player there.
    const float reachable = span * ConveyorSpeed + CatchDistance;
    std::vector<GuardTime> laterTimes; // said for information: at or after the look time
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ClimbNode& node = nodes[i];
        const Arrival& arrival = arrivals[i];
        if (node.place.level != k || !(arrival.landing || node.restarts))
            continue;
        const Vector3 apart{node.arrival.x - spawn.x, 0.0f, node.arrival.z - spawn.z};
        if (length(apart) > reachable)
            continue;
        const float caughtAfter = playback.catchTime(spawn, node.arrival, span + arrival.headStart);
        if (caughtAfter < 0.0f)
            continue;
        // Caught in the air over the landing means caught as it comes down.
        const float seconds = std::max(0.0f, caughtAfter - arrival.headStart);
        const std::string at = placeText(node.place);
        const GuardTime time{k, column, row, node.place.column, node.place.row, !arrival.landing, seconds,
                             route.count(node.place) != 0};
        check.guardTimes.push_back(time);
        if (seconds < lookSeconds) {
            check.add(CheckEnemy, true, k, column, row,
                      "enemy catches the player " + secondsText(seconds) + " after it " +
                          (arrival.landing ? "lands at " + at + ", under the " + secondsText(lookSeconds) +
                                                 " every landing gives to look round"
                                           : "restarts at " + at + ", under the " + secondsText(lookSeconds) +
                                                 " every restart point gives to look round"));
        } else {
            laterTimes.push_back(time);
        }
    }

    std::set<int32_t> carriedTo;
    const std::set<Place> reach = playback.enemyReach(spawn, carriedTo);
    int32_t cells = 0;
    int32_t minColumn = column, maxColumn = column, minRow = row, maxRow = row;
    std::string onRoute;
    for (const Place& p : reach) {
        if (p.level != k)
            continue;
        ++cells;
        minColumn = std::min(minColumn, p.column);
        maxColumn = std::max(maxColumn, p.column);
        minRow = std::min(minRow, p.row);
        maxRow = std::max(maxRow, p.row);
        if (route.count(p) != 0)
            onRoute += " " + placeText(p);
    }
    std::string text = "enemy reaches " + std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
                       " from " + cellText(minColumn, minRow) + " to " + cellText(maxColumn, maxRow);
    for (const int32_t level : carriedTo)
        text += ", can be carried off to level " + std::to_string(level);
    if (!routeFound)
        text += "; there is no route to guard";
    else if (onRoute.empty())
        text += "; it does not reach the route";
    else {
        text += "; it guards the route at" + onRoute;
        check.routeGuards.push_back(LevelCell{k, column, row});
    }
    if (!laterTimes.empty())
        text += "; it " + catchTimesText(laterTimes);
    check.add(CheckEnemy, false, k, column, row, text);
}

// Where the player lands with no say: from the start, a booster, a slide or a ride on its own
// level, and a slide or ride off another level when the route goes that way.
std::vector<Arrival> arrivalsOf(const ClimbGraph& graph, const std::set<Place>& route)
{
    const std::vector<ClimbNode>& nodes = graph.nodes;
    std::vector<Arrival> arrivals(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        arrivals[i].landing = nodes[i].lands || (nodes[i].landsOnRoute && route.count(nodes[i].place) != 0);
    for (const ClimbNode& node : nodes) {
        for (const ClimbMove& move : node.moves) {
            Arrival& arrival = arrivals[static_cast<size_t>(move.to)];
            const int32_t toLevel = nodes[static_cast<size_t>(move.to)].place.level;
            if (!arrival.landing)
                continue;
            if (move.booster)
                arrival.headStart = std::max(arrival.headStart, boosterHeadStart());
            else if (toLevel < node.place.level)
                arrival.headStart = std::max(arrival.headStart, dropHeadStart());
        }
    }
    return arrivals;
}

// The enemies are played on all the workers at once, each into a report of its own, and
// reported in the order of the levels.
void checkEnemies(MoveWorkers& workers, const ClimbGraph& graph, float lookSeconds, TowerCheck& check)
{
    const std::set<Place> route = graph.routeCells();
    const std::vector<Arrival> arrivals = arrivalsOf(graph, route);
    const World& world = workers.first().tower();
    struct EnemyAt {
        int32_t level;
        Vector3 spawn;
    };
    std::vector<EnemyAt> enemies;
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        for (const Vector3& spawn : enemiesOf(*world.level(k)))
            enemies.push_back(EnemyAt{k, spawn});
    }
    std::vector<TowerCheck> reports(enemies.size());
    workers.forEach(enemies.size(), [&](size_t i, MovePlayback& playback) {
        checkEnemy(playback, graph.nodes, arrivals, route, graph.goalNode >= 0, enemies[i].level, enemies[i].spawn,
                   lookSeconds, reports[i]);
    });
    for (TowerCheck& report : reports) {
        for (CheckFinding& finding : report.findings)
            check.findings.push_back(std::move(finding));
        check.guardTimes.insert(check.guardTimes.end(), report.guardTimes.begin(), report.guardTimes.end());
        check.routeGuards.insert(check.routeGuards.end(), report.routeGuards.begin(), report.routeGuards.end());
    }
}

// The levels under the start catch a player who falls, and their boosters lead back up; a
// level down there with floor the player can never get to (nothing falls or leads to it) is
// built for nothing. Empty levels under the start are the tower's base and are left alone.
void checkLevelsBelowStart(const World& world, const ClimbGraph& graph, TowerCheck& check)
{
    if (graph.startNode < 0)
        return;
    const int32_t startLevel = graph.nodes[static_cast<size_t>(graph.startNode)].place.level;
    std::vector<bool> reached(static_cast<size_t>(startLevel), false);
    for (const ClimbNode& node : graph.nodes) {
        if (node.place.level < startLevel)
            reached[static_cast<size_t>(node.place.level)] = true;
    }
    for (int32_t k = 0; k < startLevel; ++k) {
        const Map& map = *world.level(k);
        bool floor = false;
        for (int32_t row = 0; row < map.depth && !floor; ++row) {
            for (int32_t column = 0; column < map.width && !floor; ++column)
                floor = tileOf(map, column, row) > TileNone;
        }
        if (floor && !reached[static_cast<size_t>(k)])
            check.add(CheckLevel, true, k, -1, -1,
                      "nothing leads to this level: it lies below the start on level " + std::to_string(startLevel) +
                          ", and no fall or move from the start reaches any of its floor");
    }
}

void reportClimb(const ClimbGraph& graph, TowerCheck& check)
{
    const std::vector<ClimbNode>& nodes = graph.nodes;
    const int32_t top = graph.topLevel();
    if (!graph.startFailure.empty()) {
        check.add(CheckClimb, true, -1, -1, -1, graph.startFailure);
        return;
    }
    if (graph.goalNode < 0) {
        // The highest floor reached, first found.
        size_t highest = static_cast<size_t>(graph.startNode);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].place.level > nodes[highest].place.level)
                highest = i;
        }
        const Place& p = nodes[highest].place;
        check.add(CheckClimb, true, p.level, p.column, p.row,
                  "the top level " + std::to_string(top) +
                      " cannot be reached from the start: the climb gets stuck on " + levelText(p.level) +
                      " (highest floor reached here)");
        return;
    }
    const Place& landing = nodes[static_cast<size_t>(graph.startNode)].place;
    if (landing.level == top) {
        check.add(CheckClimb, true, landing.level, landing.column, landing.row,
                  "nothing above the start: the player lands on the top level " + std::to_string(top) + " at " +
                      placeText(landing) + ", so there is no climb; a tower needs levels above level " +
                      std::to_string(landing.level));
        return;
    }
    std::vector<int32_t> chain;
    for (int32_t n = graph.goalNode; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
        chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    const Place& start = nodes[static_cast<size_t>(chain.front())].place;
    std::string text = "the top level " + std::to_string(top) + " can be reached from the start: lands on " +
                       levelText(start.level) + " at " + placeText(start);
    for (size_t i = 1; i < chain.size(); ++i) {
        const ClimbNode& node = nodes[static_cast<size_t>(chain[i])];
        const ClimbNode& before = nodes[static_cast<size_t>(node.parent)];
        const ClimbMove& move = before.moves[static_cast<size_t>(node.parentMove)];
        RouteMove step;
        step.level = before.place.level;
        step.column = before.place.column;
        step.row = before.place.row;
        step.dx = move.dx;
        step.dz = move.dz;
        step.jump = move.jump;
        step.booster = move.booster;
        step.toLevel = node.place.level;
        step.toColumn = node.place.column;
        step.toRow = node.place.row;
        step.runUpSteps = move.runUpSteps;
        step.runColumn = move.runFrom.column;
        step.runRow = move.runFrom.row;
        for (const Place& cell : move.path)
            step.path.push_back(LevelCell{cell.level, cell.column, cell.row});
        check.route.push_back(step);
        if (move.booster)
            text += "; booster at " + placeText(before.place) + " up to " + levelText(node.place.level) + " at " +
                    placeText(node.place);
        else if (node.place.level != before.place.level)
            text += "; falls from " + placeText(before.place) + " to " + levelText(node.place.level) + " at " +
                    placeText(node.place);
    }
    const Place& goal = nodes[static_cast<size_t>(graph.goalNode)].place;
    check.add(CheckClimb, false, goal.level, goal.column, goal.row, text);
}
}

TowerCheck checkWorld(const World& world, unsigned workerCount, float lookSeconds)
{
    TowerCheck check;
    reportLoadProblems(world, check);
    MoveWorkers workers(world, workerCount);
    MovePlayback& playback = workers.first();
    ClimbGraph graph(workers);
    checkBoosters(playback, graph, check);
    checkSaveTiles(world, check);
    graph.exploreFromStart();
    checkFloorLeadsUp(playback, graph, check);
    checkLevelsBelowStart(world, graph, check);
    checkEnemies(workers, graph, lookSeconds, check);
    reportClimb(graph, check);
    return check;
}
