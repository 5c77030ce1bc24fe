#include "app/floor_clearance.h"

#include "world/map.h"

#include <algorithm>
#include <cmath>

namespace {
float floorPlane(int32_t k)
{
    return static_cast<float>(FloorHeight * k);
}
}

float heightClearOfFloors(float y, float subject, int32_t levels)
{
    // Under the first floor above the subject: the camera sees it from below, not through it.
    const auto above = static_cast<int32_t>(std::floor(static_cast<double>(subject) / FloorHeight)) + 1;
    if (above >= 0 && above < levels)
        y = std::min(y, floorPlane(above) - FloorSlabDepth - SlabClearance);

    // The floor whose plane is nearest: slabs lie a whole floor apart, so only it can hold y.
    const auto k = static_cast<int32_t>(std::lround(static_cast<double>(y) / FloorHeight));
    if (k < 0 || k >= levels)
        return y;
    const float top = floorPlane(k) + SlabClearance;
    const float bottom = floorPlane(k) - FloorSlabDepth - SlabClearance;
    if (y <= bottom || y >= top)
        return y;
    return subject >= floorPlane(k) ? top : bottom;
}
