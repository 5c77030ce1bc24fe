#include "support/climb_pilot.h"

#include "app/simulation_clock.h"
#include "characters/guy.h"
#include "characters/move_stage.h"
#include "characters/player.h"
#include "check/move_playback.h"
#include "world/map.h"
#include "world/world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {
// Close enough to a cell's centre to head for the next one.
constexpr float PassRadius = 25.0f;
// Close enough to a cell's centre to start a move from it, as the check does.
constexpr float StartRadius = 6.0f;
// Slower than this on steady floor counts as standing, for the start of a move.
constexpr float StandingSpeed = 12.0f;
// Slower than this on the ground, off conveyors, a move has ended: the check's rest.
constexpr float RestSpeed = 1.0f;
// The keys are not pressed for offsets smaller than this.
constexpr float SteerTolerance = 3.0f;
constexpr float MoveSeconds = 30.0f;
// The check holds a walk's keys at most this long (a walk onto a conveyor rides on).
constexpr float WalkHoldSeconds = 2.0f;
// How far from the check's frame Space and the letting go are tried, in frames.
constexpr int32_t SpaceShifts[] = {0, -1, 1, -2, 2};
constexpr int32_t ReleaseShifts[] = {-1, 1};

float horizontalSpeed(const Guy& guy)
{
    return std::sqrt(guy.velocity.x * guy.velocity.x + guy.velocity.z * guy.velocity.z);
}

std::string cellText(int32_t level, int32_t column, int32_t row)
{
    return "level " + std::to_string(level) + " (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// A jump that comes down on steady floor in a straight line of steady floor: the
// check takes it because it is one move, but a player simply walks there.
bool walkable(const Map& map, const RouteMove& move)
{
    if (move.toLevel != move.level || (move.dx == 0 && move.dz == 0))
        return false;
    int32_t column = move.column, row = move.row;
    while (column != move.toColumn || row != move.toRow) {
        column += move.dx;
        row += move.dz;
        if (!map.contains(column, row, LayerTiles) || !isSteady(map.getCell(column, row, LayerTiles)))
            return false;
        const bool past = (move.dx != 0 && (column - move.toColumn) * move.dx > 0) ||
                          (move.dz != 0 && (row - move.toRow) * move.dz > 0);
        if (past)
            return false;
    }
    return true;
}

// The arrow key toward an offset along one axis.
int32_t keyToward(float offset)
{
    return offset > SteerTolerance ? 1 : (offset < -SteerTolerance ? -1 : 0);
}

bool atRest(const World& world, const Guy& guy)
{
    if (!guy.onGround || horizontalSpeed(guy) >= RestSpeed)
        return false;
    const Map* map = world.level(levelIndexOf(guy.position.y));
    return map == nullptr || !isConveyor(map->tileAt(guy.position.x, guy.position.z, FootRadius));
}

// One move, frame by frame, in the live game or in rehearsal: the same decisions at the same
// frames on the same player give the same move. The arrows are held until the move has
// arrived (a walk: the centre over the next cell, or off the floor; a jump: down again) or
// until the timing's frame, then the player comes to rest. naturalRelease is the frame the
// move arrived at. False when the player is caught, dies or never comes to rest.
bool flyMove(ClimbPilot::Flight& flight, const World& world, const RouteMove& move, const ClimbPilot::Timing& timing,
             int32_t maxFrames, float frameTime, int32_t& naturalRelease);
}

class ClimbPilot::Flight {
public:
    virtual ~Flight() = default;
    virtual const Guy& player() const = 0;
    // False when the player is caught or dead.
    virtual bool frame(const Keys& keys) = 0;
};

namespace {
bool flyMove(ClimbPilot::Flight& flight, const World& world, const RouteMove& move, const ClimbPilot::Timing& timing,
             int32_t maxFrames, float frameTime, int32_t& naturalRelease)
{
    const Map& map = *world.level(move.level);
    const bool jumps = timing.spaceFrame >= 0;
    bool wasAirborne = false;
    bool released = false;
    naturalRelease = -1;
    for (int32_t f = 0; f < maxFrames; ++f) {
        const Guy& player = flight.player();
        if (!released) {
            bool arrived;
            if (jumps) {
                wasAirborne = wasAirborne || !player.onGround;
                arrived = f > timing.spaceFrame && wasAirborne && player.onGround;
            } else {
                int32_t column = 0, row = 0;
                map.cellOf(player.position.x, player.position.z, column, row);
                arrived = !player.onGround || levelIndexOf(player.position.y) != move.level ||
                          (column == move.column + move.dx && row == move.row + move.dz &&
                           map.contains(column, row, LayerTiles) && map.getCell(column, row, LayerTiles) > TileNone) ||
                          static_cast<float>(f) * frameTime >= WalkHoldSeconds;
            }
            if (arrived && naturalRelease < 0)
                naturalRelease = f;
            released = timing.releaseFrame >= 0 ? f >= timing.releaseFrame : arrived;
        }
        if (released && atRest(world, player))
            return true;
        ClimbPilot::Keys keys;
        if (!released) {
            keys.dx = move.dx;
            keys.dz = move.dz;
        }
        // Space is held from its frame until the move arrives: a frame of no step (at more
        // frames a second than steps) would not see a Space pressed for it alone.
        keys.space = jumps && f >= timing.spaceFrame && !released;
        if (!flight.frame(keys))
            return false;
    }
    return false;
}

// The pilot's own stage: the player alone on the game's tower, with the game's clock as it
// stands, stepped as the game steps it.
class Rehearsal : public ClimbPilot::Flight {
public:
    Rehearsal(MoveStage& own, const SimulationClock& now, float frame, const Vector3& start, bool spaceDown)
        : stage(own), clock(now), frameTime(frame), spaceWasDown(spaceDown)
    {
        stage.player().placeAt(start);
        stage.player().onGround = true;
    }
    const Guy& player() const override { return stage.player(); }
    bool frame(const ClimbPilot::Keys& keys) override
    {
        const int32_t steps = clock.advance(frameTime);
        for (int32_t i = 0; i < steps; ++i) {
            // Space counts in the first step it is down, as the player's update has it.
            const bool jump = keys.space && !spaceWasDown;
            spaceWasDown = keys.space;
            stage.step(stage.player(), static_cast<float>(keys.dx), static_cast<float>(keys.dz), jump);
            if (stage.player().position.y < MoveStage::fallLimit())
                return false;
        }
        return true;
    }

private:
    MoveStage& stage;
    SimulationClock clock;
    float frameTime;
    bool spaceWasDown; // as the game's player has it: a Space still held is no new press
};
}

// The game itself: the keys held for a frame of the harness.
class LiveFlight : public ClimbPilot::Flight {
public:
    LiveFlight(GameHarness& game, std::function<bool(const ClimbPilot::Keys&)> oneFrame)
        : harness(game), step(std::move(oneFrame))
    {
    }
    const Guy& player() const override { return *harness.game().player; }
    bool frame(const ClimbPilot::Keys& keys) override { return step(keys); }

private:
    GameHarness& harness;
    std::function<bool(const ClimbPilot::Keys&)> step;
};

ClimbPilot::ClimbPilot(GameHarness& harness, float step) : h(harness), dt(step)
{
    const World& tower = *h.game().world;
    stage = std::make_unique<MoveStage>(tower);
    cells = std::make_unique<MovePlayback>(tower);
}

ClimbPilot::~ClimbPilot() = default;

bool ClimbPilot::fail(const std::string& what)
{
    why = where + ": " + what;
    return false;
}

// One frame with the given keys held; false when the player is caught or dead.
bool ClimbPilot::frame(const Keys& keys)
{
    h.releaseAll();
    if (keys.dx > 0)
        h.hold(SDLK_RIGHT);
    if (keys.dx < 0)
        h.hold(SDLK_LEFT);
    if (keys.dz > 0)
        h.hold(SDLK_DOWN);
    if (keys.dz < 0)
        h.hold(SDLK_UP);
    if (keys.space)
        h.hold(SDLK_SPACE);
    h.update(dt);
    ++frameCount;
    if (eachFrame)
        eachFrame();
    const int32_t state = h.game().state;
    if (state == StateDying)
        return fail("caught by an enemy");
    if (state == StateDead)
        return fail("fell off the tower");
    return true;
}

// Walks toward a cell's centre until within radius of it (and standing, when asked). To
// stop, it steers by where the player would come to rest if it let go now.
bool ClimbPilot::steerTo(int32_t level, int32_t column, int32_t row, float radius, bool slow)
{
    Game& game = h.game();
    const Map* map = game.world->level(level);
    if (map == nullptr)
        return fail("no level " + std::to_string(level));
    const Vector3 goal = centreOf(*map, column, row);
    const Player& player = *game.player;
    for (float t = 0.0f; t < MoveSeconds; t += dt) {
        const float dx = goal.x - player.position.x;
        const float dz = goal.z - player.position.z;
        const bool near = std::fabs(dx) <= radius && std::fabs(dz) <= radius;
        if (near && (!slow || horizontalSpeed(player) < StandingSpeed) && player.onGround) {
            h.releaseAll();
            return true;
        }
        Keys keys;
        if (near) {
            // Let the player come to a stop by itself.
        } else if (slow) {
            keys.dx = keyToward(dx - player.velocity.x / SteerRate);
            keys.dz = keyToward(dz - player.velocity.z / SteerRate);
        } else {
            keys.dx = keyToward(dx);
            keys.dz = keyToward(dz);
        }
        if (!frame(keys))
            return false;
    }
    return fail("never reached " + cellText(level, column, row));
}

ClimbPilot::Timing ClimbPilot::rehearse(const RouteMove& move, const Vector3& start)
{
    const World& world = *h.game().world;
    const SimulationClock& clock = h.game().simulation;
    const int32_t maxFrames = static_cast<int32_t>(MoveSeconds / dt);
    Timing check;
    if (move.jump || move.booster) {
        // The frame whose steps include the check's take-off.
        check.spaceFrame = 0;
        if (move.runUpSteps >= 0) {
            SimulationClock ahead = clock;
            for (int32_t steps = ahead.advance(dt); steps <= move.runUpSteps; steps += ahead.advance(dt))
                ++check.spaceFrame;
        }
    }
    const auto endsWhereTheCheckDoes = [&](const Timing& timing, int32_t& naturalRelease) {
        Rehearsal rehearsal(*stage, clock, dt, start, h.game().player->spaceWasDown);
        if (!flyMove(rehearsal, world, move, timing, maxFrames, dt, naturalRelease))
            return false;
        Place rest;
        return cells->placeOf(rehearsal.player().position, rest) && rest.level == move.toLevel &&
               rest.column == move.toColumn && rest.row == move.toRow;
    };
    for (const int32_t spaceShift : SpaceShifts) {
        if (spaceShift != 0 && move.runUpSteps < 0)
            continue;
        Timing timing = check;
        if (timing.spaceFrame >= 0)
            timing.spaceFrame += spaceShift;
        if (timing.spaceFrame < -1)
            continue;
        int32_t naturalRelease = -1;
        if (endsWhereTheCheckDoes(timing, naturalRelease))
            return timing;
        if (naturalRelease < 0 || move.booster)
            continue;
        for (const int32_t releaseShift : ReleaseShifts) {
            Timing shifted = timing;
            shifted.releaseFrame = naturalRelease + releaseShift;
            int32_t unused = -1;
            if (shifted.releaseFrame >= 0 && endsWhereTheCheckDoes(shifted, unused))
                return shifted;
        }
    }
    return check;
}

bool ClimbPilot::play(const RouteMove& move)
{
    Game& game = h.game();
    const Map& map = *game.world->level(move.level);
    const int32_t toTile = map.contains(move.column + move.dx, move.row + move.dz, LayerTiles)
                               ? map.getCell(move.column + move.dx, move.row + move.dz, LayerTiles)
                               : TileNone;
    const bool steadyWalk = !move.jump && !move.booster && move.toLevel == move.level &&
                            move.toColumn == move.column + move.dx && move.toRow == move.row + move.dz &&
                            isSteady(toTile);
    if (steadyWalk || (move.jump && !move.booster && walkable(map, move)))
        return steerTo(move.toLevel, move.toColumn, move.toRow, PassRadius, false);

    // A running jump starts standing on its run-up cell; everything else on its own cell.
    const bool running = move.runUpSteps >= 0;
    const int32_t column = running ? move.runColumn : move.column;
    const int32_t row = running ? move.runRow : move.row;
    if (!steerTo(move.level, column, row, StartRadius, true))
        return false;
    // A Space still down from the last jump would make this move's no new press: let go
    // until a step has seen it up.
    for (float t = 0.0f; game.player->spaceWasDown; t += dt) {
        if (t > MoveSeconds)
            return fail("Space never let go");
        if (!frame(Keys{}))
            return false;
    }
    // The check plays each move from the very centre of its cell, at rest; the pilot, having
    // steered to within a few units of it, is set there.
    const Vector3 centre = centreOf(map, column, row);
    const Vector3 start{centre.x, game.player->position.y, centre.z};
    game.player->placeAt(start);
    game.player->onGround = true;
    const Timing timing = rehearse(move, start);
    LiveFlight live(h, [this](const Keys& keys) { return frame(keys); });
    int32_t naturalRelease = -1;
    if (!flyMove(live, *game.world, move, timing, static_cast<int32_t>(MoveSeconds / dt), dt, naturalRelease))
        return why.empty() ? fail("never came to rest") : false;
    Place rest;
    if (!cells->placeOf(game.player->position, rest) || rest.level != move.toLevel || rest.column != move.toColumn ||
        rest.row != move.toRow)
        return fail("came to rest at " + cellText(rest.level, rest.column, rest.row) + " instead");
    return true;
}

bool ClimbPilot::fly(const std::vector<RouteMove>& route)
{
    Game& game = h.game();
    where = "the start";
    for (float t = 0.0f; game.state == StateGetReady; t += dt) {
        if (t > MoveSeconds)
            return fail("play never started");
        if (!frame(Keys{}))
            return false;
    }
    for (size_t i = 0; i < route.size(); ++i) {
        const RouteMove& m = route[i];
        where = "move " + std::to_string(i) + " from " + cellText(m.level, m.column, m.row) + " to " +
                cellText(m.toLevel, m.toColumn, m.toRow);
        if (!play(m))
            return false;
    }
    h.releaseAll();
    return true;
}

} // namespace testing_support
