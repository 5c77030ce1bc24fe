#pragma once

#include "scene/box.h"
#include "scene/vector3.h"

// How much of a box lies in the view volume.
enum Visibility {
    VisibilityNone,    // wholly outside: nothing of it can reach the window
    VisibilityPartial, // it may straddle a plane: what it holds is worth testing one by one
    VisibilityWhole,   // wholly inside: what it holds needs no more tests
};

// The six planes of what a camera sees, taken from a projection and a model-view matrix,
// in the coordinates that the model-view was applied to, and the eight corners where they
// meet. The tests are conservative: a box is called outside only when it lies more than
// CullMargin beyond a plane, or beyond every corner along one of its own axes, far more
// than the rounding of the renderer's own transform, so nothing called outside could have
// produced a fragment.
class ViewVolume {
public:
    // World units beyond a plane before anything counts as outside.
    static constexpr double CullMargin = 1.0;
    static constexpr int PlaneCount = 6;
    static constexpr int CornerCount = 8;
    static constexpr int MatrixSize = 16; // a 4 x 4 matrix, column by column

    // A volume no box lies outside of.
    ViewVolume() = default;
    // From column-major 4 x 4 matrices, as OpenGL stores them.
    static ViewVolume fromMatrices(const double projection[MatrixSize], const double modelView[MatrixSize]);
    // From the projection and model-view that OpenGL holds now: call right after the
    // camera's applyView for a volume in world coordinates.
    static ViewVolume fromCurrentMatrices();

    Visibility classify(const Box& box) const;
    bool isOutside(const Box& box) const { return classify(box) == VisibilityNone; }
    // True when the whole sphere lies outside.
    bool isSphereOutside(const Vector3& centre, float radius) const;
    // The same volume in coordinates whose origin lies at offset in these: for drawing
    // something that is translated by offset.
    ViewVolume shifted(const Vector3& offset) const;

private:
    // Points p with normal . p + distance >= 0 lie inside; the normals have unit length,
    // so distances are in the units of the coordinates.
    struct Plane {
        double x = 0.0, y = 0.0, z = 0.0;
        double distance = 0.0;
    };
    struct Point {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    // Where three planes meet; false when two of them run parallel.
    static bool meet(const Plane& a, const Plane& b, const Plane& c, Point& at);
    // True when every corner lies beyond the box on one of its axes.
    bool cornersMissBox(const Box& box) const;

    Plane planes[PlaneCount]; // left, right, bottom, top, near, far
    // A box can lie outside the volume with no plane alone to show it: a level above the
    // camera that reaches from in front of it to behind it. The corners catch those.
    Point corners[CornerCount];
    bool hasCorners = false; // false when the planes do not meet in eight points
};
