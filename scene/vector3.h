#pragma once

#include <cmath>

// Positions, rotation angles (degrees), scales, velocities and directions.
// Sums and differences are written out per component where they are needed.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Euclidean length, rounded to float.
inline float length(const Vector3& v);

// The unit vector along v. The zero vector stays the zero vector (callers that
// steer by a direction then simply do not move).
Vector3 normalized(Vector3 v);
void normalize(Vector3& v);

// One smoothing step of every follow movement: moves current toward target by
// rate * dt of the remaining gap and never overshoots it.
inline float approach(float current, float target, float rate, float dt);

// The point where the line through a and b meets the plane normal . X + offset = 0,
// or a when the line runs (almost) parallel to the plane.
Vector3 intersectLinePlane(const Vector3& a, const Vector3& b, const Vector3& normal, float offset);

// The physics step calls these many times a step: they are defined here to be inlined.
inline float length(const Vector3& v)
{
    const double x = v.x, y = v.y, z = v.z;
    const float squared = static_cast<float>(x * x + y * y + z * z);
    return static_cast<float>(std::sqrt(static_cast<double>(squared)));
}

inline float approach(float current, float target, float rate, float dt)
{
    const double gap = static_cast<double>(target) - current;
    const float next = static_cast<float>(current + (rate * gap) * dt);
    if (gap * (static_cast<double>(target) - next) < 0.0)
        return target;
    return next;
}
