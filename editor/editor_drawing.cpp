#include "editor/editor_drawing.h"

#include "scene/gl.h"
#include "world/map.h"

#include <algorithm>

namespace {
// The lines float this far above the floor, over the flat tiles.
constexpr float LineLift = 4.0f;
constexpr float LineWidth = 3.0f;
// A cell's frame stays this share of a cell inside its edges, so neighbours' frames part.
constexpr float FrameInset = 0.06f;
// A route step's diamond keeps clear of the cell's frame, so a marker on the cell shows both.
constexpr float DiamondInset = 0.2f;

// Lines without depth test, lights or textures, in the colour, around draw().
template <class Draw> void withLineState(const Vector3& colour, Draw draw)
{
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(LineWidth);
    glColor3f(colour.x, colour.y, colour.z);
    draw();
    glPopAttrib();
}

// Draws the loop of corners (x, z in cells from the grid's low corner) on the level's floor.
void drawLoop(const Map& level, const float (*corners)[2], int count, const Vector3& colour, GLenum mode)
{
    const double lowX = -(level.width + 1) * 0.5 * level.cellWidth;
    const double lowZ = -(level.depth + 1) * 0.5 * level.cellDepth;
    const auto y = static_cast<float>(FloorHeight * level.levelIndex + LineLift);
    withLineState(colour, [&] {
        glBegin(mode);
        for (int i = 0; i < count; ++i)
            glVertex3f(static_cast<float>(lowX + corners[i][0] * level.cellWidth), y,
                       static_cast<float>(lowZ + corners[i][1] * level.cellDepth));
        glEnd();
    });
}

void drawBox(const Map& level, float x0, float z0, float x1, float z1, const Vector3& colour)
{
    const float corners[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    drawLoop(level, corners, 4, colour, GL_LINE_LOOP);
}
}

void drawLevelEdge(const Map& level, const Vector3& colour)
{
    drawBox(level, 0.0f, 0.0f, static_cast<float>(level.width), static_cast<float>(level.depth), colour);
}

void drawCellFrame(const Map& level, int32_t x, int32_t z, const Vector3& colour)
{
    drawBox(level, x + FrameInset, z + FrameInset, x + 1 - FrameInset, z + 1 - FrameInset, colour);
}

void drawCellsFrame(const Map& level, int32_t x0, int32_t z0, int32_t x1, int32_t z1, const Vector3& colour)
{
    drawBox(level, static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(z0, z1)),
            static_cast<float>(std::max(x0, x1) + 1), static_cast<float>(std::max(z0, z1) + 1), colour);
}

void drawCellMarker(const Map& level, int32_t x, int32_t z, const Vector3& colour)
{
    drawCellFrame(level, x, z, colour);
    const float lo = FrameInset, hi = 1 - FrameInset;
    const float cross[4][2] = {{x + lo, z + lo}, {x + hi, z + hi}, {x + hi, z + lo}, {x + lo, z + hi}};
    drawLoop(level, cross, 4, colour, GL_LINES);
}

void drawCellDiamond(const Map& level, int32_t x, int32_t z, const Vector3& colour)
{
    const float mid = 0.5f, near = DiamondInset, far = 1 - DiamondInset;
    const float corners[4][2] = {{x + mid, z + near}, {x + far, z + mid}, {x + mid, z + far}, {x + near, z + mid}};
    drawLoop(level, corners, 4, colour, GL_LINE_LOOP);
}

void drawWorldLine(const std::vector<Vector3>& points, const Vector3& colour)
{
    if (points.size() < 2)
        return;
    withLineState(colour, [&] {
        glBegin(GL_LINE_STRIP);
        for (const Vector3& p : points)
            glVertex3f(p.x, p.y + LineLift, p.z);
        glEnd();
    });
}
