#include "world/map.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

// Characters move in continuous coordinates; these queries turn a horizontal
// position into a cell. A point on the border between two cells belongs to the
// cell with the higher index, and truncation toward zero lets points up to one
// cell beyond the low edges still count as column or row 0.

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

// Grid index of a coordinate; quotients beyond int32 (or NaN) land far outside the grid.
int32_t cellIndex(float p, int32_t count, float size)
{
    const double quotient = (static_cast<double>(p) + (static_cast<double>(count) + 1.0) * size * 0.5) / size;
    if (!(quotient > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0))
        return std::numeric_limits<int32_t>::min();
    if (!(quotient < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(quotient);
}

float rimCoordinate(float centre, float radius, float direction)
{
    const float offset = static_cast<float>(static_cast<double>(radius) * direction);
    return static_cast<float>(static_cast<double>(centre) + offset);
}
}

void Map::cellOf(float x, float z, int32_t& column, int32_t& row) const
{
    column = cellIndex(x, width, cellWidth);
    row = cellIndex(z, depth, cellDepth);
}

int32_t Map::itemAt(float x, float z) const
{
    int32_t column, row;
    cellOf(x, z, column, row);
    if (!contains(column, row, LayerItems))
        return 0;
    const int32_t code = cells[(static_cast<size_t>(LayerItems) * depth + row) * width + column];
    return code > 0 ? code : 0;
}

// The positive tile code under a point, or 0.
int32_t Map::tileCodeAt(float x, float z) const
{
    int32_t column, row;
    cellOf(x, z, column, row);
    if (!contains(column, row, LayerTiles))
        return 0;
    const int32_t code = cells[static_cast<size_t>(row) * width + column];
    return code > 0 ? code : 0;
}

int32_t Map::tileAt(float x, float z, float radius) const
{
    if (const int32_t centre = tileCodeAt(x, z))
        return centre;
    for (const RimDirection& d : rimDirections()) {
        if (const int32_t code = tileCodeAt(rimCoordinate(x, radius, d.cosine), rimCoordinate(z, radius, d.sine)))
            return code;
    }
    return 0;
}

bool Map::groundAt(float x, float z, float radius) const
{
    for (const RimDirection& d : rimDirections()) {
        if (tileCodeAt(rimCoordinate(x, radius, d.cosine), rimCoordinate(z, radius, d.sine)) != 0)
            return true;
    }
    return false;
}
