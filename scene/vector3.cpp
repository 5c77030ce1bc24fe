/*
 * Vector helpers for normalizing and for finding where a line meets a plane; they work in double
 * and round each result back to float.
 */
#include "scene/vector3.h"

#include <cmath>

namespace {
// Below this |normal . direction| a line counts as parallel to the plane.
constexpr float ParallelLimit = 0.0001f;
}

Vector3 normalized(Vector3 v)
{
    const float len = length(v);
    // A zero length would divide by zero, so the zero vector is returned as it is.
    if (len == 0.0f)
        return v;
    const double l = len;
    return Vector3{static_cast<float>(v.x / l), static_cast<float>(v.y / l), static_cast<float>(v.z / l)};
}

void normalize(Vector3& v)
{
    v = normalized(v);
}

Vector3 intersectLinePlane(const Vector3& a, const Vector3& b, const Vector3& normal, float offset)
{
    const Vector3 d{static_cast<float>(static_cast<double>(b.x) - a.x),
                    static_cast<float>(static_cast<double>(b.y) - a.y),
                    static_cast<float>(static_cast<double>(b.z) - a.z)};
    const float den = static_cast<float>(static_cast<double>(normal.x) * d.x +
                                         static_cast<double>(normal.y) * d.y +
                                         static_cast<double>(normal.z) * d.z);
    // A NaN denominator, from non-finite input, and a near-parallel line both give back a.
    if (std::isnan(den) || std::fabs(static_cast<double>(den)) <= static_cast<double>(ParallelLimit))
        return a;
    const float p = static_cast<float>(static_cast<double>(normal.x) * a.x +
                                       static_cast<double>(normal.y) * a.y +
                                       static_cast<double>(normal.z) * a.z);
    // The result is a - t * d, so t solves normal . (a - t d) + offset = 0. For a at the origin, b
    // = (0,0,2) and the plane z = 1 (normal (0,0,1), offset -1): d = (0,0,2), den = 2, p = 0, t =
    // -0.5, giving (0,0,1).
    const float t = static_cast<float>((static_cast<double>(p) + offset) / den);
    return Vector3{static_cast<float>(a.x - static_cast<double>(static_cast<float>(static_cast<double>(t) * d.x))),
                   static_cast<float>(a.y - static_cast<double>(static_cast<float>(static_cast<double>(t) * d.y))),
                   static_cast<float>(a.z - static_cast<double>(static_cast<float>(static_cast<double>(t) * d.z)))};
}
