#pragma once

#include "scene/box.h"
#include "scene/vector3.h"
#include "world/map.h"

#include <cstdint>
#include <vector>

class Mesh;

// The part of a tile that hides what lies under it from an eye above it: a rectangle of
// the mesh's own space over which its upward faces join into one unbroken surface, with
// every edge of that surface on the rectangle's border at the surface's lowest height. A
// ray from above the surface that reaches that height inside the rectangle must pass
// through a face turned towards it on the way.
struct Roof {
    bool valid = false;
    float low = 0.0f;  // the height of the surface's border, its lowest point
    float high = 0.0f; // its highest point
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
};

// The roof of a mesh; not valid when its upward faces leave a gap, overlap, meet at a
// vertex another face does not share, or end anywhere but on the border at one height.
Roof roofOf(const Mesh& mesh);

// Which cells of a level below the eye are hidden under the tile roofs of the levels drawn
// before it this frame. Levels are drawn from the top down, so a tile roof is in the depth
// buffer before anything under it is drawn; a cell whose every point is seen only through
// one roof can then add no fragment to the picture, and the renderer is spared rasterising
// it. Through the narrow gaps between tiles the levels below still show, so whole levels are
// rarely covered, but most of their cells are.
class CellOcclusion {
public:
    // Before the levels of a frame: the eye in the World's coordinates and the tile meshes,
    // whose roofs are worked out again only when the list changes; the level that previews
    // the editor's cursor (or NoCursorLevel) and that cursor.
    void beginFrame(const Vector3& eye, const Map::MeshList& tileMeshes, int32_t cursorLevel = NoCursorLevel,
                    const CellCursor& cursor = CellCursor{});
    // A level just drawn with its floor at `floor`: the first few below the eye serve as
    // roofs for the levels under them.
    void levelDrawn(const Map& map, const Vector3& floor);
    // Marks, one entry a cell (x fastest), the cells of `map` at `floor` that the roofs
    // hide; true when every cell that draws anything is hidden. Nothing is hidden before a
    // roof is drawn. The marks stay valid until the next call.
    bool findHidden(const Map& map, const Vector3& floor);
    const std::vector<uint8_t>& hidden() const { return hiddenCells; }
    // Cells hidden this frame, for tests and the frame benchmark.
    int32_t hiddenCount() const { return hiddenTotal; }

private:
    struct RoofLevel {
        const Map* map = nullptr;
        Vector3 floor;
        bool editing = false;
    };
    // True when every ray from the eye into `box` (world coordinates) passes under a roof of
    // `level` first.
    bool underRoof(const RoofLevel& level, const Box& box) const;

    Vector3 eye;
    int32_t cursorLevel = NoCursorLevel;
    CellCursor cursor;
    const Mesh* roofsOf = nullptr; // the first tile mesh the roofs were worked out for
    std::vector<Roof> roofs;       // by tile code - 1
    std::vector<RoofLevel> roofLevels;
    std::vector<uint8_t> hiddenCells;
    int32_t hiddenTotal = 0;
};
