#pragma once

#include "assets/mesh.h"
#include "scene/vector3.h"
#include "world/map.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

class Map;
class PlayState;
class TextureLookup;
class World;

// Radius of the circle probed under a character for floor and tile.
constexpr float FootRadius = 43.0f;
// Downward acceleration while airborne, units/s^2.
constexpr float Gravity = 3000.0f;
// Vertical speed never falls below -MaxFallSpeed while airborne.
constexpr float MaxFallSpeed = 3000.0f;
// Upward speed added by a jump, and by a jump made on a jump booster.
constexpr float JumpSpeed = 1200.0f;
constexpr float BoostJumpSpeed = 2000.0f;
// Speed toward which a conveyor drives a character.
constexpr float ConveyorSpeed = 600.0f;
// Rate per second at which velocity and heading approach their targets.
constexpr float SteerRate = 10.0f;
// The heading follows the velocity only above this speed.
constexpr float TurnMinSpeed = 5.0f;
// Steering speed on a magnet tile, as a fraction of the character's speed.
constexpr float MagnetSpeedFactor = 0.5f;
// Jumps allowed between two landings.
constexpr int32_t MaxJumps = 1;

// The level band of a height: floor(y / FloorHeight), so every negative height is below level 0.
inline int32_t levelIndexOf(float y);

// The level of band k in the world, or null when there is none.
Map* levelAt(const World* world, int32_t k);

// A character that walks, slides on ice, rides conveyors, jumps and falls through the
// tower. Player and Enemy write the steering inputs, then run this physics step.
class Guy : public Mesh {
public:
    explicit Guy(const std::string& meshFile, TextureLookup* textures = nullptr);
    // A body of the shape of a mesh read before, shared: its file is not read again and
    // its triangles are not copied.
    explicit Guy(std::shared_ptr<const Mesh> shape);
    ~Guy() override;

    // One physics step: probe, steer, vertical speed, jump, move, floor contact, heading.
    void update(const FrameContext* ctx) override;
    // At rest in the air at where, with no steering and no jump used: the start of a life,
    // and of every move the tower check plays out. The heading stays as it was.
    void placeAt(const Vector3& where);

    Vector3 velocity;             // units per second
    float speed = 0.0f;           // steering speed, set by the derived class
    bool onGround = false;
    int32_t jumpCount = 0;        // jumps since the last landing
    int32_t solidWhileDying = 0;  // 1: floors still hold it while the player is dying
    bool jumpRequested = false;   // steering inputs, written every step and cleared by it
    float moveX = 0.0f;           // within [-1, 1]
    float moveZ = 0.0f;
    // The horizontal velocity the last step steered toward (y unused); on ice, the velocity
    // kept. The tower check reads it to tell a character that has stopped for good.
    Vector3 steerTarget;
    // The heading is only how the character looks: characters that are never drawn (the
    // tower check's) skip turning it, which nothing else reads.
    bool turnsToHeading = true;

private:
    void probe(const World* world, int32_t& tile, int32_t& item) const;
    void steer(int32_t tile, float dt);
    void applyGravity(float dt);
    void jump(int32_t tile, int32_t item);
    Vector3 move(float dt) const;
    void touchFloor(const PlayState* play, const World* world, Vector3& next);
    void turnToHeading(float dt);
};

// Truncation toward zero, held inside int32 (a NaN height counts as band 0).
inline int32_t truncatedBand(double quotient)
{
    constexpr double Lowest = -2147483647.0;
    constexpr double Highest = 2147483647.0;
    if (std::isnan(quotient))
        return 0;
    return static_cast<int32_t>(quotient < Lowest ? Lowest : (quotient > Highest ? Highest : quotient));
}

// Asked several times a physics step: defined here to be inlined.
inline int32_t levelIndexOf(float y)
{
    if (!(y < 0.0f))
        return truncatedBand(static_cast<double>(y) / FloorHeight);
    return -1 - truncatedBand(-static_cast<double>(y) / FloorHeight);
}
