#pragma once

#include "scene/object.h"

// A view from the camera's position and rotation, inverted, with a perspective.
// Cameras are not part of the scene tree; the game applies the active one each frame.
// The matrices a camera's applyView loads, column-major as OpenGL keeps them, computed in
// single precision in the same steps as OpenGL, so that what is picked with them is what
// the picture shows.
struct ViewMatrices {
    double modelView[16];
    double projection[16];
};

class Camera : public Object {
public:
    Camera() = default;

    // Loads the projection and the view, leaving the matrix mode at model-view.
    virtual void applyView();
    // The same matrices, without touching OpenGL.
    virtual ViewMatrices viewMatrices() const;

    float fieldOfView = 70.0f; // vertical, degrees
    float aspect = 1.0f;       // viewport width / height
    float nearPlane = 10.0f;
    float farPlane = 10000.0f;
};

// Looks from its position at target with +y up; its rotation plays no part.
class LookAtCamera : public Camera {
public:
    LookAtCamera() = default;
    void applyView() override;
    ViewMatrices viewMatrices() const override;

    Vector3 target;
};

// Unit direction of the ray under the mouse (window pixels, origin top-left) for the
// matrices and viewport OpenGL holds now: call the camera's applyView first.
Vector3 mouseRayDirection(int32_t mouseX, int32_t mouseY);
// The same for the given matrices and a viewport of width x height pixels at the window's
// origin, without reading OpenGL's state.
Vector3 mouseRayDirection(const ViewMatrices& matrices, int32_t width, int32_t height, int32_t mouseX,
                          int32_t mouseY);
