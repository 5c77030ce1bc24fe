#include "world/cell_occlusion.h"

#include "assets/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace {
// How many of the first levels drawn below the eye serve as roofs. The highest see the
// levels under them shrunk the most, so they hide the most; more would cost time for little.
constexpr size_t MaxRoofLevels = 2;
// A roof this close below the eye may be cut by the near plane, and a ray through the cut
// part meets nothing. Farther than this, any point the camera can see lies well beyond its
// near plane (10 units, with a 70 degree view).
constexpr float NearClearance = 50.0f;
// A box's shadow must stay this far inside a roof's border, far more than the renderer's
// rounding of either, so the roof covers every pixel the box could reach.
constexpr double EdgeMargin = 1.0;
// A box must lie this far below the roof, far more than the depth buffer can tell apart at
// the tower's distances, so the roof wins every depth test against it.
constexpr float DepthMargin = 10.0f;

struct Corner {
    float x, y, z;
    bool operator<(const Corner& other) const
    {
        return std::tie(x, y, z) < std::tie(other.x, other.y, other.z);
    }
    bool operator==(const Corner& other) const { return x == other.x && y == other.y && z == other.z; }
};

bool isFinite(const Box& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

// Twice the area of the triangle's shadow on the floor; positive when its front face looks
// up (counter-clockwise seen from above).
double upwardArea2(const Corner& a, const Corner& b, const Corner& c)
{
    return (static_cast<double>(b.z) - a.z) * (static_cast<double>(c.x) - a.x) -
           (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.z) - a.z);
}
}

Roof roofOf(const Mesh& mesh)
{
    Roof roof;
    std::vector<std::array<Corner, 3>> upward;
    double area2 = 0.0;
    constexpr size_t PositionOffset = 5; // x, y, z follow s, t, nx, ny, nz
    const size_t triangles = std::min(static_cast<size_t>(std::max(mesh.triangleCount, 0)),
                                      mesh.vertices.size() / Mesh::FloatsPerTriangle);
    for (size_t t = 0; t < triangles; ++t) {
        std::array<Corner, 3> triangle;
        for (size_t i = 0; i < 3; ++i) {
            const float* v = &mesh.vertices[(t * 3 + i) * Mesh::FloatsPerVertex + PositionOffset];
            // A position that is not a finite number cannot be reasoned about.
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
                return roof;
            triangle[i] = Corner{v[0], v[1], v[2]};
        }
        const double twice = upwardArea2(triangle[0], triangle[1], triangle[2]);
        if (twice > 0.0) {
            upward.push_back(triangle);
            area2 += twice;
        }
    }
    if (upward.empty())
        return roof;

    float minX = upward[0][0].x, maxX = minX, minZ = upward[0][0].z, maxZ = minZ;
    float low = upward[0][0].y, high = low;
    for (const auto& triangle : upward) {
        for (const Corner& c : triangle) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minZ = std::min(minZ, c.z);
            maxZ = std::max(maxZ, c.z);
            low = std::min(low, c.y);
            high = std::max(high, c.y);
        }
    }
    const double rectangle = (static_cast<double>(maxX) - minX) * (static_cast<double>(maxZ) - minZ);
    constexpr double AreaTolerance = 1e-6;
    // The faces' shadows fill the rectangle exactly once: no gap, no overlap, no fold.
    if (!(rectangle > 0.0) || std::fabs(area2 / 2.0 - rectangle) > AreaTolerance * rectangle)
        return roof;

    // Every edge is shared by exactly two upward faces, corner for corner, or lies on the
    // rectangle's border at the lowest height: the surface has no crack a ray could pass.
    std::map<std::pair<Corner, Corner>, int> edges;
    for (const auto& triangle : upward) {
        for (size_t i = 0; i < 3; ++i) {
            Corner a = triangle[i], b = triangle[(i + 1) % 3];
            if (b < a)
                std::swap(a, b);
            ++edges[{a, b}];
        }
    }
    auto onBorder = [&](const Corner& a, const Corner& b) {
        const bool sameSide = (a.x == minX && b.x == minX) || (a.x == maxX && b.x == maxX) ||
                              (a.z == minZ && b.z == minZ) || (a.z == maxZ && b.z == maxZ);
        return sameSide && a.y == low && b.y == low;
    };
    for (const auto& [edge, count] : edges) {
        if (count > 2 || (count == 1 && !onBorder(edge.first, edge.second)))
            return roof;
    }

    roof.valid = true;
    roof.low = low;
    roof.high = high;
    roof.minX = minX;
    roof.maxX = maxX;
    roof.minZ = minZ;
    roof.maxZ = maxZ;
    return roof;
}

void CellOcclusion::beginFrame(const Vector3& eyeInWorld, const Map::MeshList& tileMeshes, int32_t cursorAt,
                               const CellCursor& editorCursor)
{
    eye = eyeInWorld;
    cursorLevel = cursorAt;
    cursor = editorCursor;
    roofLevels.clear();
    hiddenTotal = 0;
    const Mesh* first = tileMeshes.empty() ? nullptr : tileMeshes.front().get();
    if (roofs.size() != tileMeshes.size() || roofsOf != first) {
        roofs.clear();
        for (const auto& mesh : tileMeshes)
            roofs.push_back(roofOf(*mesh));
        roofsOf = first;
    }
}

void CellOcclusion::levelDrawn(const Map& map, const Vector3& floor)
{
    if (roofLevels.size() >= MaxRoofLevels || map.cells.empty() || map.layerCount <= LayerTiles)
        return;
    if (!(eye.y - floor.y > NearClearance))
        return;
    roofLevels.push_back(RoofLevel{&map, floor, showsCursor(map, cursorLevel)});
}

bool CellOcclusion::findHidden(const Map& map, const Vector3& floor)
{
    const size_t cellCount = map.cells.empty() ? 0 : static_cast<size_t>(map.width) * static_cast<size_t>(map.depth);
    hiddenCells.assign(cellCount, 0);
    if (roofLevels.empty() || cellCount == 0)
        return false;
    const bool editing = showsCursor(map, cursorLevel);
    const int32_t layers = std::min(map.layerCount, LayerItems + 1);
    bool allHidden = true;
    for (int32_t z = 0; z < map.depth; ++z) {
        for (int32_t x = 0; x < map.width; ++x) {
            // The box around what the cell draws, in world coordinates.
            Box box;
            for (int32_t layer = LayerTiles; layer < layers; ++layer) {
                const Map::MeshList& meshes = layer == LayerTiles ? map.tileMeshes : map.itemMeshes;
                const int32_t code = drawnCode(map, x, z, layer, editing ? &cursor : nullptr);
                if (code > 0 && code <= static_cast<int32_t>(meshes.size()))
                    box = unite(box, meshes[static_cast<size_t>(code - 1)]->bounds);
            }
            if (isEmpty(box))
                continue;
            const Vector3 centre = map.cellCentre(x, z);
            box = shifted(box, Vector3{floor.x + centre.x, floor.y, floor.z + centre.z});
            const bool hidden = std::any_of(roofLevels.begin(), roofLevels.end(),
                                            [&](const RoofLevel& level) { return underRoof(level, box); });
            if (hidden) {
                hiddenCells[static_cast<size_t>(z) * static_cast<size_t>(map.width) + static_cast<size_t>(x)] = 1;
                ++hiddenTotal;
            } else {
                allHidden = false;
            }
        }
    }
    return allHidden;
}

bool CellOcclusion::underRoof(const RoofLevel& level, const Box& box) const
{
    if (!isFinite(box) || !(eye.y > box.max.y))
        return false;
    // The box's shadow, cast from the eye, on a plane at the given height.
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0;
    auto shadowAt = [&](double planeY) {
        const double nearT = (eye.y - planeY) / (static_cast<double>(eye.y) - box.max.y);
        const double farT = (eye.y - planeY) / (static_cast<double>(eye.y) - box.min.y);
        const double xs[] = {eye.x + (box.min.x - static_cast<double>(eye.x)) * nearT,
                             eye.x + (box.max.x - static_cast<double>(eye.x)) * nearT,
                             eye.x + (box.min.x - static_cast<double>(eye.x)) * farT,
                             eye.x + (box.max.x - static_cast<double>(eye.x)) * farT};
        const double zs[] = {eye.z + (box.min.z - static_cast<double>(eye.z)) * nearT,
                             eye.z + (box.max.z - static_cast<double>(eye.z)) * nearT,
                             eye.z + (box.min.z - static_cast<double>(eye.z)) * farT,
                             eye.z + (box.max.z - static_cast<double>(eye.z)) * farT};
        minX = *std::min_element(std::begin(xs), std::end(xs));
        maxX = *std::max_element(std::begin(xs), std::end(xs));
        minZ = *std::min_element(std::begin(zs), std::end(zs));
        maxZ = *std::max_element(std::begin(zs), std::end(zs));
    };

    // The tile the shadow falls on: the one under the middle of its shadow on the floor.
    const Map& map = *level.map;
    if (!(box.max.y < level.floor.y))
        return false;
    shadowAt(level.floor.y);
    int32_t column = 0, row = 0;
    map.cellOf(static_cast<float>((minX + maxX) / 2.0) - level.floor.x,
               static_cast<float>((minZ + maxZ) / 2.0) - level.floor.z, column, row);
    if (!map.contains(column, row, LayerTiles))
        return false;
    const int32_t code = drawnCode(map, column, row, LayerTiles, level.editing ? &cursor : nullptr);
    if (code <= 0 || code > static_cast<int32_t>(roofs.size()))
        return false;
    const Roof& roof = roofs[static_cast<size_t>(code - 1)];
    if (!roof.valid)
        return false;

    const float roofLow = level.floor.y + roof.low;
    if (!(eye.y - (level.floor.y + roof.high) > NearClearance) || !(box.max.y < roofLow - DepthMargin))
        return false;
    shadowAt(roofLow);
    const Vector3 centre = map.cellCentre(column, row);
    const double roofX = static_cast<double>(level.floor.x) + centre.x;
    const double roofZ = static_cast<double>(level.floor.z) + centre.z;
    return minX > roofX + roof.minX + EdgeMargin && maxX < roofX + roof.maxX - EdgeMargin &&
           minZ > roofZ + roof.minZ + EdgeMargin && maxZ < roofZ + roof.maxZ - EdgeMargin;
}
