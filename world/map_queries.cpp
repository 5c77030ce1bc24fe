#include "world/map.h"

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
