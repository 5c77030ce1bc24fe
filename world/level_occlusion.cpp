#include "world/level_occlusion.h"

#include "assets/mesh.h"
#include "scene/eye_point.h"
#include "scene/gl.h"

#include <algorithm>
#include <cmath>

namespace {
// The box stands this far off the meshes on every side, so that rounding can never put a
// surface of the level in front of the box face that stands for it.
constexpr float BoxMargin = 1.0f;
// An eye closer to the box than this may have the near plane cut into its front faces; a
// camera's near plane and the corners of its window on it lie well within this distance.
constexpr float NearClearance = 50.0f;

constexpr int BoxVertexCount = 36;

bool isFinite(const Box& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

bool eyeNear(const Vector3& eye, const Box& box)
{
    return eye.x > box.min.x - NearClearance && eye.x < box.max.x + NearClearance &&
           eye.y > box.min.y - NearClearance && eye.y < box.max.y + NearClearance &&
           eye.z > box.min.z - NearClearance && eye.z < box.max.z + NearClearance;
}

// The box's twelve triangles, counter-clockwise seen from outside.
void drawBox(const Box& box)
{
    const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const float x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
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

Box levelBox(const Map& map, const Box& cell, const CellCursor* cursor)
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
    if (cursor != nullptr && cursor->x >= 0 && cursor->x < map.width && cursor->z >= 0 && cursor->z < map.depth)
        take(cursor->x, cursor->z);
    Box box;
    if (highX < 0)
        return Box{};
    // The centres of the first and the last cell along each axis.
    const Vector3 first = map.cellCentre(lowX, lowZ), last = map.cellCentre(highX, highZ);
    box.min = Vector3{static_cast<float>(static_cast<double>(first.x) + cell.min.x) - BoxMargin, cell.min.y - BoxMargin,
                      static_cast<float>(static_cast<double>(first.z) + cell.min.z) - BoxMargin};
    box.max = Vector3{static_cast<float>(static_cast<double>(last.x) + cell.max.x) + BoxMargin, cell.max.y + BoxMargin,
                      static_cast<float>(static_cast<double>(last.z) + cell.max.z) + BoxMargin};
    return box;
}

bool OcclusionTest::boxHidden(const Box& box)
{
    // Nothing to draw is not worth a pause to find out; a mesh that cannot be bounded
    // gives a box that cannot be drawn.
    if (isEmpty(box) || !isFinite(box))
        return false;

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
