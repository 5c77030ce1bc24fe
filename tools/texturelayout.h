// Where each mesh part finds its colours in its texture. Shared by the mesh
// and texture generators so both agree.
#pragma once

#include "meshbuilder.h"

namespace content {

struct UvBox {
    float s0;
    float t0;
    float s1;
    float t1;
};

// booster.png: the pad's top picture in the lower left quarter, flat
// colour swatches in bands down the right half.
struct BoosterLayout {
    UvBox padTop;
    Vec2 plate;
    Vec2 column;
    Vec2 coil;
    Vec2 rim;
};
inline constexpr BoosterLayout boosterLayout{
    {0.0f, 0.0f, 0.5f, 0.5f}, {0.75f, 0.125f}, {0.75f, 0.375f}, {0.75f, 0.625f}, {0.75f, 0.875f}};

// beacon.png: pole stripes on the left half, swatches on the right.
struct BeaconLayout {
    UvBox pole;
    Vec2 base;
    Vec2 collar;
    Vec2 lamp;
};
inline constexpr BeaconLayout beaconLayout{
    {0.0f, 0.0f, 0.5f, 1.0f}, {0.75f, 0.125f}, {0.75f, 0.375f}, {0.75f, 0.75f}};

// enemy.png and player.png: the body wraps around below bodyTop (seam at
// the back, face at s = 0.5); swatches for the small parts above it.
struct EnemyLayout {
    float bodyTop;
    Vec2 horn;
    Vec2 spike;
};
inline constexpr EnemyLayout enemyLayout{0.875f, {0.125f, 0.9375f}, {0.375f, 0.9375f}};

struct PlayerLayout {
    float bodyTop;
    Vec2 eyeWhite;
    Vec2 pupil;
};
inline constexpr PlayerLayout playerLayout{0.875f, {0.125f, 0.9375f}, {0.375f, 0.9375f}};

// tower.jpg: bricks wrapping once around the column and repeating every 200
// units of height; the collars show a thin band of it.
struct TowerLayout {
    float collarBand0;
    float collarBand1;
    Vec2 cap;
};
inline constexpr TowerLayout towerLayout{0.0f, 0.05f, {0.5f, 0.5f}};

}  // namespace content
