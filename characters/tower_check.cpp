#include "characters/tower_check.h"

#include "app/game.h"
#include "characters/enemy.h"
#include "characters/player.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

// The check asks the game itself: the tower is loaded by World and Map, and every move
// the player or an enemy can make is played out with the characters' own physics step,
// so the check cannot disagree with the game about a slide, a ride or a jump.
//
// The player is modelled at rest at the centre of a cell: on steady floor it can stand
// anywhere, so it can also stand there. From each such place it walks one cell in each
// of eight directions (holding the key until it is in that cell, or off the floor) and
// lets go, jumps in each of the eight directions holding the key until it lands, or
// jumps on a booster; where it comes to rest next is the next place. A fall off an edge
// is a move like any other: the levels below catch it or the player dies. Routes that
// need a key let go or turned in mid-move are not tried.

namespace {
// Steps per second of the simulated frames: the game's usual frame rate.
constexpr float CheckStep = 1.0f / 60.0f;
// A walk holds its key at most this long.
constexpr float WalkHoldSeconds = 2.0f;
// Whoever has not come to rest this long after letting go never does (a conveyor loop).
constexpr float SettleSeconds = 20.0f;
// Slower than this on the ground counts as at rest.
constexpr float RestSpeed = 1.0f;
// An enemy's reach: from every place it gets to, it chases a player this many cells
// away in each of the eight directions, for this long.
constexpr int32_t ChaseCells = 3;
constexpr float ChaseSeconds = 1.0f;
const char* const WorldFileName = "world.txt";
// How the game names its content folder in every path it reads.
const std::string GameFolderPrefix = "data/";

// The eight cells around one, in the order every move is tried.
struct NeighbourStep {
    int32_t dx;
    int32_t dz;
};
constexpr NeighbourStep NeighbourSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

struct Place {
    int32_t level = 0;
    int32_t column = 0;
    int32_t row = 0;
};

bool operator<(const Place& a, const Place& b)
{
    return std::tie(a.level, a.row, a.column) < std::tie(b.level, b.row, b.column);
}

bool operator==(const Place& a, const Place& b)
{
    return a.level == b.level && a.column == b.column && a.row == b.row;
}

std::string cellText(int32_t column, int32_t row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

std::string cellText(const Place& p)
{
    return cellText(p.column, p.row);
}

bool isConveyor(int32_t tile)
{
    return tile >= TileUp && tile <= TileRight;
}

// Floor on which a character steers and can stop: everything but holes, ice and conveyors.
bool isSteady(int32_t tile)
{
    return tile > TileNone && tile != TileIce && !isConveyor(tile);
}

int32_t tileOf(const Map& map, int32_t column, int32_t row)
{
    return map.contains(column, row, LayerTiles) ? map.getCell(column, row, LayerTiles) : TileNone;
}

int32_t itemOf(const Map& map, int32_t column, int32_t row)
{
    return map.contains(column, row, LayerItems) ? map.getCell(column, row, LayerItems) : ItemNone;
}

// The centre of a cell on its level's floor, as enemy spawning places it.
Vector3 centreOf(const Map& map, int32_t column, int32_t row)
{
    return Vector3{static_cast<float>((column - map.width * 0.5) * map.cellWidth),
                   static_cast<float>(FloorHeight * map.levelIndex),
                   static_cast<float>((row - map.depth * 0.5) * map.cellDepth)};
}

float horizontalSpeed(const Guy& guy)
{
    return length(Vector3{guy.velocity.x, 0.0f, guy.velocity.z});
}

std::string tileName(int32_t tile)
{
    if (tile == TileIce)
        return "ice";
    if (isConveyor(tile))
        return "a conveyor";
    return "floor";
}

void add(TowerCheck& check, CheckKind kind, bool problem, int32_t level, int32_t column, int32_t row,
         std::string text)
{
    check.findings.push_back(CheckFinding{kind, problem, level, column, row, std::move(text)});
}

// How one played-out move ended.
enum MotionEnd : int32_t {
    MotionRest,   // at rest on a floor
    MotionDead,   // fell below the tower
    MotionAdrift, // still moving when the time ran out
};

struct Motion {
    MotionEnd end = MotionAdrift;
    Vector3 position;           // where it ended
    bool landed = false;        // came down onto a floor after being in the air
    Vector3 landing;            // where it first did
    std::vector<Place> path;    // the cells it crossed on the ground, in order
};

// What a played-out move starts with.
struct Steering {
    float moveX = 0.0f;
    float moveZ = 0.0f;
    bool jump = false;
    bool hasTarget = false; // hold the keys until the centre is over this cell's floor
    Place target;
    bool holdThroughAir = false; // a jump: hold the keys until it comes down again
};

class TowerCheckRun {
public:
    TowerCheckRun(Game& sim, TowerCheck& report) : game(sim), check(report), world(*sim.world) {}

    void checkBoosters();
    void checkSavePlaces();
    void exploreFromStart();
    void checkFloorLeadsUp();
    void checkEnemies();
    void reportClimb();

private:
    struct Move {
        int32_t to = -1;
        bool booster = false;
        std::vector<Place> path;
        NeighbourStep step{0, 0}; // the keys held
        bool jump = false;
    };
    struct Node {
        Place place;
        std::vector<Move> moves;
        int32_t parent = -1;     // the node the first route here came from
        int32_t parentMove = -1; // and its move
    };

    int32_t topLevel() const { return world.levelCount() - 1; }
    const Map* mapOf(int32_t level) const { return world.level(level); }
    bool placeOf(const Vector3& position, Place& place) const;
    bool onConveyor(const Vector3& position) const;
    void step(Guy& guy, float moveX, float moveZ, bool jump);
    Motion play(const Vector3& from, bool standing, const Steering& steering);
    const Motion& boosterJump(const Place& booster);
    int32_t nodeFor(const Place& place);
    void explore(int32_t node);
    void addMove(int32_t from, const Motion& motion, bool booster, NeighbourStep step, bool jump);
    std::set<Place> routeCells() const;
    std::set<Place> enemyReach(Enemy& enemy, std::set<int32_t>& carriedTo);

    Game& game;
    TowerCheck& check;
    World& world;
    std::map<Place, Motion> jumps;
    std::vector<Node> nodes;
    std::map<Place, int32_t> nodeIndex;
    int32_t startNode = -1;
    std::string startFailure;
    int32_t goalNode = -1;
};

// The cell under a resting character: the cell under its centre, or, when the centre
// overhangs a hole, the floor cell nearest to it.
bool TowerCheckRun::placeOf(const Vector3& position, Place& place) const
{
    place.level = levelIndexOf(position.y);
    const Map* map = mapOf(place.level);
    if (map == nullptr)
        return false;
    map->cellOf(position.x, position.z, place.column, place.row);
    if (tileOf(*map, place.column, place.row) > TileNone)
        return true;
    bool found = false;
    float nearest = 0.0f;
    const Place centre = place;
    for (int32_t dz = -1; dz <= 1; ++dz) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t c = centre.column + dx, r = centre.row + dz;
            if (tileOf(*map, c, r) <= TileNone)
                continue;
            const Vector3 middle = centreOf(*map, c, r);
            const float distance = length(Vector3{middle.x - position.x, 0.0f, middle.z - position.z});
            if (!found || distance < nearest) {
                found = true;
                nearest = distance;
                place = Place{centre.level, c, r};
            }
        }
    }
    return found;
}

// A conveyor under the feet moves whoever stands still on it in the next frame.
bool TowerCheckRun::onConveyor(const Vector3& position) const
{
    const Map* map = mapOf(levelIndexOf(position.y));
    return map != nullptr && isConveyor(map->tileAt(position.x, position.z, FootRadius));
}

// One frame of the game's physics step for a character, with the given steering.
void TowerCheckRun::step(Guy& guy, float moveX, float moveZ, bool jump)
{
    FrameContext ctx;
    ctx.dt = CheckStep;
    ctx.game = &game;
    ctx.state = StatePlaying;
    guy.moveX = moveX;
    guy.moveZ = moveZ;
    guy.jumpRequested = jump;
    guy.Guy::update(&ctx);
}

Motion TowerCheckRun::play(const Vector3& from, bool standing, const Steering& steering)
{
    Player& player = *game.player;
    player.position = from;
    player.velocity = Vector3{};
    player.onGround = standing;
    player.jumpCount = 0;

    Motion motion;
    bool holding = steering.moveX != 0.0f || steering.moveZ != 0.0f;
    const auto holdSteps = static_cast<int32_t>(WalkHoldSeconds / CheckStep);
    const auto allSteps = holdSteps + static_cast<int32_t>(SettleSeconds / CheckStep);
    for (int32_t i = 0; i < allSteps; ++i) {
        if (holding && steering.holdThroughAir) {
            holding = !motion.landed && i < holdSteps;
        } else if (holding) {
            bool arrived = !player.onGround || i >= holdSteps;
            if (!arrived && steering.hasTarget && levelIndexOf(player.position.y) == steering.target.level) {
                Place here;
                const Map* map = mapOf(steering.target.level);
                map->cellOf(player.position.x, player.position.z, here.column, here.row);
                here.level = steering.target.level;
                arrived = here == steering.target && tileOf(*map, here.column, here.row) > TileNone;
            }
            holding = !arrived;
        }
        const bool wasOnGround = player.onGround;
        step(player, holding ? steering.moveX : 0.0f, holding ? steering.moveZ : 0.0f, steering.jump && i == 0);
        if (!wasOnGround && player.onGround && !motion.landed) {
            motion.landed = true;
            motion.landing = player.position;
        }
        if (player.onGround) {
            Place here;
            if (placeOf(player.position, here) && (motion.path.empty() || !(motion.path.back() == here)))
                motion.path.push_back(here);
        }
        // Below level 0 nothing can catch a fall any more: the rest of it down to the
        // game's fall limit only costs time.
        if (player.position.y < FallLimit || (!player.onGround && levelIndexOf(player.position.y) < 0)) {
            motion.end = MotionDead;
            motion.position = player.position;
            return motion;
        }
        if (!holding && player.onGround && horizontalSpeed(player) < RestSpeed && !onConveyor(player.position)) {
            motion.end = MotionRest;
            motion.position = player.position;
            return motion;
        }
    }
    motion.position = player.position;
    return motion;
}

// The jump from a booster, standing still on its centre, played out once and kept.
const Motion& TowerCheckRun::boosterJump(const Place& booster)
{
    const auto found = jumps.find(booster);
    if (found != jumps.end())
        return found->second;
    Steering steering;
    steering.jump = true;
    const Motion motion = play(centreOf(*mapOf(booster.level), booster.column, booster.row), true, steering);
    return jumps.emplace(booster, motion).first->second;
}

void TowerCheckRun::checkBoosters()
{
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        const Map& map = *mapOf(k);
        for (int32_t row = 0; row < map.depth; ++row) {
            for (int32_t column = 0; column < map.width; ++column) {
                if (itemOf(map, column, row) != ItemJump)
                    continue;
                const Place booster{k, column, row};
                const int32_t tile = tileOf(map, column, row);
                const Motion& jump = boosterJump(booster);
                std::string text;
                Place landing;
                const bool landedSomewhere = jump.landed && placeOf(jump.landing, landing);
                if (!jump.landed && jump.end == MotionRest) {
                    text = tile == TileMagnet ? "booster on a magnet: no jump can be made from it"
                                              : "booster whose jump does not leave the floor";
                } else if (!landedSomewhere) {
                    text = "booster jump lands nowhere: the player falls out of the tower";
                } else if (k == topLevel()) {
                    text = "booster jump lands nowhere: there is no level above, the player falls back to level " +
                           std::to_string(landing.level) + " at " + cellText(landing);
                } else if (landing.level <= k) {
                    const Map& above = *mapOf(k + 1);
                    int32_t c = 0, r = 0;
                    const Vector3 centre = centreOf(map, column, row);
                    above.cellOf(centre.x, centre.z, c, r);
                    text = "booster jump lands in a hole " +
                           (above.cells.empty() ? "(level " + std::to_string(k + 1) + " has no floor)"
                                                : "at " + cellText(c, r) + " of level " + std::to_string(k + 1)) +
                           " and falls back to level " + std::to_string(landing.level) + " at " + cellText(landing);
                } else {
                    const Map& above = *mapOf(landing.level);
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
                    add(check, CheckBooster, true, k, column, row, text);
            }
        }
    }
}

// A save place is a group of save tiles joined at their edges. Its message promises a
// restart there, which only a save point item gives, so every save place must hold one
// on one of its own tiles.
void TowerCheckRun::checkSavePlaces()
{
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        const Map& map = *mapOf(k);
        std::set<std::pair<int32_t, int32_t>> seen;
        for (int32_t row = 0; row < map.depth; ++row) {
            for (int32_t column = 0; column < map.width; ++column) {
                if (tileOf(map, column, row) != TileSave || !seen.insert({column, row}).second)
                    continue;
                int32_t tiles = 0;
                bool hasSavePoint = false;
                std::deque<std::pair<int32_t, int32_t>> open{{column, row}};
                while (!open.empty()) {
                    const auto [c, r] = open.front();
                    open.pop_front();
                    ++tiles;
                    hasSavePoint = hasSavePoint || itemOf(map, c, r) == ItemSavePoint;
                    const std::pair<int32_t, int32_t> next[] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
                    for (const auto& n : next) {
                        if (tileOf(map, n.first, n.second) == TileSave && seen.insert(n).second)
                            open.push_back(n);
                    }
                }
                if (!hasSavePoint) {
                    add(check, CheckSaveTile, true, k, column, row,
                        "save tile with no save point: its save place of " + std::to_string(tiles) +
                            (tiles == 1 ? " tile" : " tiles joined at their edges") +
                            " holds no save point, so its message promises a restart the game does not give");
                }
            }
        }
    }
}

int32_t TowerCheckRun::nodeFor(const Place& place)
{
    const auto found = nodeIndex.find(place);
    if (found != nodeIndex.end())
        return found->second;
    const auto index = static_cast<int32_t>(nodes.size());
    nodes.push_back(Node{place, {}, -1, -1});
    nodeIndex.emplace(place, index);
    return index;
}

void TowerCheckRun::addMove(int32_t from, const Motion& motion, bool booster, NeighbourStep step, bool jump)
{
    Place rest;
    if (motion.end != MotionRest || !placeOf(motion.position, rest))
        return;
    const int32_t to = nodeFor(rest);
    if (to == from)
        return;
    nodes[static_cast<size_t>(from)].moves.push_back(Move{to, booster, motion.path, step, jump});
}

void TowerCheckRun::explore(int32_t node)
{
    const Place here = nodes[static_cast<size_t>(node)].place;
    const Map& map = *mapOf(here.level);
    const int32_t tile = tileOf(map, here.column, here.row);
    if (isSteady(tile)) {
        for (const NeighbourStep& step : NeighbourSteps) {
            const Place target{here.level, here.column + step.dx, here.row + step.dz};
            // From steady floor to steady floor a walk simply arrives.
            if (isSteady(tileOf(map, target.column, target.row))) {
                const int32_t to = nodeFor(target); // may grow the node list
                nodes[static_cast<size_t>(node)].moves.push_back(Move{to, false, {here, target}, step, false});
                continue;
            }
            Steering steering;
            steering.moveX = static_cast<float>(step.dx);
            steering.moveZ = static_cast<float>(step.dz);
            steering.hasTarget = true;
            steering.target = target;
            addMove(node, play(centreOf(map, here.column, here.row), true, steering), false, step, false);
        }
    }
    // Ordinary jumps, steering through the air: over gaps, and the only way off ice for a
    // player that has come to rest on it. On a booster every jump is the booster's.
    const bool booster = itemOf(map, here.column, here.row) == ItemJump;
    if (tile > TileNone && tile != TileMagnet && !booster) {
        for (const NeighbourStep& step : NeighbourSteps) {
            Steering steering;
            steering.moveX = static_cast<float>(step.dx);
            steering.moveZ = static_cast<float>(step.dz);
            steering.jump = true;
            steering.holdThroughAir = true;
            addMove(node, play(centreOf(map, here.column, here.row), true, steering), false, step, true);
        }
    }
    if (booster)
        addMove(node, boosterJump(here), true, NeighbourStep{0, 0}, true);
}

void TowerCheckRun::exploreFromStart()
{
    if (world.levelCount() == 0) {
        startFailure = "the tower has no levels: the player falls from the start until it dies";
        return;
    }
    const Motion start = play(StartPosition, false, Steering{});
    Place rest;
    if (start.end == MotionDead || (start.end == MotionRest && !placeOf(start.position, rest))) {
        startFailure = "nothing catches the player at the start: it falls out of the tower";
        return;
    }
    if (start.end != MotionRest) {
        startFailure = "the player never comes to rest after the start";
        return;
    }
    startNode = nodeFor(rest);
    // Breadth first, so the first way found to the top is one of the shortest.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto node = static_cast<int32_t>(i);
        if (nodes[i].place.level == topLevel()) {
            if (goalNode < 0)
                goalNode = node;
            continue;
        }
        explore(node);
        for (size_t m = 0; m < nodes[i].moves.size(); ++m) {
            Node& next = nodes[static_cast<size_t>(nodes[i].moves[m].to)];
            if (next.parent < 0 && nodes[i].moves[m].to != startNode) {
                next.parent = node;
                next.parentMove = static_cast<int32_t>(m);
            }
        }
    }
}

// Floor the player can get to from the start must lead to a booster up, or be the top.
void TowerCheckRun::checkFloorLeadsUp()
{
    std::vector<bool> leadsUp(nodes.size(), false);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].place.level == topLevel())
            leadsUp[i] = true;
        for (const Move& move : nodes[i].moves) {
            if (move.booster && nodes[static_cast<size_t>(move.to)].place.level > nodes[i].place.level)
                leadsUp[i] = true;
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (leadsUp[i])
                continue;
            for (const Move& move : nodes[i].moves) {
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
    std::sort(stuck.begin(), stuck.end(), [this](size_t a, size_t b) { return nodes[a].place < nodes[b].place; });
    for (const size_t i : stuck) {
        const Place& p = nodes[i].place;
        const int32_t tile = tileOf(*mapOf(p.level), p.column, p.row);
        add(check, CheckNoWayUp, true, p.level, p.column, p.row,
            isSteady(tile) ? "no booster can be reached from this floor"
                           : "the player comes to rest on " + tileName(tile) +
                                 " here and cannot steer off it: no booster can be reached");
    }
}

std::set<Place> TowerCheckRun::routeCells() const
{
    std::set<Place> cells;
    for (int32_t n = goalNode; n >= 0; n = nodes[static_cast<size_t>(n)].parent) {
        const Node& node = nodes[static_cast<size_t>(n)];
        cells.insert(node.place);
        if (node.parent >= 0) {
            const Move& move = nodes[static_cast<size_t>(node.parent)].moves[static_cast<size_t>(node.parentMove)];
            cells.insert(move.path.begin(), move.path.end());
        }
    }
    return cells;
}

// The cells an enemy can get to, chasing a player wherever it stands: from every place
// it reaches, it chases a player a few cells away in each direction, as the game moves it.
std::set<Place> TowerCheckRun::enemyReach(Enemy& enemy, std::set<int32_t>& carriedTo)
{
    Player& player = *game.player;
    std::set<Place> reach;
    std::deque<Place> open;
    Place spawn;
    if (!placeOf(enemy.position, spawn))
        return reach;
    reach.insert(spawn);
    open.push_back(spawn);
    std::set<Place> visited{spawn};
    const auto chaseSteps = static_cast<int32_t>(ChaseSeconds / CheckStep);
    // Catching is not the question here; the enemies only move.
    game.state = StateDead;
    FrameContext ctx;
    ctx.dt = CheckStep;
    ctx.game = &game;
    ctx.state = StatePlaying;
    while (!open.empty()) {
        const Place from = open.front();
        open.pop_front();
        const Map& map = *mapOf(from.level);
        for (const NeighbourStep& step : NeighbourSteps) {
            enemy.position = centreOf(map, from.column, from.row);
            enemy.velocity = Vector3{};
            enemy.onGround = true;
            enemy.jumpCount = 0;
            player.position = centreOf(map, from.column + step.dx * ChaseCells, from.row + step.dz * ChaseCells);
            player.onGround = true;
            for (int32_t i = 0; i < chaseSteps && levelIndexOf(enemy.position.y) >= 0; ++i) {
                enemy.update(&ctx);
                Place here;
                if (enemy.onGround && placeOf(enemy.position, here)) {
                    reach.insert(here);
                    if (here.level != from.level)
                        carriedTo.insert(here.level);
                }
            }
            Place end;
            if (enemy.onGround && placeOf(enemy.position, end) && visited.insert(end).second)
                open.push_back(end);
        }
    }
    game.state = StatePlaying;
    return reach;
}

void TowerCheckRun::checkEnemies()
{
    const std::set<Place> route = routeCells();
    for (int32_t k = 0; k < world.levelCount(); ++k) {
        Map& map = *world.level(k);
        for (const auto& owned : map.enemies) {
            Enemy& enemy = *owned;
            const Vector3 spawnPosition = enemy.position;
            int32_t column = 0, row = 0;
            map.cellOf(spawnPosition.x, spawnPosition.z, column, row);
            if (tileOf(map, column, row) <= TileNone) {
                // Played out as the player would fall from there; an enemy falls the same way.
                const Motion fall = play(spawnPosition, false, Steering{});
                Place rest;
                const bool caught = fall.end == MotionRest && placeOf(fall.position, rest);
                add(check, CheckEnemy, true, k, column, row,
                    "enemy over a hole: it falls " +
                        (caught ? "to level " + std::to_string(rest.level) + " at " + cellText(rest)
                                : std::string("out of the tower")) +
                        " as soon as play starts");
                continue;
            }
            std::set<int32_t> carriedTo;
            const std::set<Place> reach = enemyReach(enemy, carriedTo);
            enemy.position = spawnPosition;
            enemy.velocity = Vector3{};
            enemy.onGround = false;
            enemy.rotation = Vector3{};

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
                    onRoute += " " + cellText(p);
            }
            std::string text = "enemy reaches " + std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
                               " from " + cellText(minColumn, minRow) + " to " + cellText(maxColumn, maxRow);
            for (const int32_t level : carriedTo)
                text += ", can be carried off to level " + std::to_string(level);
            if (goalNode < 0)
                text += "; there is no route to guard";
            else if (onRoute.empty())
                text += "; it does not reach the route";
            else
                text += "; it guards the route at" + onRoute;
            add(check, CheckEnemy, false, k, column, row, text);
        }
    }
}

void TowerCheckRun::reportClimb()
{
    const int32_t top = topLevel();
    if (!startFailure.empty()) {
        add(check, CheckClimb, true, -1, -1, -1, startFailure);
        return;
    }
    if (goalNode < 0) {
        // The highest floor reached, first found.
        size_t highest = static_cast<size_t>(startNode);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].place.level > nodes[highest].place.level)
                highest = i;
        }
        const Place& p = nodes[highest].place;
        add(check, CheckClimb, true, p.level, p.column, p.row,
            "the top level " + std::to_string(top) + " cannot be reached from the start: the climb gets stuck on level " +
                std::to_string(p.level) + " (highest floor reached here)");
        return;
    }
    std::vector<int32_t> chain;
    for (int32_t n = goalNode; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
        chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    const Place& start = nodes[static_cast<size_t>(chain.front())].place;
    std::string text = "the top level " + std::to_string(top) + " can be reached from the start: lands on level " +
                       std::to_string(start.level) + " at " + cellText(start);
    for (size_t i = 1; i < chain.size(); ++i) {
        const Node& node = nodes[static_cast<size_t>(chain[i])];
        const Node& before = nodes[static_cast<size_t>(node.parent)];
        const Move& move = before.moves[static_cast<size_t>(node.parentMove)];
        check.route.push_back(ClimbMove{before.place.level, before.place.column, before.place.row, move.step.dx,
                                        move.step.dz, move.jump, move.booster, node.place.level, node.place.column,
                                        node.place.row});
        if (move.booster)
            text += "; booster at " + cellText(before.place) + " up to level " + std::to_string(node.place.level) +
                    " at " + cellText(node.place);
        else if (node.place.level != before.place.level)
            text += "; falls from " + cellText(before.place) + " to level " + std::to_string(node.place.level) +
                    " at " + cellText(node.place);
    }
    const Place& goal = nodes[static_cast<size_t>(goalNode)].place;
    add(check, CheckClimb, false, goal.level, goal.column, goal.row, text);
}

// Runs the game's loaders in a working folder of its own whose data/ is the tower folder,
// so they read exactly the paths the game reads, and catches what they say on standard error.
class GameFolderView {
public:
    explicit GameFolderView(const std::string& folder)
    {
        std::error_code error;
        const fs::path target = fs::absolute(folder, error);
        previous = fs::current_path(error);
        if (error)
            return;
        std::string pattern = (fs::temp_directory_path(error) / "vertigon-check-XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr)
            return;
        stage = pattern;
        fs::create_directory_symlink(target, stage / "data", error);
        if (!error)
            fs::current_path(stage, error);
        ready = !error;
    }
    ~GameFolderView()
    {
        std::error_code ignored;
        if (!previous.empty())
            fs::current_path(previous, ignored);
        if (!stage.empty()) {
            fs::remove(stage / "data", ignored); // the link, never what it points to
            fs::remove(stage, ignored);
        }
    }
    GameFolderView(const GameFolderView&) = delete;
    GameFolderView& operator=(const GameFolderView&) = delete;

    bool ready = false;

private:
    fs::path previous;
    fs::path stage;
};

class ErrorCapture {
public:
    ErrorCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(old); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    std::string lines() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};

// The loaders' own lines, with the folder's name where the game says data/, and the
// level each is about.
void addFileFindings(const std::string& said, const std::string& folder, int32_t levelCount, TowerCheck& check)
{
    std::istringstream lines(said);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        int32_t level = -1;
        const std::string levelPrefix = GameFolderPrefix + "level";
        if (line.compare(0, levelPrefix.size(), levelPrefix) == 0) {
            const long k = std::strtol(line.c_str() + levelPrefix.size(), nullptr, 10);
            if (k >= 0 && k < levelCount) {
                const std::string name = World::levelFileName(static_cast<int32_t>(k)) + ":";
                if (line.compare(0, name.size(), name) == 0)
                    level = static_cast<int32_t>(k);
            }
        }
        if (line.compare(0, GameFolderPrefix.size(), GameFolderPrefix) == 0)
            line = (fs::path(folder) / line.substr(GameFolderPrefix.size())).string();
        add(check, CheckFile, true, level, -1, -1, line);
    }
}

// Keeps a running game, if any, out of the loaders and the physics while the check runs.
class RunningGameAside {
public:
    RunningGameAside() : saved(theGame) { theGame = nullptr; }
    ~RunningGameAside() { theGame = saved; }
    RunningGameAside(const RunningGameAside&) = delete;
    RunningGameAside& operator=(const RunningGameAside&) = delete;

private:
    Game* saved;
};
}

int32_t TowerCheck::problemCount() const
{
    return static_cast<int32_t>(
        std::count_if(findings.begin(), findings.end(), [](const CheckFinding& f) { return f.problem; }));
}

int checkExitStatus(const TowerCheck& check)
{
    if (!check.readable)
        return CheckExitUnreadable;
    return check.problemCount() == 0 ? CheckExitSound : CheckExitProblems;
}

std::string describeFinding(const CheckFinding& finding)
{
    std::string line;
    if (finding.level >= 0) {
        line = "level " + std::to_string(finding.level);
        if (finding.column >= 0)
            line += " cell " + cellText(finding.column, finding.row);
        line += ": ";
    }
    return line + finding.text;
}

TowerCheck checkTowerFolder(const std::string& folder)
{
    TowerCheck check;
    const std::string worldPath = (fs::path(folder) / WorldFileName).string();
    {
        // The game reads a missing or unreadable world file as a tower of no levels.
        errno = 0;
        std::ifstream worldFile(worldPath);
        if (!worldFile) {
            add(check, CheckFile, true, -1, -1, -1,
                worldPath + ": cannot open the world file (" + std::strerror(errno) +
                    "); the game would start with no levels and the player falls until it dies");
            check.readable = false;
            return check;
        }
        // Only whether a number starts the file matters here: the World reads the count
        // itself, and cuts one too large for a tower, however many digits it has.
        worldFile >> std::ws;
        if (worldFile.peek() == '+' || worldFile.peek() == '-')
            worldFile.get();
        const int first = worldFile.peek();
        if (first == std::char_traits<char>::eof() || std::isdigit(first) == 0) {
            add(check, CheckFile, true, -1, -1, -1,
                worldPath + ": no level count at the start; the game would start with no levels and the player "
                            "falls until it dies");
            check.readable = false;
            return check;
        }
    }

    RunningGameAside aside;
    Game sim(PresetWindowedBasic);
    std::string said;
    {
        GameFolderView view(folder);
        if (!view.ready) {
            add(check, CheckFile, true, -1, -1, -1, folder + ": cannot set up a working folder to read it from");
            check.readable = false;
            return check;
        }
        ErrorCapture capture;
        sim.world = std::make_unique<World>(WorldFile);
        sim.player = std::make_unique<Player>();
        said = capture.lines();
    }
    sim.state = StatePlaying;
    addFileFindings(said, folder, sim.world->levelCount(), check);

    TowerCheckRun run(sim, check);
    run.checkBoosters();
    run.checkSavePlaces();
    run.exploreFromStart();
    run.checkFloorLeadsUp();
    run.checkEnemies();
    run.reportClimb();
    return check;
}
