// Every file the game ships in data/, loaded the way the game loads it: meshes through
// Mesh (with their textures through the resource cache), images through DevIL, the
// lighting programs through the driver, the levels through Map.

#include "app/game.h"
#include "assets/mesh.h"
#include "assets/resource_cache.h"
#include "support/gl_window.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
// The world file's level count must equal this exactly.
constexpr int ShippedLevels = 24;
// The largest tile code accepted, so codes 0 to 8 are valid and 9 is not.
constexpr int TileKinds = 8;
// The largest item code accepted, so 0 to 3 are valid.
constexpr int ItemKinds = 3;
// A normal's length may lie between 0.999 and 1.001.
constexpr double NormalTolerance = 1e-3;

// A mesh file under data/ and the most triangles it may have.
struct MeshBudget {
    const char* file;
    int maxTriangles;
};
// Every cell is drawn with its own call, so triangle counts are budgets.
const MeshBudget ShippedMeshes[] = {
    {"basetile.msh", 24},  {"icetile.msh", 24},   {"uptile.msh", 24},   {"downtile.msh", 24},
    {"lefttile.msh", 24},  {"righttile.msh", 24}, {"magtile.msh", 24},  {"savetile.msh", 24},
    {"jump.msh", 200},     {"evilguy.msh", 600},  {"savep.msh", 200},   {"towersection.msh", 500},
    {"blobbyguy.msh", 600},
};

using Point = std::array<float, 3>;

// Meshes are stored without indices, FloatsPerVertex floats to a vertex, so triangle t uses
// vertices 3t, 3t + 1 and 3t + 2. The position is the three floats from offset 5 of a vertex, and
// the test reads the normal from offset 2.
Point vertexPosition(const Mesh& mesh, size_t vertex)
{
    const size_t at = vertex * Mesh::FloatsPerVertex + 5;
    return {mesh.vertices[at], mesh.vertices[at + 1], mesh.vertices[at + 2]};
}

// Closed: every edge is met exactly once in each direction by the triangles.
bool isClosed(const Mesh& mesh)
{
    // Edges are keyed on exact float positions, so two triangles meet only when their shared
    // corners are equal bit for bit. Each edge is counted in the direction the triangle runs, from
    // a to b.
    std::map<std::pair<Point, Point>, int> edges;
    for (int t = 0; t < mesh.triangleCount; ++t) {
        for (int i = 0; i < 3; ++i) {
            const Point a = vertexPosition(mesh, static_cast<size_t>(t) * 3 + i);
            const Point b = vertexPosition(mesh, static_cast<size_t>(t) * 3 + (i + 1) % 3);
            ++edges[{a, b}];
        }
    }
    // Each directed edge must occur once, and its reverse must occur once too. An edge on a border
    // has no reverse, and a face given twice gives a count of 2; either way the mesh is not
    // closed.
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

// Positive for counter-clockwise faces seen from outside.
double signedVolume(const Mesh& mesh)
{
    // Adds a · (b × c) / 6 for each triangle, the signed volume of the tetrahedron it forms with
    // the origin. For a closed mesh the sum does not depend on where the origin is. The triangle
    // (1,0,0), (0,1,0), (0,0,1) adds 1 * (1 * 1 - 0 * 0) / 6 = 1/6.
    double volume = 0.0;
    for (int t = 0; t < mesh.triangleCount; ++t) {
        const Point a = vertexPosition(mesh, static_cast<size_t>(t) * 3);
        const Point b = vertexPosition(mesh, static_cast<size_t>(t) * 3 + 1);
        const Point c = vertexPosition(mesh, static_cast<size_t>(t) * 3 + 2);
        // The products are taken in double, so rounding in float does not swamp small volumes.
        volume += (a[0] * (static_cast<double>(b[1]) * c[2] - static_cast<double>(b[2]) * c[1]) -
                   a[1] * (static_cast<double>(b[0]) * c[2] - static_cast<double>(b[2]) * c[0]) +
                   a[2] * (static_cast<double>(b[0]) * c[1] - static_cast<double>(b[1]) * c[0])) /
                  6.0;
    }
    // For a mesh that is not closed the sum has no inside or outside meaning, which is why only
    // closed meshes are checked.
    return volume;
}

// The game as far as loading needs it: a resource cache on a real GL context, in the
// project folder, in the editor state so that levels keep their enemy markers.
class ShippedData : public ::testing::Test {
protected:
    // The GL window is made first, so the resource cache can create textures and programs on a
    // current context.
    void SetUp() override
    {
        ensureGlWindow();
        game = std::make_unique<Game>(PresetWindowed);
        game->state = StateEditor;
        // A global pointer to the game, set here and cleared in TearDown so it never names a Game
        // that has been destroyed.
        theGame = game.get();
        dir.copyShippedData();
    }
    void TearDown() override
    {
        // The Game is destroyed before the global that points to it is cleared.
        game.reset();
        theGame = nullptr;
    }

    // Declared before game, so it is destroyed after it, and the copied data outlives the Game
    // that loaded from it.
    TempDataDir dir;
    std::unique_ptr<Game> game;
};
}

// Loads every listed mesh the way the game does. It must print nothing on standard error, have
// triangles within its budget and unit normals, and have a texture. Each closed mesh must also
// have its faces wound outward.
TEST_F(ShippedData, EveryMeshIsNonEmptyWithinBudgetWithUnitNormalsOutwardWindingAndATexture)
{
    int closedMeshes = 0;
    for (const MeshBudget& shipped : ShippedMeshes) {
        SCOPED_TRACE(shipped.file);
        // Standard error is captured around the load, so any warning the loader prints fails this
        // mesh.
        testing::internal::CaptureStderr();
        const Mesh mesh(std::string("data/") + shipped.file, game->resources.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // ASSERT returns from the whole test, so an empty mesh ends the checks of every mesh after
        // it too.
        ASSERT_GT(mesh.triangleCount, 0);
        EXPECT_LE(mesh.triangleCount, shipped.maxTriangles);
        // Three vertices per triangle, since the mesh has no index list.
        for (size_t v = 0; v < static_cast<size_t>(mesh.triangleCount) * 3; ++v) {
            const float* n = &mesh.vertices[v * Mesh::FloatsPerVertex + 2];
            const double len = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                                         static_cast<double>(n[2]) * n[2]);
            // The first bad normal ends the test, so one faulty mesh does not flood the log.
            ASSERT_NEAR(len, 1.0, NormalTolerance) << "normal of vertex " << v;
        }
        // Open meshes are counted out of the winding check, since their signed volume means
        // nothing.
        if (isClosed(mesh)) {
            ++closedMeshes;
            EXPECT_GT(signedVolume(mesh), 0.0) << "faces wound inward";
        }
        EXPECT_GT(mesh.texture, 0) << "its texture did not load";
    }
    // Printed so the log shows how many meshes the winding check covered.
    std::printf("%d of %zu meshes are closed\n", closedMeshes, std::size(ShippedMeshes));
    // At least one closed mesh must exist, or the winding check would pass without checking
    // anything.
    EXPECT_GT(closedMeshes, 0);
}

// Every PNG and JPEG at the top level of data must load to a texture. At least one JPEG must be
// among them, and the texture named "test" must load as well.
TEST_F(ShippedData, EveryImageLoadsThroughDevIL)
{
    int images = 0;
    bool jpeg = false;
    // Not recursive, so only the top level of data is scanned.
    for (const auto& entry : fs::directory_iterator("data")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".png" && extension != ".jpg")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++images;
        jpeg = jpeg || extension == ".jpg";
        // Textures are asked for by file name without its extension.
        EXPECT_GT(game->resources->getTexture(entry.path().stem().string()), 0);
    }
    EXPECT_GT(images, 0);
    EXPECT_TRUE(jpeg) << "no JPEG image: that loading path goes unused";
    EXPECT_GT(game->resources->getTexture("test"), 0);
}

// Both lighting programs must build with nothing printed on standard output, which is where a
// compile log would appear, and each must get an id above 0.
TEST_F(ShippedData, BothLightingProgramsCompileWithoutAnErrorLine)
{
    testing::internal::CaptureStdout();
    const int32_t vertex = game->resources->getProgram("vtxLight");
    const int32_t fragment = game->resources->getProgram("frgLight");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GT(vertex, 0);
    EXPECT_GT(fragment, 0);
}

// The world file's count must be the shipped number of levels. Each level must load with nothing
// printed on standard error and have two layers and a non-empty grid. Every tile and item code
// must be within its known range.
TEST_F(ShippedData, EveryLevelHasTwoLayersAndOnlyKnownCodes)
{
    std::ifstream worldFile(WorldFile);
    int count = 0;
    // The world file begins with the number of levels.
    ASSERT_TRUE(worldFile >> count);
    ASSERT_EQ(count, ShippedLevels);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(World::levelFileName(k));
        testing::internal::CaptureStderr();
        // Loaded with a null third argument, which is enough to read the cells.
        const Map level(World::levelFileName(k), k, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // ASSERT stops the test here, because every check that follows reads both layers.
        ASSERT_EQ(level.layerCount, 2);
        ASSERT_GT(level.width, 0);
        ASSERT_GT(level.depth, 0);
        for (int z = 0; z < level.depth; ++z) {
            for (int x = 0; x < level.width; ++x) {
                const int32_t tile = level.getCell(x, z, LayerTiles);
                const int32_t item = level.getCell(x, z, LayerItems);
                // Both bounds are inclusive, so 0 (no tile) and TileKinds itself pass.
                EXPECT_TRUE(tile >= 0 && tile <= TileKinds) << "tile " << tile << " at " << x << ", " << z;
                EXPECT_TRUE(item >= 0 && item <= ItemKinds) << "item " << item << " at " << x << ", " << z;
            }
        }
    }
}
