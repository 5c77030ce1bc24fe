/*
 * Builds a camera's projection and view in two ways: applyView loads them into OpenGL's matrix
 * stacks, and viewMatrices recomputes the same products in single precision without touching
 * OpenGL, so picking matches the drawn picture. The view is the camera's inverse: turns by the
 * negated rotation about z, then x, then y, then a translation by the negated position.
 * LookAtCamera replaces that with gluLookAt's basis and keeps the base projection.
 * mouseRayDirection unprojects a window pixel at the near and far depths, from either OpenGL's
 * current matrices or given ones.
 */
#include "scene/camera.h"

#include "scene/gl.h"

#include <cmath>

void Camera::applyView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-rotation.z, 0.0f, 0.0f, 1.0f);
    glRotatef(-rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(-rotation.y, 0.0f, 1.0f, 0.0f);
    glTranslatef(-position.x, -position.y, -position.z);
}

void LookAtCamera::applyView()
{
    // The base call sets the projection and leaves model-view current. The identity then discards
    // the base rotation and translation so that gluLookAt alone forms the view.
    Camera::applyView();
    glLoadIdentity();
    gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
}

namespace {
constexpr double Pi = 3.14159265358979323846;

// A column-major 4 x 4 matrix in single precision, as OpenGL's matrix stacks hold it.
struct Matrix {
    float m[16];
};

Matrix identity()
{
    Matrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// a * b, as glMultMatrix multiplies the current matrix a by b.
Matrix times(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    }
    return r;
}

// glRotatef about one of the axes (axis 0, 1 or 2).
Matrix turn(float degrees, int axis)
{
    const auto s = static_cast<float>(std::sin(degrees * Pi / 180.0));
    const auto c = static_cast<float>(std::cos(degrees * Pi / 180.0));
    Matrix r = identity();
    // The two axes other than the one turned about, in cyclic order. For axis 0 they are 1 and 2,
    // which puts s at row 2, column 1 and -s at row 1, column 2, as glRotatef about x does.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3; // the plane turned, in order
    r.m[a * 4 + a] = c;
    r.m[b * 4 + b] = c;
    r.m[a * 4 + b] = s;
    r.m[b * 4 + a] = -s;
    return r;
}

Matrix translation(float x, float y, float z)
{
    Matrix r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// gluPerspective's matrix, computed in double and kept in single precision.
Matrix perspective(double fieldOfView, double aspect, double zNear, double zFar)
{
    const double radians = fieldOfView / 2.0 * Pi / 180.0;
    // With the default field of view of 70 degrees, the half-angle is 35 degrees, so the cotangent
    // is about 1.428.
    const double cotangent = std::cos(radians) / std::sin(radians);
    const double deltaZ = zFar - zNear;
    Matrix r{};
    r.m[0] = static_cast<float>(cotangent / aspect);
    r.m[5] = static_cast<float>(cotangent);
    // With the default near plane of 10 and far plane of 10000, this is -10010 / 9990, about
    // -1.002, and element 14 is -200000 / 9990, about -20.02.
    r.m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    r.m[11] = -1.0f;
    r.m[14] = static_cast<float>(-2.0 * zNear * zFar / deltaZ);
    return r;
}

void toDoubles(const Matrix& matrix, double* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = matrix.m[i];
}
}

ViewMatrices Camera::viewMatrices() const
{
    // This uses the same order as applyView's glRotatef and glTranslatef calls, so the
    // single-precision product matches what OpenGL builds.
    Matrix view = times(identity(), turn(-rotation.z, 2));
    view = times(view, turn(-rotation.x, 0));
    view = times(view, turn(-rotation.y, 1));
    view = times(view, translation(-position.x, -position.y, -position.z));
    ViewMatrices matrices{};
    toDoubles(view, matrices.modelView);
    toDoubles(perspective(fieldOfView, aspect, nearPlane, farPlane), matrices.projection);
    return matrices;
}

ViewMatrices LookAtCamera::viewMatrices() const
{
    // Only the projection is kept from the base; the model-view is overwritten below.
    ViewMatrices matrices = Camera::viewMatrices();
    // gluLookAt's matrix: computed in double, multiplied in single precision.
    double forward[3] = {static_cast<double>(target.x) - position.x, static_cast<double>(target.y) - position.y,
                         static_cast<double>(target.z) - position.z};
    const double up[3] = {0.0, 1.0, 0.0};
    auto normalize = [](double* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length != 0.0) {
            v[0] /= length;
            v[1] /= length;
            v[2] /= length;
        }
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    // When the target equals the position, forward has zero length, normalize leaves it at zero,
    // and the basis collapses.
    normalize(forward);
    double side[3], newUp[3];
    cross(forward, up, side);
    normalize(side);
    cross(side, forward, newUp);
    Matrix look = identity();
    for (int i = 0; i < 3; ++i) {
        // Rows 0, 1 and 2 of the upper 3 x 3 become side, up and -forward, which is gluLookAt's
        // layout.
        look.m[i * 4 + 0] = static_cast<float>(side[i]);
        look.m[i * 4 + 1] = static_cast<float>(newUp[i]);
        look.m[i * 4 + 2] = static_cast<float>(-forward[i]);
    }
    const Matrix view = times(look, translation(-position.x, -position.y, -position.z));
    toDoubles(view, matrices.modelView);
    return matrices;
}

Vector3 mouseRayDirection(int32_t mouseX, int32_t mouseY)
{
    ViewMatrices matrices{};
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, matrices.modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, matrices.projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    return mouseRayDirection(matrices, viewport[2], viewport[3], mouseX, mouseY);
}

Vector3 mouseRayDirection(const ViewMatrices& matrices, int32_t width, int32_t height, int32_t mouseX,
                          int32_t mouseY)
{
    const GLdouble* modelView = matrices.modelView;
    const GLdouble* projection = matrices.projection;
    const GLint viewport[4] = {0, 0, width, height};

    // Mouse rows grow downwards, window rows upwards.
    const GLdouble winX = mouseX;
    // For a window 600 pixels high, mouse row 0, the top, becomes window row 600.
    const GLdouble winY = static_cast<GLdouble>(viewport[3]) - mouseY;
    GLdouble nearX, nearY, nearZ, farX, farY, farZ;
    // Depth 0 unprojects to the near plane and depth 1 to the far plane, and their difference
    // gives the ray's direction.
    gluUnProject(winX, winY, 0.0, modelView, projection, viewport, &nearX, &nearY, &nearZ);
    gluUnProject(winX, winY, 1.0, modelView, projection, viewport, &farX, &farY, &farZ);

    const float dx = static_cast<float>(farX - nearX);
    const float dy = static_cast<float>(farY - nearY);
    const float dz = static_cast<float>(farZ - nearZ);
    const float squared = static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                             static_cast<double>(dz) * dz);
    // The length is rounded through float before the division, which keeps the result in single
    // precision.
    const double len = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    return Vector3{static_cast<float>(dx / len), static_cast<float>(dy / len), static_cast<float>(dz / len)};
}
