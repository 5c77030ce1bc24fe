#include "app/game.h"
#include "assets/mesh.h"
#include "editor/editor.h"
#include "scene/camera.h"
#include "support/saving_pictures.h"
#include "support/view_set.h"
#include "world/cell_occlusion.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

using namespace testing_support;

namespace {

// A mesh of the given triangles, corners as x, y, z; the other vertex values are 0.
std::unique_ptr<Mesh> meshOf(std::initializer_list<std::initializer_list<Vector3>> triangles)
{
    auto mesh = std::make_unique<Mesh>("");
    for (const auto& triangle : triangles) {
        for (const Vector3& corner : triangle) {
            const float vertex[Mesh::FloatsPerVertex] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, corner.x, corner.y, corner.z};
            mesh->vertices.insert(mesh->vertices.end(), std::begin(vertex), std::end(vertex));
        }
    }
    mesh->triangleCount = static_cast<int32_t>(triangles.size());
    return mesh;
}

struct RoofCase {
    const char* name;
    std::unique_ptr<Mesh> (*make)();
    bool valid;
};

void PrintTo(const RoofCase& roofCase, std::ostream* out)
{
    *out << roofCase.name;
}

// A square top from -10 to 10 at height 0, counter-clockwise seen from above.
constexpr Vector3 A{-10.0f, 0.0f, -10.0f}, B{-10.0f, 0.0f, 10.0f}, C{10.0f, 0.0f, 10.0f}, D{10.0f, 0.0f, -10.0f};

const RoofCase RoofCases[] = {
    {"two halves of a square", [] { return meshOf({{A, B, C}, {A, C, D}}); }, true},
    // Each half-square's area is right, but the two share a side, not the diagonal: they
    // overlap in one quarter and leave another open.
    {"two triangles over the same side", [] { return meshOf({{A, B, C}, {A, B, D}}); }, false},
    {"one half only", [] { return meshOf({{A, B, C}}); }, false},
    // Four triangles whose corner (0, 0) lies on the other half's diagonal: a T-junction,
    // where a renderer may leave a crack.
    {"a vertex on another face's edge",
     [] {
         const Vector3 middle{0.0f, 0.0f, 0.0f};
         return meshOf({{A, B, middle}, {B, C, middle}, {A, C, D}});
     },
     false},
    // The same square tilted: its border is not at one height, so a ray could pass under
    // its high side and come out below its low one.
    {"a tilted square",
     [] {
         const Vector3 highB{-10.0f, 5.0f, 10.0f}, highC{10.0f, 5.0f, 10.0f};
         return meshOf({{A, highB, highC}, {A, highC, D}});
     },
     false},
    {"faces turned down", [] { return meshOf({{A, C, B}, {A, D, C}}); }, false},
    // A raised square in a ring at the same height but apart from it: the gap between them
    // lets rays through.
    {"a raised middle with a gap to its ring",
     [] {
         const Vector3 a{-5.0f, 2.0f, -5.0f}, b{-5.0f, 2.0f, 5.0f}, c{5.0f, 2.0f, 5.0f}, d{5.0f, 2.0f, -5.0f};
         return meshOf({{A, B, C}, {A, C, D}, {a, b, c}, {a, c, d}});
     },
     false},
};

class Roofs : public ::testing::TestWithParam<RoofCase> {};

TEST_P(Roofs, AreFoundOnlyWhereTheUpwardFacesCloseOverTheWholeRectangle)
{
    const std::unique_ptr<Mesh> mesh = GetParam().make();
    const Roof roof = roofOf(*mesh);
    EXPECT_EQ(roof.valid, GetParam().valid);
    if (roof.valid) {
        EXPECT_EQ(roof.minX, -10.0f);
        EXPECT_EQ(roof.maxZ, 10.0f);
        EXPECT_EQ(roof.low, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, Roofs, ::testing::ValuesIn(RoofCases));

// The shipped tile: a flat top at 0 that bevels down to -6 at the cell's 98-unit border,
// with sides down to -20 that face sideways and so take no part.
TEST(ShippedTileRoof, SpansTheWholeTileAtTheFootOfItsBevel)
{
    TempDataDir dir;
    dir.copyShippedData();
    const Mesh tile(dir.path() + "/data/basetile.msh");
    ASSERT_GT(tile.triangleCount, 0);
    const Roof roof = roofOf(tile);
    ASSERT_TRUE(roof.valid);
    EXPECT_EQ(roof.low, -6.0f);
    EXPECT_EQ(roof.high, 0.0f);
    EXPECT_EQ(roof.minX, -49.0f);
    EXPECT_EQ(roof.maxX, 49.0f);
    EXPECT_EQ(roof.minZ, -49.0f);
    EXPECT_EQ(roof.maxZ, 49.0f);
}

class CellsUnderRoofs : public ShippedTowerOnEachPath {
protected:
    // The view with every cell drawn and with the hidden ones left out, pixel for pixel;
    // returns how many cells were left out.
    int32_t expectSamePicture(const char* view)
    {
        ShippedTowerOnEachPath::expectSamePicture(&RenderOptions::skipCellsUnderRoofs, view);
        return game().world->cellOcclusion.hiddenCount();
    }
};
}

// Every view of the shipped tower must look exactly as it does with every cell drawn; from
// the summit, where the levels below show only through the gaps between tiles, most of
// their cells are left out.
TEST_P(CellsUnderRoofs, LeaveEveryViewOfTheShippedTowerAsItWas)
{
    for (const NamedView& view : viewSet()) {
        setUpView(game(), view.id);
        const int32_t hidden = expectSamePicture(view.name);
        if (view.id == ViewTop) {
            EXPECT_GT(hidden, 300) << "cells left out from the summit";
        }
    }
}

TEST_P(CellsUnderRoofs, LeaveFollowViewsAroundTheTowerAsTheyWere)
{
    setUpView(game(), ViewTop);
    int32_t hidden = 0;
    for (const FollowCamera& camera : FollowCameras) {
        game().followCamera->position = camera.eye;
        game().followCamera->target = camera.target;
        hidden += expectSamePicture(camera.name);
    }
    EXPECT_GT(hidden, 0);
}

// In the editor the cursor previews what a click would paint: a hole previewed in a roof
// lets the level below show through it.
TEST_P(CellsUnderRoofs, LeaveEditorViewsAsTheyWere)
{
    setUpView(game(), ViewEditorAll);
    for (const EditorCamera& camera : EditorCameras) {
        game().editorCamera->position = camera.position;
        game().editorCamera->rotation = Vector3{camera.pitch, camera.yaw, 0.0f};
        expectSamePicture(camera.name);
    }
    setUpView(game(), ViewEditorAll);
    CellCursor& cursor = game().editor->cursorCell;
    ASSERT_GE(cursor.x, 0);
    cursor.layer = LayerTiles;
    cursor.code = 0;
    expectSamePicture("a hole previewed under the mouse on level 7");
}

INSTANTIATE_TEST_SUITE_P(BothLightingPaths, CellsUnderRoofs, ::testing::ValuesIn(LightingPaths));
