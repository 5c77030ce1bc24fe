#pragma once

// Orthographic views of the tower for the drawing tests, and read-back of what was drawn:
// the colour and the world height at the pixel over a world point.

#include "scene/gl.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace tower_view {

constexpr double CameraHeight = 10000.0;
constexpr double FarPlane = 20000.0;

// Fixed-function state under which every mesh shows its texture's colour unchanged.
inline void clearForDrawing()
{
    using testing_support::TestWindowHeight;
    using testing_support::TestWindowWidth;
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    ASSERT_GT(depthBits, 0) << "the test window has no depth buffer";
    glViewport(0, 0, TestWindowWidth, TestWindowHeight);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Straight down from high above, one world unit per pixel: +x to the right, -z up the window.
inline void lookFromAbove()
{
    using testing_support::TestWindowHeight;
    using testing_support::TestWindowWidth;
    clearForDrawing();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-TestWindowWidth / 2.0, TestWindowWidth / 2.0, -TestWindowHeight / 2.0, TestWindowHeight / 2.0, 1.0,
            FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, CameraHeight, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0);
}

// From far out on +z toward the tower, `unitsPerPixel` world units per pixel, the window's
// middle row at height centreY: +x to the right, +y up.
inline void lookFromSide(double unitsPerPixel, double centreY)
{
    using testing_support::TestWindowHeight;
    using testing_support::TestWindowWidth;
    clearForDrawing();
    const double halfW = TestWindowWidth / 2.0 * unitsPerPixel, halfH = TestWindowHeight / 2.0 * unitsPerPixel;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfW, halfW, -halfH, halfH, 1.0, FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, centreY, CameraHeight, 0.0, centreY, 0.0, 0.0, 1.0, 0.0);
}

// The window pixel (column, row from the bottom) over a world point, through the matrices
// OpenGL holds now.
struct WindowPixel {
    int x = 0;
    int y = 0;
};
inline WindowPixel pixelOver(double x, double y, double z)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    return WindowPixel{static_cast<int>(std::floor(wx)), static_cast<int>(std::floor(wy))};
}

// The world height of the nearest surface drawn at a pixel of the top view.
inline double heightAt(const WindowPixel& p)
{
    GLfloat depth = 1.0f;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(p.x, p.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0, y = 0, z = 0;
    gluUnProject(p.x + 0.5, p.y + 0.5, depth, model, projection, viewport, &x, &y, &z);
    return y;
}

// The colours of the solid textures that the standard test content gives each mesh.
struct Colour {
    int r, g, b;
};
constexpr Colour Black{0, 0, 0};
constexpr Colour BaseGrey{128, 128, 128};
constexpr Colour IceBlue{180, 220, 255};
constexpr Colour ConveyorYellow{200, 200, 0};
constexpr Colour MagnetRed{200, 30, 30};
constexpr Colour SaveTileGreen{30, 200, 30};
constexpr Colour JumpOrange{255, 128, 0};
constexpr Colour EnemyRed{255, 0, 0};
constexpr Colour BeaconGreen{0, 255, 0};
constexpr Colour TowerGrey{90, 90, 90};

inline bool operator==(const Colour& a, const Colour& b)
{
    constexpr int Tolerance = 2;
    return std::abs(a.r - b.r) <= Tolerance && std::abs(a.g - b.g) <= Tolerance && std::abs(a.b - b.b) <= Tolerance;
}
inline std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Colour colourAt(const WindowPixel& p)
{
    const testing_support::Pixel px = testing_support::readPixel(p.x, p.y);
    return Colour{px.r, px.g, px.b};
}

} // namespace tower_view
