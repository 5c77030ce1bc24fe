#include "contentmeshes.h"

#include "meshbuilder.h"
#include "texturelayout.h"

#include <cmath>

namespace content {

namespace {

constexpr float pi = 3.14159265358979323846f;

constexpr int tileBudget = 24;
constexpr int itemBudget = 200;
constexpr int characterBudget = 600;
constexpr int towerBudget = 500;

// Tiles: a slab whose top lies at y = 0; the top is inset and bevelled down
// to the outer edge so neighbouring cells read as separate tiles.
constexpr float cellSize = 100.0f;
constexpr float tileTopHalf = 44.0f;
constexpr float tileOuterHalf = 49.0f;
constexpr float tileBevelBottom = -6.0f;
constexpr float tileBottom = -20.0f;

// Direction of travel on the floor (x, z) for each tile mesh; the texture's
// "up" (growing t) runs along it.
struct FloorDirection {
    float x;
    float z;
};
constexpr FloorDirection towardMinusZ{0.0f, -1.0f};
constexpr FloorDirection towardPlusZ{0.0f, 1.0f};
constexpr FloorDirection towardMinusX{-1.0f, 0.0f};
constexpr FloorDirection towardPlusX{1.0f, 0.0f};

// Projects the tile from above onto its texture: t grows along the tile's
// direction and s to its right (seen from above, with -z at the top of the
// screen), so a picture drawn pointing up in the texture points along the
// direction in the world.
Vec2 tileUv(Vec3 p, FloorDirection along) {
    const float rightX = -along.z, rightZ = along.x;
    return {0.5f + (p.x * rightX + p.z * rightZ) / cellSize,
            0.5f + (p.x * along.x + p.z * along.z) / cellSize};
}

void addTileQuad(MeshBuilder& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward,
                 FloorDirection along) {
    mesh.addFacingQuad(a, b, c, d, tileUv(a, along), tileUv(b, along), tileUv(c, along),
                       tileUv(d, along), outward);
}

MeshBuilder makeTile(FloorDirection along) {
    MeshBuilder tile;
    const float in = tileTopHalf, out = tileOuterHalf;
    const Vec3 up{0, 1, 0}, down{0, -1, 0};
    addTileQuad(tile, {-in, 0, -in}, {in, 0, -in}, {in, 0, in}, {-in, 0, in}, up, along);
    addTileQuad(tile, {-out, tileBottom, -out}, {out, tileBottom, -out}, {out, tileBottom, out},
                {-out, tileBottom, out}, down, along);
    // The four edges: bevel from the top rim to the outer rim, then the side.
    const Vec3 sides[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        const Vec3 across{-side.z, 0, side.x};
        const Vec3 topA = side * in + across * in, topB = side * in - across * in;
        const Vec3 rimA = side * out + across * out + Vec3{0, tileBevelBottom, 0};
        const Vec3 rimB = side * out - across * out + Vec3{0, tileBevelBottom, 0};
        const Vec3 footA = Vec3{rimA.x, tileBottom, rimA.z};
        const Vec3 footB = Vec3{rimB.x, tileBottom, rimB.z};
        addTileQuad(tile, topA, topB, rimB, rimA, side + up, along);
        addTileQuad(tile, rimA, rimB, footB, footA, side, along);
    }
    return tile;
}

// Jump booster: a spring between a base plate and a striped pad.
MeshBuilder makeBooster() {
    const auto& layout = boosterLayout;
    MeshBuilder booster;
    constexpr int plateSegments = 10;
    constexpr int springSegments = 6;
    booster.append(makeFrustum(40, 36, 0, 6, plateSegments, swatch(layout.plate),
                               swatch(layout.plate), true));
    booster.append(makeFrustum(9, 9, 5, 31, springSegments, swatch(layout.column),
                               swatch(layout.column), true));
    const float coilBottoms[] = {9.0f, 16.5f, 24.0f};
    for (float y : coilBottoms) {
        booster.append(makeFrustum(22, 22, y, y + 4.5f, springSegments, swatch(layout.coil),
                                   swatch(layout.coil), true));
    }
    booster.append(makeFrustum(33, 35, 30, 37, plateSegments, swatch(layout.rim),
                               uvRect(layout.padTop.s0, layout.padTop.t0, layout.padTop.s1,
                                      layout.padTop.t1),
                               true));
    return booster;
}

// Save point: a tall beacon with a glowing lamp on a striped pole.
MeshBuilder makeBeacon() {
    const auto& layout = beaconLayout;
    MeshBuilder beacon;
    beacon.append(makeFrustum(30, 22, 0, 10, 8, swatch(layout.base), swatch(layout.base), false));
    beacon.append(makeFrustum(6, 6, 9, 118, 6,
                              uvRect(layout.pole.s0, layout.pole.t0, layout.pole.s1, layout.pole.t1),
                              swatch(layout.collar), true));
    beacon.append(makeFrustum(13, 10, 110, 117, 6, swatch(layout.collar), swatch(layout.collar),
                              true));
    constexpr float lampMiddle = 138.0f;
    constexpr int lampSegments = 8;
    const MeshBuilder lampHalf =
        makeFrustum(19, 0, 0, 24, lampSegments, swatch(layout.lamp), swatch(layout.lamp), false);
    beacon.append(lampHalf, Placement::translation({0, lampMiddle, 0}));
    beacon.append(lampHalf, Placement::translation({0, lampMiddle, 0}) * Placement::rotationX(pi));
    return beacon;
}

// Points a part built along +y so that it sticks out from the body towards
// the direction (around u, raised by elevation), based at distance from
// the origin.
Placement pointOutward(Vec3 origin, float u, float elevation, float distance) {
    const Vec3 direction =
        aroundDirection(u) * std::cos(elevation) + Vec3{0, std::sin(elevation), 0};
    return Placement::translation(origin + direction * distance) *
           Placement::rotationY(2.0f * pi * u) * Placement::rotationX(pi / 2.0f - elevation);
}

// Enemy: a red ball with horns and spikes, its angry face toward -z.
MeshBuilder makeEnemy() {
    const auto& layout = enemyLayout;
    MeshBuilder enemy;
    const Vec3 centre{0, 36, 0};
    enemy.append(makeEllipsoid(centre, {40, 36, 40}, 10, 7,
                               uvRect(0, 0, 1, layout.bodyTop)));
    const MeshBuilder horn = makeFrustum(7, 0, 0, 28, 6, swatch(layout.horn), swatch(layout.horn),
                                         true);
    // Horns lean outward and a little forward from the top of the head.
    constexpr float hornLean = 0.55f;
    constexpr float hornForward = 0.25f;
    for (float side : {1.0f, -1.0f}) {
        enemy.append(horn, Placement::translation({side * 17, 62, -6}) *
                               Placement::rotationX(-hornForward) *
                               Placement::rotationZ(-side * hornLean));
    }
    const MeshBuilder spike = makeFrustum(9, 0, 0, 22, 4, swatch(layout.spike),
                                          swatch(layout.spike), false);
    // Spikes around the back and sides; the front stays clear for the face.
    struct SpikeSpot {
        float u;
        float elevation;
    };
    const SpikeSpot spikes[] = {{0.0f, 0.1f},   {0.18f, 0.0f},  {0.82f, 0.0f},
                                {0.33f, -0.1f}, {0.67f, -0.1f}, {0.0f, 0.75f}};
    for (const SpikeSpot& spot : spikes) {
        enemy.append(spike, pointOutward(centre, spot.u, spot.elevation, 32.0f));
    }
    return enemy;
}

// Player: a friendly blob, wider at the bottom, with two big eyes on the
// front (-z) that stick up above the head so its facing shows from above.
MeshBuilder makePlayer() {
    const auto& layout = playerLayout;
    MeshBuilder player;
    constexpr float bodyHalfHeight = 37.0f;
    constexpr float bodyRadius = 41.0f;
    constexpr float bottomBulge = 0.18f;
    const Vec3 centre{0, bodyHalfHeight, 0};
    auto blob = [&](float u, float v) {
        const float latitude = (v - 0.5f) * pi;
        const float radius =
            bodyRadius * std::cos(latitude) * (1.0f - bottomBulge * std::sin(latitude));
        return aroundDirection(u) * radius +
               Vec3{0, bodyHalfHeight * (1.0f + std::sin(latitude)), 0};
    };
    player.append(makeLatLongSurface(blob, centre, 16, 12, uvRect(0, 0, 1, layout.bodyTop)));
    for (float side : {1.0f, -1.0f}) {
        player.append(makeEllipsoid({side * 14, 62, -24}, {11, 13, 10}, 8, 6,
                                    swatch(layout.eyeWhite)));
        player.append(makeEllipsoid({side * 14, 63, -32.5f}, {5, 6, 4}, 6, 4,
                                    swatch(layout.pupil)));
    }
    return player;
}

// Tower: four slim stone pillars with collars, 600 high, so that sections
// stacked every 600 continue each other seamlessly. They stand at the corners
// of the tower's cell, around the axis rather than on it: the follow camera
// looks down past them at whoever stands on the tower's cell and at the cells
// ahead of it.
MeshBuilder makeTowerSection() {
    constexpr float sectionHeight = 600.0f;
    constexpr float pillarRadius = 8.0f;
    constexpr float pillarOffset = 56.0f;  // from the axis along x and along z
    constexpr float collarRadius = 13.0f;
    constexpr float collarHalfHeight = 5.0f;
    constexpr float stretch = 200.0f;  // height covered by the texture once
    constexpr int sides = 6;
    MeshBuilder pillar;
    auto rim = [&](int i, float y) {
        return aroundDirection(static_cast<float>(i) / sides) * pillarRadius + Vec3{0, y, 0};
    };
    for (float y0 = 0.0f; y0 < sectionHeight; y0 += stretch) {
        const float y1 = y0 + stretch;
        for (int i = 0; i < sides; ++i) {
            const float s0 = static_cast<float>(i) / sides, s1 = static_cast<float>(i + 1) / sides;
            const Vec3 outward = aroundDirection((s0 + s1) * 0.5f);
            pillar.addFacingQuad(rim(i, y0), rim(i + 1, y0), rim(i + 1, y1), rim(i, y1), {s0, 0},
                                 {s1, 0}, {s1, 1}, {s0, 1}, outward);
        }
    }
    const Vec2 capUv = towerLayout.cap;
    for (int i = 0; i < sides; ++i) {
        pillar.addFacingTriangle({0, 0, 0}, rim(i + 1, 0), rim(i, 0), capUv, capUv, capUv,
                                 {0, -1, 0});
        pillar.addFacingTriangle({0, sectionHeight, 0}, rim(i, sectionHeight),
                                 rim(i + 1, sectionHeight), capUv, capUv, capUv, {0, 1, 0});
    }
    const float collarHeights[] = {100.0f, 300.0f, 500.0f};
    for (float y : collarHeights) {
        pillar.append(makeFrustum(collarRadius, collarRadius, y - collarHalfHeight,
                                  y + collarHalfHeight, sides,
                                  uvRect(0, towerLayout.collarBand0, 1, towerLayout.collarBand1),
                                  swatch(capUv), false));
    }
    MeshBuilder tower;
    for (float x : {-pillarOffset, pillarOffset}) {
        for (float z : {-pillarOffset, pillarOffset}) {
            tower.append(pillar, Placement::translation({x, 0, z}));
        }
    }
    return tower;
}

struct MeshJob {
    const char* name;
    MeshBuilder mesh;
    const char* texture;
    int budget;
};

}  // namespace

void writeAllMeshes(const std::string& folder) {
    const MeshJob jobs[] = {
        {"basetile", makeTile(towardMinusZ), "stone", tileBudget},
        {"icetile", makeTile(towardMinusZ), "ice", tileBudget},
        {"uptile", makeTile(towardMinusZ), "conveyor", tileBudget},
        {"downtile", makeTile(towardPlusZ), "conveyor", tileBudget},
        {"lefttile", makeTile(towardMinusX), "conveyor", tileBudget},
        {"righttile", makeTile(towardPlusX), "conveyor", tileBudget},
        {"magtile", makeTile(towardMinusZ), "magnet", tileBudget},
        {"savetile", makeTile(towardMinusZ), "savetile", tileBudget},
        {"jump", makeBooster(), "booster", itemBudget},
        {"evilguy", makeEnemy(), "enemy", itemBudget},
        {"savep", makeBeacon(), "beacon", itemBudget},
        {"towersection", makeTowerSection(), "tower", towerBudget},
        {"blobbyguy", makePlayer(), "player", characterBudget},
    };
    for (const MeshJob& job : jobs) {
        checkMesh(job.name, job.mesh, {job.budget, true});
        writeMesh(folder, job.name, job.mesh, job.texture);
    }
}

}  // namespace content
