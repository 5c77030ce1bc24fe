/*
 * Works on axis-aligned boxes in which min above max on any axis means empty, and each operation
 * checks for emptiness before doing arithmetic that would otherwise turn an empty box into a real
 * one.
 */
#include "scene/box.h"

#include <algorithm>
#include <cmath>

bool isEmpty(const Box& box)
{
    // The test is a negated all-within check, so a NaN coordinate also counts as empty because it
    // fails every comparison. A new box is empty because its min is +inf and its max is -inf.
    return !(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z);
}

Box unite(const Box& a, const Box& b)
{
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    Box both;
    both.min = Vector3{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)};
    both.max = Vector3{std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)};
    return both;
}

void include(Box& box, const Vector3& point)
{
    // No emptiness check is needed: on a new box, min(+inf, p) and max(-inf, p) both give p, so
    // the first point included makes a box of that single point.
    box.min = Vector3{std::min(box.min.x, point.x), std::min(box.min.y, point.y), std::min(box.min.z, point.z)};
    box.max = Vector3{std::max(box.max.x, point.x), std::max(box.max.y, point.y), std::max(box.max.z, point.z)};
}

Box shifted(const Box& box, const Vector3& offset)
{
    if (isEmpty(box))
        return box;
    Box moved;
    moved.min = Vector3{box.min.x + offset.x, box.min.y + offset.y, box.min.z + offset.z};
    moved.max = Vector3{box.max.x + offset.x, box.max.y + offset.y, box.max.z + offset.z};
    return moved;
}

Box swept(const Box& box, const Box& offsets)
{
    if (isEmpty(box) || isEmpty(offsets))
        return Box{};
    Box covered;
    // Lows are added to lows and highs to highs: x from 0 to 1, swept by offsets from -2 to 3,
    // covers -2 to 4.
    covered.min = Vector3{box.min.x + offsets.min.x, box.min.y + offsets.min.y, box.min.z + offsets.min.z};
    covered.max = Vector3{box.max.x + offsets.max.x, box.max.y + offsets.max.y, box.max.z + offsets.max.z};
    return covered;
}

float reachFromOrigin(const Box& box)
{
    if (isEmpty(box))
        return 0.0f;
    // Each axis takes its larger magnitude, so the corner is the farthest one. For x from -3 to 1,
    // y from 0 to 4 and z at 0, the reach is sqrt(9 + 16) = 5. The squares are summed in double so
    // that large coordinates cannot overflow a float before the root is taken.
    const double x = std::max(std::fabs(static_cast<double>(box.min.x)), std::fabs(static_cast<double>(box.max.x)));
    const double y = std::max(std::fabs(static_cast<double>(box.min.y)), std::fabs(static_cast<double>(box.max.y)));
    const double z = std::max(std::fabs(static_cast<double>(box.min.z)), std::fabs(static_cast<double>(box.max.z)));
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}
