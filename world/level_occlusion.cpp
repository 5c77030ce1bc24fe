#include "world/level_occlusion.h"

#include "assets/mesh.h"
#include "scene/eye_point.h"
#include "scene/gl.h"

#include <algorithm>

namespace {
// Offset of a vertex's position among its floats (GL_T2F_N3F_V3F).
constexpr int PositionOffset = 5;
// The box stands this far off the meshes on every side, so that rounding can never put a
// surface of the level in front of the box face that stands for it.
constexpr float BoxMargin = 1.0f;
// An eye closer to the box than this may have the near plane cut into its front faces; a
// camera's near plane and the corners of its window on it lie well within this distance.
constexpr float NearClearance = 50.0f;

constexpr int BoxVertexCount = 36;

bool eyeNear(const Vector3& eye, const LevelBox& box)
{
    return eye.x > box.low.x - NearClearance && eye.x < box.high.x + NearClearance &&
           eye.y > box.low.y - NearClearance && eye.y < box.high.y + NearClearance &&
           eye.z > box.low.z - NearClearance && eye.z < box.high.z + NearClearance;
}

// The box's twelve triangles, counter-clockwise seen from outside.
void drawBox(const LevelBox& box)
{
    const float x0 = box.low.x, y0 = box.low.y, z0 = box.low.z;
    const float x1 = box.high.x, y1 = box.high.y, z1 = box.high.z;
    const GLfloat corners[8][3] = {
        {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
        {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
    };
    // Each face as two triangles of corner numbers.
    const int faces[BoxVertexCount] = {
        4, 5, 6, 4, 6, 7, // +z
        1, 0, 3, 1, 3, 2, // -z
        5, 1, 2, 5, 2, 6, // +x
        0, 4, 7, 0, 7, 3, // -x
        7, 6, 2, 7, 2, 3, // +y
        0, 1, 5, 0, 5, 4, // -y
    };
    GLfloat vertices[BoxVertexCount][3];
    for (int i = 0; i < BoxVertexCount; ++i)
        std::copy(corners[faces[i]], corners[faces[i]] + 3, vertices[i]);
    glInterleavedArrays(GL_V3F, 0, vertices);
    glDrawArrays(GL_TRIANGLES, 0, BoxVertexCount);
}
}

void growToMeshes(const Map::MeshList& meshes, LevelBox& box)
{
    for (const auto& mesh : meshes) {
        const std::vector<float>& v = mesh->vertices;
        for (size_t i = PositionOffset; i + 2 < v.size(); i += Mesh::FloatsPerVertex) {
            box.low = Vector3{std::min(box.low.x, v[i]), std::min(box.low.y, v[i + 1]), std::min(box.low.z, v[i + 2])};
            box.high =
                Vector3{std::max(box.high.x, v[i]), std::max(box.high.y, v[i + 1]), std::max(box.high.z, v[i + 2])};
        }
    }
}

LevelBox levelBox(const Map& map, const LevelBox& cell)
{
    // The first and last columns and rows that can draw.
    int32_t lowX = map.width, highX = -1, lowZ = map.depth, highZ = -1;
    auto take = [&](int32_t x, int32_t z) {
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowZ = std::min(lowZ, z);
        highZ = std::max(highZ, z);
    };
    if (!map.cells.empty()) {
        for (int32_t layer = LayerTiles; layer < std::min(map.layerCount, LayerItems + 1); ++layer) {
            for (int32_t z = 0; z < map.depth; ++z) {
                for (int32_t x = 0; x < map.width; ++x) {
                    if (map.getCell(x, z, layer) != 0)
                        take(x, z);
                }
            }
        }
    }
    if (map.cursorX >= 0 && map.cursorX < map.width && map.cursorZ >= 0 && map.cursorZ < map.depth)
        take(map.cursorX, map.cursorZ);
    LevelBox box;
    if (highX < 0) {
        box.low = Vector3{1.0f, 1.0f, 1.0f};
        return box;
    }
    // The centres of the first and the last cell along each axis.
    const double firstX = (lowX - map.width * 0.5) * map.cellWidth, lastX = (highX - map.width * 0.5) * map.cellWidth;
    const double firstZ = (lowZ - map.depth * 0.5) * map.cellDepth, lastZ = (highZ - map.depth * 0.5) * map.cellDepth;
    box.low = Vector3{static_cast<float>(firstX + cell.low.x) - BoxMargin, cell.low.y - BoxMargin,
                      static_cast<float>(firstZ + cell.low.z) - BoxMargin};
    box.high = Vector3{static_cast<float>(lastX + cell.high.x) + BoxMargin, cell.high.y + BoxMargin,
                       static_cast<float>(lastZ + cell.high.z) + BoxMargin};
    return box;
}

bool OcclusionTest::boxHidden(const LevelBox& box)
{
    if (box.low.x > box.high.x)
        return false; // nothing to draw, and nothing worth a pause to find out

    if (!GLEW_VERSION_1_5 || eyeNear(eyeInModelSpace(), box))
        return false;
    if (query == 0)
        glGenQueries(1, &query);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    drawBox(box);
    glEndQuery(GL_SAMPLES_PASSED);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    return samples == 0;
}
