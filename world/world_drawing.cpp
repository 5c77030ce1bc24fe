#include "world/world.h"

#include "assets/mesh.h"
#include "scene/eye_point.h"
#include "scene/gl.h"
#include "scene/render_options.h"
#include "scene/view_volume.h"

#include <algorithm>
#include <cmath>

namespace {
// The tower's sections stand from far below the floors to at least this height, and on up
// past the top floor of a taller tower.
constexpr int TowerBottom = -6000;
constexpr int TowerTop = 5400;
constexpr int TowerSectionHeight = 600;

// Where level k's floor lies in the world.
Vector3 floorOf(int32_t k)
{
    return Vector3{0.0f, static_cast<float>(FloorHeight * k), 0.0f};
}

bool isIdentity(const Object& object)
{
    const Vector3& p = object.position;
    const Vector3& r = object.rotation;
    const Vector3& s = object.scale;
    return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && s.x == 1.0f &&
           s.y == 1.0f && s.z == 1.0f;
}

// False only for a child that surely cannot show: a mesh without children of its own
// whose every point, however its transform turns and scales it, lies outside the volume.
bool mayShow(const Object& child, const ViewVolume& volume)
{
    const auto* mesh = dynamic_cast<const Mesh*>(&child);
    if (mesh == nullptr || !mesh->children.empty())
        return true;
    if (isEmpty(mesh->bounds))
        return false;
    const Vector3& s = child.scale;
    const float largestScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return !volume.isSphereOutside(child.position, reachFromOrigin(mesh->bounds) * largestScale);
}
// A level below the eye that showed when its box was last tested is drawn this many frames
// without testing it again.
constexpr int32_t FramesBetweenAsking = 8;
}

void World::draw(RenderContext* ctx)
{
    // What lies wholly outside the view is left out. The volume is in world coordinates,
    // which are the World's own as long as its transform is the identity.
    const ViewVolume* volume = ctx != nullptr && isIdentity(*this) ? ctx->viewVolume : nullptr;

    const int topFloor = FloorHeight * (levelCount() - 1);
    for (int y = TowerBottom; y < TowerTop || y <= topFloor; y += TowerSectionHeight) {
        const Vector3 at{0.0f, static_cast<float>(y), 0.0f};
        if (volume != nullptr && volume->isOutside(shifted(towerSection->bounds, at)))
            continue;
        glPushMatrix();
        glTranslatef(at.x, at.y, at.z);
        towerSection->render(ctx);
        glPopMatrix();
    }

    // The editor can show the edited level alone.
    if (ctx != nullptr && ctx->editing && ctx->hideInactiveLevels) {
        if (level(ctx->editedLevel) != nullptr)
            renderLevel(ctx->editedLevel, volume, ctx);
        return;
    }

    // Top level first: the cameras look down on the tower, so the depth test then spares
    // the software renderer most of the shading of the levels hidden below. A level wholly
    // outside the view is left out. So is a level below the eye that the levels drawn
    // between it and the eye cover wholly: its box is tested against the depth buffer
    // first, which costs the renderer a pause but spares it the level's vertices and
    // fragments. A level that showed when last asked will most likely show again, so it is
    // drawn without asking for a few frames.
    //
    // Most cells of a level below the eye lie under the tile roofs of the levels drawn
    // before it, seen only through them; those cells are left out too, found by
    // arithmetic alone. A level all of whose cells are found so needs no question at all.
    // Without options every saving is made.
    const RenderOptions* options = ctx != nullptr ? ctx->options : nullptr;
    const bool skipCovered = options == nullptr || options->skipCoveredLevels;
    const bool skipHiddenCells = options == nullptr || options->skipCellsUnderRoofs;
    framesUntilAsked.resize(levels.size(), 0);
    bool coverBelowEye = false; // a level below the eye has been drawn
    const Vector3 eye = eyeInModelSpace(); // in the World's space, asked once a frame
    cellOcclusion.beginFrame(eye, tileMeshes, cursorLevelOf(ctx), ctx != nullptr ? ctx->cursor : CellCursor{});
    coveredLevels = 0;
    for (int32_t k = levelCount() - 1; k >= 0; --k) {
        const auto slot = static_cast<size_t>(k);
        Map& map = *levels[slot];
        const Vector3 floor = floorOf(k);
        if (levelOutside(map, floor, volume))
            continue;
        glPushMatrix();
        glTranslatef(floor.x, floor.y, floor.z);
        const bool belowEye = eye.y - floor.y > cellContents.max.y;
        const bool cellsHidden = skipHiddenCells && belowEye && cellOcclusion.findHidden(map, floor);
        bool covered = cellsHidden && map.children.empty();
        if (!covered && skipCovered && coverBelowEye && belowEye && map.children.empty()) {
            if (framesUntilAsked[slot] > 0) {
                --framesUntilAsked[slot];
            } else {
                covered = occlusion.boxHidden(levelBox(map, cellContents, cursorShownOn(map, ctx)));
                framesUntilAsked[slot] = covered ? 0 : FramesBetweenAsking;
            }
        }
        if (covered) {
            ++coveredLevels;
        } else {
            const bool marked = skipHiddenCells && belowEye;
            drawLevel(map, floor, volume, marked ? &cellOcclusion.hidden() : nullptr, ctx);
            coverBelowEye = coverBelowEye || belowEye;
            cellOcclusion.levelDrawn(map, floor);
        }
        glPopMatrix();
    }

    // Then the enemies.
    if (volume == nullptr) {
        renderChildren(ctx);
        return;
    }
    for (Object* child : children) {
        if (!mayShow(*child, *volume))
            continue;
        glPushMatrix();
        child->applyTransform();
        child->render(ctx);
        glPopMatrix();
    }
}

bool World::levelOutside(const Map& map, const Vector3& floor, const ViewVolume* volume)
{
    return volume != nullptr && map.children.empty() && volume->isOutside(shifted(map.bounds(), floor));
}

void World::drawLevel(Map& map, const Vector3& floor, const ViewVolume* volume, const std::vector<uint8_t>* hidden,
                      RenderContext* ctx)
{
    if (volume != nullptr) {
        const ViewVolume levelVolume = volume->shifted(floor);
        map.renderVisible(ctx, &levelVolume, hidden);
    } else {
        map.renderVisible(ctx, nullptr, hidden);
    }
}

void World::renderLevel(int32_t k, const ViewVolume* volume, RenderContext* ctx)
{
    Map& map = *levels[static_cast<size_t>(k)];
    const Vector3 floor = floorOf(k);
    if (levelOutside(map, floor, volume))
        return;
    glPushMatrix();
    glTranslatef(floor.x, floor.y, floor.z);
    drawLevel(map, floor, volume, nullptr, ctx);
    glPopMatrix();
}
