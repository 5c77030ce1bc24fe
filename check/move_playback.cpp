#include "check/move_playback.h"

#include "characters/enemy.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "world/map.h"
#include "world/world.h"

#include <deque>
#include <tuple>

// The player is played from rest at the centre of a cell (on steady floor it can stand
// anywhere, so it can also stand there) or from the air. A move ends where the player
// comes to rest with the keys let go; a fall off an edge is a move like any other: the
// levels below catch it or the player dies.

namespace {
// A walk holds its key at most this long.
constexpr float WalkHoldSeconds = 2.0f;
// Whoever has not come to rest this long after letting go never does (a conveyor loop).
constexpr float SettleSeconds = 20.0f;
// Slower than this on the ground counts as at rest.
constexpr float RestSpeed = 1.0f;
// A run-up lasts at most this long; Space is tried at the last moment it can be, and this
// much earlier, and earlier again, while the player is over the last floor cell.
constexpr float RunUpSeconds = 2.0f;
constexpr float RunUpJumpEvery = 0.1f;
// An enemy's reach: from every place it gets to, it chases a player this many cells away
// in each of the eight directions, for this long.
constexpr int32_t ChaseCells = 3;
constexpr float ChaseSeconds = 1.0f;

// The eight cells around one.
struct NeighbourStep {
    int32_t dx;
    int32_t dz;
};
constexpr NeighbourStep NeighbourSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The step left the character where it was, on a floor it also stood on before, steering
// to a stop or at the velocity it has: every later step leaves it there too against a
// player standing still. The same place steers it the same way, its velocity only shrinks
// toward the stop (or stays), and a move no bigger than one that rounded away rounds away.
bool stoppedForGood(const Guy& guy, const Vector3& before, bool groundedBefore)
{
    auto axisStopped = [](float target, float velocity) { return target == 0.0f || target == velocity; };
    return groundedBefore && guy.onGround && guy.velocity.y == 0.0f && guy.position.x == before.x &&
           guy.position.y == before.y && guy.position.z == before.z &&
           axisStopped(guy.steerTarget.x, guy.velocity.x) && axisStopped(guy.steerTarget.z, guy.velocity.z);
}

int32_t stepsFor(float seconds)
{
    return static_cast<int32_t>(seconds / SimulationStep + 0.5f);
}

float horizontalSpeed(const Guy& guy)
{
    return length(Vector3{guy.velocity.x, 0.0f, guy.velocity.z});
}

// What a branch of a run-up puts back.
struct GuyState {
    Vector3 position;
    Vector3 velocity;
    bool onGround;
    int32_t jumpCount;
};

GuyState stateOf(const Guy& guy)
{
    return GuyState{guy.position, guy.velocity, guy.onGround, guy.jumpCount};
}

void restore(Guy& guy, const GuyState& state)
{
    guy.position = state.position;
    guy.velocity = state.velocity;
    guy.onGround = state.onGround;
    guy.jumpCount = state.jumpCount;
}
}

bool operator<(const Place& a, const Place& b)
{
    return std::tie(a.level, a.row, a.column) < std::tie(b.level, b.row, b.column);
}

bool operator==(const Place& a, const Place& b)
{
    return a.level == b.level && a.column == b.column && a.row == b.row;
}

int32_t tileOf(const Map& map, int32_t column, int32_t row)
{
    return map.contains(column, row, LayerTiles) ? map.getCell(column, row, LayerTiles) : TileNone;
}

// A tower in play is checked as it is now: an item play has taken is not there.
int32_t itemOf(const Map& map, int32_t column, int32_t row)
{
    return map.contains(column, row, LayerItems) && !map.itemTaken(column, row) ? map.getCell(column, row, LayerItems)
                                                                                  : ItemNone;
}

bool isConveyor(int32_t tile)
{
    return tile >= TileUp && tile <= TileRight;
}

bool isSteady(int32_t tile)
{
    return tile > TileNone && tile != TileIce && !isConveyor(tile);
}

std::string tileName(int32_t tile)
{
    if (tile == TileIce)
        return "ice";
    if (isConveyor(tile))
        return "a conveyor";
    return "floor";
}

Vector3 centreOf(const Map& map, int32_t column, int32_t row)
{
    return map.cellCentre(column, row);
}

MovePlayback::MovePlayback(const World& tower) : stage(tower) {}

const Map* MovePlayback::mapOf(int32_t level) const
{
    return tower().level(level);
}

bool MovePlayback::placeOf(const Vector3& position, Place& place) const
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

// Asked every step on the ground. A centre still over the floor cell last added is still
// in that cell (the nearest floor cell is sought only when the centre overhangs a hole).
void MovePlayback::extendPath(std::vector<Place>& path, const Vector3& position) const
{
    if (!path.empty()) {
        const Place& last = path.back();
        if (levelIndexOf(position.y) == last.level) {
            Place here{last.level, 0, 0};
            mapOf(last.level)->cellOf(position.x, position.z, here.column, here.row);
            if (here == last)
                return;
        }
    }
    Place here;
    if (placeOf(position, here) && (path.empty() || !(path.back() == here)))
        path.push_back(here);
}

// A conveyor under the feet moves whoever stands still on it in the next step.
bool MovePlayback::onConveyor(const Vector3& position) const
{
    const Map* map = mapOf(levelIndexOf(position.y));
    return map != nullptr && isConveyor(map->tileAt(position.x, position.z, FootRadius));
}

Motion MovePlayback::play(const Vector3& from, bool standing, const Steering& steering)
{
    Player& player = stage.player();
    player.placeAt(from);
    player.onGround = standing;
    return playOn(steering, Motion{});
}

Motion MovePlayback::playOn(const Steering& steering, Motion motion)
{
    Player& player = stage.player();
    bool holding = steering.moveX != 0.0f || steering.moveZ != 0.0f;
    const int32_t holdSteps = stepsFor(WalkHoldSeconds);
    const int32_t allSteps = holdSteps + stepsFor(SettleSeconds);
    for (int32_t i = 0; i < allSteps; ++i) {
        const bool held = holding;
        if (holding && steering.releaseStep >= 0) {
            holding = i < steering.releaseStep;
        } else if (holding && steering.holdThroughAir) {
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
        if (held && !holding)
            motion.releasedAt = i;
        const bool wasOnGround = player.onGround;
        stage.step(player, holding ? steering.moveX : 0.0f, holding ? steering.moveZ : 0.0f,
                   steering.jump && i == 0);
        if (!wasOnGround && player.onGround && !motion.landed) {
            motion.landed = true;
            motion.landing = player.position;
        }
        if (player.onGround)
            extendPath(motion.path, player.position);
        // Below level 0 nothing can catch a fall any more: the rest of it down to the
        // game's fall limit only costs time.
        if (player.position.y < MoveStage::fallLimit() ||
            (!player.onGround && levelIndexOf(player.position.y) < 0)) {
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

// The run is played once and every take-off it offers is kept; the jumps start from the
// last of them, the one that carries farthest, and from others further back along the run.
std::vector<Motion> MovePlayback::runningJumps(const Vector3& from, float moveX, float moveZ, const Place& lastCell)
{
    std::vector<Motion> jumps;
    const Map* map = mapOf(lastCell.level);
    if (map == nullptr)
        return jumps;
    Player& player = stage.player();
    player.placeAt(from);
    player.onGround = true;
    const Place beyond{lastCell.level, lastCell.column + static_cast<int32_t>(moveX),
                       lastCell.row + static_cast<int32_t>(moveZ)};
    struct TakeOff {
        GuyState state;
        size_t runCells; // how much of the run lies behind it
        int32_t steps;   // steps run before it
    };
    std::vector<TakeOff> takeOffs;
    std::vector<Place> run;
    for (int32_t i = 0; i < stepsFor(RunUpSeconds) && player.onGround; ++i) {
        Place here{lastCell.level, 0, 0};
        map->cellOf(player.position.x, player.position.z, here.column, here.row);
        if (levelIndexOf(player.position.y) == lastCell.level && (here == lastCell || here == beyond))
            takeOffs.push_back(TakeOff{stateOf(player), run.size(), i});
        stage.step(player, moveX, moveZ, false);
        if (player.onGround)
            extendPath(run, player.position);
    }

    Steering jump;
    jump.moveX = moveX;
    jump.moveZ = moveZ;
    jump.jump = true;
    jump.holdThroughAir = true;
    const auto jumpEvery = static_cast<size_t>(stepsFor(RunUpJumpEvery));
    for (size_t back = 0; back < takeOffs.size(); back += jumpEvery) {
        const TakeOff& takeOff = takeOffs[takeOffs.size() - 1 - back];
        restore(player, takeOff.state);
        Motion motion;
        motion.path.assign(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(takeOff.runCells));
        Motion played = playOn(jump, std::move(motion));
        played.runUpSteps = takeOff.steps;
        jumps.push_back(std::move(played));
    }
    return jumps;
}

Motion MovePlayback::runningJump(const Vector3& from, float moveX, float moveZ, int32_t runUpSteps)
{
    Player& player = stage.player();
    player.placeAt(from);
    player.onGround = true;
    for (int32_t i = 0; i < runUpSteps && player.onGround; ++i)
        stage.step(player, moveX, moveZ, false);
    Steering jump;
    jump.moveX = moveX;
    jump.moveZ = moveZ;
    jump.jump = true;
    jump.holdThroughAir = true;
    Motion played = playOn(jump, Motion{});
    played.runUpSteps = runUpSteps;
    return played;
}

float MovePlayback::catchTime(const Vector3& enemyAt, const Vector3& playerAt, float seconds)
{
    Enemy& enemy = stage.enemy();
    enemy.placeAt(enemyAt);
    enemy.rotation = Vector3{};
    Player& player = stage.player();
    player.placeAt(playerAt);
    player.onGround = true;
    stage.setCatching(true);
    float caughtAfter = -1.0f;
    const int32_t steps = stepsFor(seconds);
    for (int32_t i = 0; i < steps; ++i) {
        const Vector3 before = enemy.position;
        const bool groundedBefore = enemy.onGround;
        stage.stepEnemy();
        if (stage.caught()) {
            caughtAfter = static_cast<float>(i + 1) * SimulationStep;
            break;
        }
        // Held at an edge or beside the player's row, it never gets closer.
        if (stoppedForGood(enemy, before, groundedBefore))
            break;
    }
    stage.setCatching(true);
    return caughtAfter;
}

std::set<Place> MovePlayback::enemyReach(const Vector3& spawnPosition, std::set<int32_t>& carriedTo)
{
    Enemy& enemy = stage.enemy();
    Player& player = stage.player();
    std::set<Place> reach;
    Place spawn;
    if (!placeOf(spawnPosition, spawn))
        return reach;
    reach.insert(spawn);
    std::deque<Place> open{spawn};
    std::set<Place> visited{spawn};
    const int32_t chaseSteps = stepsFor(ChaseSeconds);
    // Catching is not the question here; the enemy only moves.
    stage.setCatching(false);
    while (!open.empty()) {
        const Place from = open.front();
        open.pop_front();
        const Map& map = *mapOf(from.level);
        for (const NeighbourStep& step : NeighbourSteps) {
            enemy.placeAt(centreOf(map, from.column, from.row));
            enemy.onGround = true;
            player.placeAt(centreOf(map, from.column + step.dx * ChaseCells, from.row + step.dz * ChaseCells));
            player.onGround = true;
            for (int32_t i = 0; i < chaseSteps && levelIndexOf(enemy.position.y) >= 0; ++i) {
                stage.stepEnemy();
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
    stage.setCatching(true);
    return reach;
}
