#include "scene/view_volume.h"

#include "scene/gl.h"

#include <cmath>

namespace {
// Row i of a column-major 4 x 4 matrix times column j of another.
double product(const double* a, const double* b, int i, int j)
{
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        sum += a[4 * k + i] * b[4 * j + k];
    return sum;
}

// The plane's part of n . p for the box corner farthest along n (or, with farthest
// false, nearest). An axis the normal does not lean on adds nothing, so that an
// unbounded box gives an infinite distance rather than 0 * infinity.
double along(double normal, float low, float high, bool farthest)
{
    if (normal > 0.0)
        return normal * (farthest ? high : low);
    if (normal < 0.0)
        return normal * (farthest ? low : high);
    return 0.0;
}
}

ViewVolume ViewVolume::fromMatrices(const double projection[MatrixSize], const double modelView[MatrixSize])
{
    double clip[MatrixSize];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            clip[4 * j + i] = product(projection, modelView, i, j);
    }
    // A point is seen when -w <= x, y, z <= w in clip space: each bound is a plane made of
    // the fourth row plus or minus one of the others (left, right, bottom, top, near, far).
    ViewVolume volume;
    for (int p = 0; p < PlaneCount; ++p) {
        const int row = p / 2;
        const double sign = p % 2 == 0 ? 1.0 : -1.0;
        Plane plane;
        plane.x = clip[3] + sign * clip[row];
        plane.y = clip[7] + sign * clip[4 + row];
        plane.z = clip[11] + sign * clip[8 + row];
        plane.distance = clip[15] + sign * clip[12 + row];
        const double length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
        // A plane without a direction would cut nothing away; it stays the plane that holds everything.
        if (length > 0.0 && std::isfinite(length)) {
            plane.x /= length;
            plane.y /= length;
            plane.z /= length;
            plane.distance /= length;
            volume.planes[p] = plane;
        }
    }
    // Corner k takes the right plane for bit 0, the top one for bit 1, the far one for bit 2.
    volume.hasCorners = true;
    for (int k = 0; k < CornerCount; ++k) {
        const Plane& side = volume.planes[k & 1];
        const Plane& level = volume.planes[2 + ((k >> 1) & 1)];
        const Plane& depth = volume.planes[4 + ((k >> 2) & 1)];
        if (!meet(side, level, depth, volume.corners[k]))
            volume.hasCorners = false;
    }
    return volume;
}

bool ViewVolume::meet(const Plane& a, const Plane& b, const Plane& c, Point& at)
{
    const auto cross = [](const Plane& u, const Plane& v) {
        return Point{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    };
    const Point bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
    const double determinant = a.x * bc.x + a.y * bc.y + a.z * bc.z;
    constexpr double Parallel = 1e-12;
    if (!(std::fabs(determinant) > Parallel))
        return false;
    at.x = -(a.distance * bc.x + b.distance * ca.x + c.distance * ab.x) / determinant;
    at.y = -(a.distance * bc.y + b.distance * ca.y + c.distance * ab.y) / determinant;
    at.z = -(a.distance * bc.z + b.distance * ca.z + c.distance * ab.z) / determinant;
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

ViewVolume ViewVolume::fromCurrentMatrices()
{
    double projection[MatrixSize];
    double modelView[MatrixSize];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    return fromMatrices(projection, modelView);
}

Visibility ViewVolume::classify(const Box& box) const
{
    if (isEmpty(box))
        return VisibilityNone;
    bool whole = true;
    for (const Plane& plane : planes) {
        const double farthest = along(plane.x, box.min.x, box.max.x, true) +
                                along(plane.y, box.min.y, box.max.y, true) +
                                along(plane.z, box.min.z, box.max.z, true) + plane.distance;
        if (farthest < -CullMargin)
            return VisibilityNone;
        const double nearest = along(plane.x, box.min.x, box.max.x, false) +
                               along(plane.y, box.min.y, box.max.y, false) +
                               along(plane.z, box.min.z, box.max.z, false) + plane.distance;
        if (!(nearest >= 0.0))
            whole = false;
    }
    if (whole)
        return VisibilityWhole;
    return cornersMissBox(box) ? VisibilityNone : VisibilityPartial;
}

bool ViewVolume::cornersMissBox(const Box& box) const
{
    if (!hasCorners)
        return false;
    const auto allBeyond = [this](double Point::*axis, float low, float high) {
        bool below = true;
        bool above = true;
        for (const Point& corner : corners) {
            below = below && corner.*axis < low - CullMargin;
            above = above && corner.*axis > high + CullMargin;
        }
        return below || above;
    };
    return allBeyond(&Point::x, box.min.x, box.max.x) || allBeyond(&Point::y, box.min.y, box.max.y) ||
           allBeyond(&Point::z, box.min.z, box.max.z);
}

bool ViewVolume::isSphereOutside(const Vector3& centre, float radius) const
{
    for (const Plane& plane : planes) {
        const double side = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.distance;
        if (side < -(static_cast<double>(radius) + CullMargin))
            return true;
    }
    return false;
}

ViewVolume ViewVolume::shifted(const Vector3& offset) const
{
    ViewVolume moved = *this;
    for (Plane& plane : moved.planes)
        plane.distance += plane.x * offset.x + plane.y * offset.y + plane.z * offset.z;
    for (Point& corner : moved.corners) {
        corner.x -= offset.x;
        corner.y -= offset.y;
        corner.z -= offset.z;
    }
    return moved;
}
