#pragma once

#include "characters/guy.h"

class Map;

extern const char* const EnemyMeshFile;

// Steering speed of an enemy: a little faster than the player.
constexpr float EnemySpeed = 320.0f;
// The player is caught closer than this (height difference included).
constexpr float CatchDistance = 42.0f;
// An enemy steers toward the player only while farther than this on the ground plane.
constexpr float ChaseMinDistance = 20.0f;
// How far ahead of itself an enemy probes for floor, and the radius of that probe.
constexpr float LookAhead = 50.0f;
constexpr float LookAheadRadius = 10.0f;
// An enemy blocked on one axis also stops on the other when the player is this close along it.
constexpr float AlignTolerance = 20.0f;
// What a catch does to the player: it is flung up and off the tower.
constexpr Vector3 CatchFling{-500.0f, 2500.0f, 300.0f};

// A computer-steered character that chases the player on its own level.
class Enemy : public Guy {
public:
    // The tower check's enemies, never drawn, are built from no mesh file at all.
    explicit Enemy(const std::string& meshFile = EnemyMeshFile, TextureLookup* textures = nullptr);
    // An enemy of the shape of the enemy mesh read once by the play state, which every
    // enemy shares.
    explicit Enemy(std::shared_ptr<const Mesh> shape);
    void update(const FrameContext* ctx) override;

    bool chasing = false; // on the player's level during play in the last step (for the chase sound)

private:
    void avoidEdges(const Map& level, const Vector3& target, float& dx, float& dz) const;
};

// Takes the level's enemies out of the world and destroys them: the play state starts the
// level afresh, or the level is read again.
void removeEnemies(Map& map);
