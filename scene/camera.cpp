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
    Camera::applyView();
    glLoadIdentity();
    gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
}

Vector3 mouseRayDirection(int32_t mouseX, int32_t mouseY)
{
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Mouse rows grow downwards, window rows upwards.
    const GLdouble winX = mouseX;
    const GLdouble winY = static_cast<GLdouble>(viewport[3]) - mouseY;
    GLdouble nearX, nearY, nearZ, farX, farY, farZ;
    gluUnProject(winX, winY, 0.0, modelView, projection, viewport, &nearX, &nearY, &nearZ);
    gluUnProject(winX, winY, 1.0, modelView, projection, viewport, &farX, &farY, &farZ);

    const float dx = static_cast<float>(farX - nearX);
    const float dy = static_cast<float>(farY - nearY);
    const float dz = static_cast<float>(farZ - nearZ);
    const float squared = static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                             static_cast<double>(dz) * dz);
    const double len = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    return Vector3{static_cast<float>(dx / len), static_cast<float>(dy / len), static_cast<float>(dz / len)};
}
