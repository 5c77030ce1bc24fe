#include "characters/guy.h"

#include "characters/play_state.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double RadiansToDegrees = 180.0 / 3.141592653589793;
// Heading 0 faces -z; acos measures from +x.
constexpr float HeadingOffset = 90.0f;
constexpr float HalfTurn = 180.0f;
constexpr float FullTurn = 360.0f;

float storedSum(float a, double b)
{
    return static_cast<float>(a + b);
}
}

Map* levelAt(const World* world, int32_t k)
{
    return world != nullptr ? world->level(k) : nullptr;
}

Guy::Guy(const std::string& meshFile, TextureLookup* textures) : Mesh(meshFile, textures) {}

Guy::Guy(std::shared_ptr<const Mesh> shape) : Mesh(std::string())
{
    shareShape(std::move(shape));
}

Guy::~Guy() = default;

void Guy::placeAt(const Vector3& where)
{
    position = where;
    velocity = Vector3{};
    onGround = false;
    jumpCount = 0;
    jumpRequested = false;
    moveX = 0.0f;
    moveZ = 0.0f;
}

void Guy::update(const FrameContext* ctx)
{
    const float dt = ctx->dt;
    const World* world = ctx->play != nullptr ? ctx->play->tower() : nullptr;

    int32_t tile = TileNone, item = ItemNone;
    probe(world, tile, item);
    steer(tile, dt);
    applyGravity(dt);
    jump(tile, item);
    Vector3 next = move(dt);
    touchFloor(ctx->play, world, next);
    position = next;
    if (turnsToHeading)
        turnToHeading(dt);

    moveX = 0.0f;
    moveZ = 0.0f;
    jumpRequested = false;
    updateChildren(ctx);
}

// Only a character standing on a floor feels its tile and item.
void Guy::probe(const World* world, int32_t& tile, int32_t& item) const
{
    if (!onGround)
        return;
    if (const Map* level = levelAt(world, levelIndexOf(position.y))) {
        tile = level->tileAt(position.x, position.z, FootRadius);
        item = level->itemAt(position.x, position.z);
    }
}

// Ice keeps the velocity, conveyors override steering, everything else steers.
void Guy::steer(int32_t tile, float dt)
{
    const float steerSpeed = tile == TileMagnet ? speed * MagnetSpeedFactor : speed;
    float targetX = steerSpeed * moveX;
    float targetZ = steerSpeed * moveZ;
    switch (tile) {
    case TileIce:
        steerTarget = Vector3{velocity.x, 0.0f, velocity.z};
        return;
    case TileUp:
        targetX = 0.0f;
        targetZ = -ConveyorSpeed;
        break;
    case TileDown:
        targetX = 0.0f;
        targetZ = ConveyorSpeed;
        break;
    case TileLeft:
        targetX = -ConveyorSpeed;
        targetZ = 0.0f;
        break;
    case TileRight:
        targetX = ConveyorSpeed;
        targetZ = 0.0f;
        break;
    default:
        break;
    }
    steerTarget = Vector3{targetX, 0.0f, targetZ};
    velocity.x = approach(velocity.x, targetX, SteerRate, dt);
    velocity.z = approach(velocity.z, targetZ, SteerRate, dt);
}

void Guy::applyGravity(float dt)
{
    if (!onGround) {
        velocity.y = storedSum(velocity.y, -static_cast<double>(Gravity) * dt);
        if (velocity.y < -MaxFallSpeed)
            velocity.y = -MaxFallSpeed;
    } else if (velocity.y < 0.0f) {
        velocity.y = 0.0f;
    }
}

// One jump between landings; none from a magnet or while already falling.
void Guy::jump(int32_t tile, int32_t item)
{
    if (!jumpRequested || jumpCount >= MaxJumps || tile == TileMagnet || velocity.y < 0.0f)
        return;
    ++jumpCount;
    velocity.y += item == ItemJump ? BoostJumpSpeed : JumpSpeed;
    onGround = false;
}

Vector3 Guy::move(float dt) const
{
    return Vector3{storedSum(position.x, static_cast<double>(velocity.x) * dt),
                   storedSum(position.y, static_cast<double>(velocity.y) * dt),
                   storedSum(position.z, static_cast<double>(velocity.z) * dt)};
}

// Floors are one-way: only a downward crossing of a floor can land a character, and a
// dying player falls through them all. The state is the live one of the play the step
// runs in: the running game's, or the tower check's own.
void Guy::touchFloor(const PlayState* play, const World* world, Vector3& next)
{
    if (play != nullptr && play->state == StateDying && solidWhileDying == 0)
        return;
    if (onGround) {
        const Map* level = levelAt(world, levelIndexOf(next.y));
        if (level == nullptr || !level->groundAt(next.x, next.z, FootRadius))
            onGround = false;
        return;
    }
    const int32_t before = levelIndexOf(position.y);
    const int32_t after = levelIndexOf(next.y);
    if (world == nullptr || after >= before)
        return;
    // A long step can cross more than one floor: the floors crossed are those of bands
    // before down to after + 1, and the highest solid one stops the fall. Only existing
    // levels can hold, which also bounds the search by the height of the tower.
    const int32_t highest = std::min(before, world->levelCount() - 1);
    const int32_t lowest = std::max(after + 1, 0);
    for (int32_t k = highest; k >= lowest; --k) {
        const Map* level = world->level(k);
        if (level != nullptr && level->groundAt(next.x, next.z, FootRadius)) {
            next.y = static_cast<float>(FloorHeight * k);
            velocity.y = 0.0f;
            onGround = true;
            jumpCount = 0;
            return;
        }
    }
}

// Turns the heading the short way round toward the direction of travel.
void Guy::turnToHeading(float dt)
{
    const float len = length(velocity);
    if (!(len > TurnMinSpeed))
        return;
    // Rounding can push the cosine a hair past 1, where acos has no answer.
    const double cosine = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(velocity.x) / len));
    float target = static_cast<float>(std::acos(cosine) * RadiansToDegrees);
    if (velocity.z > 0.0f)
        target = -target;
    target -= HeadingOffset;
    // The heading itself is never wrapped, so after many turns it can lie several turns
    // from the target: shift the target by as many whole turns as it takes to bring it
    // within half a turn. The count is worked out, not stepped, so a heading of any size
    // costs the same.
    const float apart = std::fabs(target - rotation.y);
    if (apart > HalfTurn) {
        const float turns = std::ceil((apart - HalfTurn) / FullTurn);
        target = rotation.y < target ? target - turns * FullTurn : target + turns * FullTurn;
    }
    rotation.y = approach(rotation.y, target, SteerRate, dt);
}
