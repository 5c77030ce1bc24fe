#include "world/map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

// Characters move in continuous coordinates; these queries turn a horizontal
// position into a cell (the cell of a point is worked out in map.h).

namespace {
constexpr int RimPointCount = 16;
constexpr double Pi = 3.141592653589793;
constexpr double RimStep = 0.125; // of pi, between neighbouring rim points

struct RimDirection {
    float cosine;
    float sine;
};

// The 16 directions of the foot circle, counter-clockwise from +x toward +z,
// rounded exactly as the physics expects so results on cell borders repeat.
const std::array<RimDirection, RimPointCount>& rimDirections()
{
    static const std::array<RimDirection, RimPointCount> directions = [] {
        std::array<RimDirection, RimPointCount> table{};
        for (int i = 0; i < RimPointCount; ++i) {
            const float theta = static_cast<float>(i * Pi * RimStep);
            table[static_cast<size_t>(i)] = {static_cast<float>(std::cos(static_cast<double>(theta))),
                                             static_cast<float>(std::sin(static_cast<double>(theta)))};
        }
        return table;
    }();
    return directions;
}

float rimCoordinate(float centre, float radius, float direction)
{
    const float offset = static_cast<float>(static_cast<double>(radius) * direction);
    return static_cast<float>(static_cast<double>(centre) + offset);
}

// True when no cell that a circle's rim can reach has a tile, so that no rim point need be
// asked (a look ahead over an edge). A rim point, rounded, lies within the circle's box rounded the same way, and the
// cell of a coordinate never falls as the coordinate grows, so the rim's cells are among
// those the box's corners span: at most two by two for a circle narrower than a cell. A
// wider circle is never answered so.
bool rimOverHoles(const Map& map, float x, float z, float radius)
{
    int32_t lowColumn = 0, lowRow = 0, highColumn = 0, highRow = 0;
    map.cellOf(rimCoordinate(x, radius, -1.0f), rimCoordinate(z, radius, -1.0f), lowColumn, lowRow);
    map.cellOf(rimCoordinate(x, radius, 1.0f), rimCoordinate(z, radius, 1.0f), highColumn, highRow);
    const int64_t columnLow = std::min(lowColumn, highColumn), columnHigh = std::max(lowColumn, highColumn);
    const int64_t rowLow = std::min(lowRow, highRow), rowHigh = std::max(lowRow, highRow);
    if (columnHigh - columnLow > 1 || rowHigh - rowLow > 1)
        return false;
    for (int64_t row = rowLow; row <= rowHigh; ++row) {
        for (int64_t column = columnLow; column <= columnHigh; ++column) {
            const auto c = static_cast<int32_t>(column), r = static_cast<int32_t>(row);
            if (map.contains(c, r, LayerTiles) && map.cells[static_cast<size_t>(r) * map.width + c] > 0)
                return false;
        }
    }
    return true;
}
}

int32_t Map::itemAt(float x, float z) const
{
    int32_t column, row;
    cellOf(x, z, column, row);
    if (!contains(column, row, LayerItems) || itemTaken(column, row))
        return 0;
    const int32_t code = cells[(static_cast<size_t>(LayerItems) * depth + row) * width + column];
    return code > 0 ? code : 0;
}

int32_t Map::tileAt(float x, float z, float radius) const
{
    if (const int32_t centre = tileCodeAt(x, z))
        return centre;
    // Over a hole, as a look ahead over an edge mostly is, the rim need not be walked.
    if (rimOverHoles(*this, x, z, radius))
        return 0;
    for (const RimDirection& d : rimDirections()) {
        if (const int32_t code = tileCodeAt(rimCoordinate(x, radius, d.cosine), rimCoordinate(z, radius, d.sine)))
            return code;
    }
    return 0;
}

bool Map::groundAt(float x, float z, float radius) const
{
    // No shortcut over holes: asked mostly of a character standing on a floor, where the
    // first rim point answers.
    for (const RimDirection& d : rimDirections()) {
        if (tileCodeAt(rimCoordinate(x, radius, d.cosine), rimCoordinate(z, radius, d.sine)) != 0)
            return true;
    }
    return false;
}
