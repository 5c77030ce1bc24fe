#include "support/climb_pilot.h"

#include "characters/guy.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "world/map.h"
#include "world/world.h"

#include <cmath>

namespace testing_support {

namespace {
// Close enough to a cell's centre to head for the next one.
constexpr float PassRadius = 25.0f;
// Close enough to a cell's centre to start a move from it, as the check does.
constexpr float StartRadius = 6.0f;
// Slower than this on steady floor counts as standing.
constexpr float StandingSpeed = 12.0f;
// The keys are not pressed for offsets smaller than this.
constexpr float SteerTolerance = 3.0f;
constexpr float MoveSeconds = 30.0f;
constexpr float SpaceSeconds = 3.0f / 60.0f;

bool isConveyorTile(int32_t tile)
{
    return tile >= TileUp && tile <= TileRight;
}

bool isSteadyTile(int32_t tile)
{
    return tile > TileNone && tile != TileIce && !isConveyorTile(tile);
}

float horizontalSpeed(const Guy& guy)
{
    return std::sqrt(guy.velocity.x * guy.velocity.x + guy.velocity.z * guy.velocity.z);
}

Vector3 cellCentre(const Map& map, int32_t column, int32_t row)
{
    return Vector3{static_cast<float>((column - map.width * 0.5) * map.cellWidth),
                   static_cast<float>(FloorHeight * map.levelIndex),
                   static_cast<float>((row - map.depth * 0.5) * map.cellDepth)};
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
        if (!map.contains(column, row, LayerTiles) || !isSteadyTile(map.getCell(column, row, LayerTiles)))
            return false;
        const bool past = (move.dx != 0 && (column - move.toColumn) * move.dx > 0) ||
                          (move.dz != 0 && (row - move.toRow) * move.dz > 0);
        if (past)
            return false;
    }
    return true;
}

// The arrow keys toward an offset on the ground.
void holdToward(GameHarness& h, float dx, float dz)
{
    h.releaseAll();
    if (dx > SteerTolerance)
        h.hold(SDLK_RIGHT);
    else if (dx < -SteerTolerance)
        h.hold(SDLK_LEFT);
    if (dz > SteerTolerance)
        h.hold(SDLK_DOWN);
    else if (dz < -SteerTolerance)
        h.hold(SDLK_UP);
}
}

bool ClimbPilot::fail(const std::string& what)
{
    why = where + ": " + what;
    return false;
}

// One frame with the keys held now; false when the player is caught or dead.
bool ClimbPilot::frame()
{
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

// Walks toward a cell's centre until within radius of it (and slow, when asked).
bool ClimbPilot::steerTo(int32_t level, int32_t column, int32_t row, float radius, bool slow)
{
    Game& game = h.game();
    const Map* map = game.world->level(level);
    if (map == nullptr)
        return fail("no level " + std::to_string(level));
    const Vector3 goal = cellCentre(*map, column, row);
    const Player& player = *game.player;
    for (float t = 0.0f; t < MoveSeconds; t += dt) {
        const float dx = goal.x - player.position.x;
        const float dz = goal.z - player.position.z;
        const bool near = std::fabs(dx) <= radius && std::fabs(dz) <= radius;
        if (near && (!slow || horizontalSpeed(player) < StandingSpeed) && player.onGround) {
            h.releaseAll();
            return true;
        }
        // Near enough the centre, let the player come to a stop by itself.
        if (near)
            h.releaseAll();
        else
            holdToward(h, dx, dz);
        if (!frame())
            return false;
    }
    return fail("never reached " + cellText(level, column, row));
}

// Keys off until the player stands still on floor it can stand on.
bool ClimbPilot::settle(float maxSeconds)
{
    h.releaseAll();
    Game& game = h.game();
    const Player& player = *game.player;
    for (float t = 0.0f; t < maxSeconds; t += dt) {
        const Map* map = game.world->level(levelIndexOf(player.position.y));
        const int32_t tile = map ? map->tileAt(player.position.x, player.position.z, FootRadius) : TileNone;
        if (player.onGround && horizontalSpeed(player) < StandingSpeed && !isConveyorTile(tile))
            return true;
        if (!frame())
            return false;
    }
    return fail("never came to rest");
}

void ClimbPilot::holdDirection(const RouteMove& move)
{
    if (move.dx > 0)
        h.hold(SDLK_RIGHT);
    if (move.dx < 0)
        h.hold(SDLK_LEFT);
    if (move.dz > 0)
        h.hold(SDLK_DOWN);
    if (move.dz < 0)
        h.hold(SDLK_UP);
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
                            isSteadyTile(toTile);
    if (steadyWalk || (move.jump && !move.booster && walkable(map, move)))
        return steerTo(move.toLevel, move.toColumn, move.toRow, PassRadius, false);

    // A running jump starts standing on its run-up cell, runs, and presses Space in the frame
    // whose first step is the last one at or before the check's take-off.
    const bool running = move.runUpSteps >= 0;
    if (running && !steerTo(move.level, move.runColumn, move.runRow, StartRadius, true))
        return false;
    // Everything else starts standing on the centre of its cell.
    if (!running && !steerTo(move.level, move.column, move.row, StartRadius, true))
        return false;
    // The check plays each move from the very centre of its cell, at rest; the pilot, having
    // steered to within a few units of it, is set there, so that a slide on ice or a ride
    // keeps to the check's line at every frame rate.
    const Vector3 centre = running ? cellCentre(map, move.runColumn, move.runRow) : cellCentre(map, move.column, move.row);
    game.player->placeAt(Vector3{centre.x, game.player->position.y, centre.z});
    game.player->onGround = true;
    const Player& player = *game.player;
    if (running) {
        const float takeOff = static_cast<float>(move.runUpSteps) * SimulationStep;
        for (float t = 0.0f; t + dt <= takeOff + SimulationStep * 0.5f; t += dt) {
            h.releaseAll();
            holdDirection(move);
            if (!frame())
                return false;
        }
    }
    const float spaceFrames = move.jump ? SpaceSeconds : 0.0f;
    bool wasAirborne = false;
    for (float t = 0.0f; t < MoveSeconds; t += dt) {
        h.releaseAll();
        bool holding = move.dx != 0 || move.dz != 0;
        if (move.jump) {
            // A jump holds its keys until it comes down.
            wasAirborne = wasAirborne || !player.onGround;
            holding = holding && !(wasAirborne && player.onGround);
            if (wasAirborne && player.onGround)
                break;
        } else {
            // A walk holds them until the centre is over the next cell, or off the floor.
            int32_t column = 0, row = 0;
            map.cellOf(player.position.x, player.position.z, column, row);
            const bool arrived = !player.onGround || levelIndexOf(player.position.y) != move.level ||
                                 (column == move.column + move.dx && row == move.row + move.dz);
            if (arrived)
                break;
        }
        if (holding)
            holdDirection(move);
        if (t < spaceFrames)
            h.hold(SDLK_SPACE);
        if (!frame())
            return false;
    }
    return settle(MoveSeconds);
}

bool ClimbPilot::fly(const std::vector<RouteMove>& route)
{
    Game& game = h.game();
    where = "the start";
    for (float t = 0.0f; game.state == StateGetReady; t += dt) {
        if (t > MoveSeconds)
            return fail("play never started");
        if (!frame())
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
