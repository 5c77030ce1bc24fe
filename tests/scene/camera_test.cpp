/*
 * Checks that Camera and LookAtCamera load the OpenGL projection and model-view matrices they
 * should, and that mouseRayDirection turns a window pixel into a world-space direction. Each GL
 * test runs in CameraGl, which makes sure a window exists, sets the viewport to the full test
 * window, and at teardown restores it and checks that no GL error was raised. The helpers read
 * whatever matrices and viewport GL holds at the moment, so each test calls applyView before using
 * them. eyeSpace applies only the model-view matrix, while onScreen goes all the way to window
 * pixels through gluProject. The last test compares the camera's own viewMatrices with GL's and
 * checks that both pick the same map cells.
 */
#include "scene/camera.h"

#include "scene/gl.h"
#include "support/gl_window.h"
#include "world/level_grid.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <ostream>

using namespace testing_support;

namespace {

// Tolerance is in world units for eye-space checks, and PixelTolerance is in window pixels for
// gluProject results.
constexpr double Tolerance = 1e-5;
constexpr double PixelTolerance = 1e-3;
constexpr double Pi = 3.14159265358979323846;

// Holds eye-space coordinates from eyeSpace, and window coordinates from onScreen, where x and y
// are pixels and z is depth.
struct EyePoint {
    double x, y, z;
};

// OpenGL stores the matrix columns first, so m[i + 4*j] is row i, column j and the translation
// sits in m[12..14]; the point is taken with w = 1 and projection is ignored.
EyePoint eyeSpace(double x, double y, double z)
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return EyePoint{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// Window position of a world point under the matrices and viewport loaded now.
EyePoint onScreen(double x, double y, double z)
{
    GLdouble mv[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EyePoint w{};
    // Depth comes out between 0 and 1 only for points between the near and far planes in front of
    // the eye, which is why tests check 0 < z < 1.
    gluProject(x, y, z, mv, proj, viewport, &w.x, &w.y, &w.z);
    return w;
}

// The squares are summed in double so the length check measures the direction's own float error
// rather than rounding added here.
float rayLength(const Vector3& v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                        static_cast<double>(v.z) * v.z));
}

class CameraGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        // MouseRayReadsTheViewportInForceNow shrinks the viewport, so both SetUp and TearDown
        // reset it so later tests start from the full window.
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
    }
    void TearDown() override
    {
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
        // Catches any GL call in the test body that left an error flag set.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

} // namespace

// Plain TEST because reading the fields needs no GL context.
TEST(CameraDefaults, NewCameraHasAStandardPerspectiveAndSitsAtTheOrigin)
{
    const Camera camera;
    EXPECT_EQ(camera.fieldOfView, 70.0f);
    EXPECT_EQ(camera.aspect, 1.0f);
    EXPECT_EQ(camera.nearPlane, 10.0f);
    EXPECT_EQ(camera.farPlane, 10000.0f);
    EXPECT_EQ(camera.position.x, 0.0f);
    EXPECT_EQ(camera.position.y, 0.0f);
    EXPECT_EQ(camera.position.z, 0.0f);
    EXPECT_EQ(camera.rotation.x, 0.0f);
    EXPECT_EQ(camera.rotation.y, 0.0f);
    EXPECT_EQ(camera.rotation.z, 0.0f);

    const LookAtCamera follow;
    EXPECT_EQ(follow.target.x, 0.0f);
    EXPECT_EQ(follow.target.y, 0.0f);
    EXPECT_EQ(follow.target.z, 0.0f);
    EXPECT_EQ(follow.fieldOfView, 70.0f);
}

TEST_F(CameraGl, ViewLoadsThePerspectiveOfItsFieldsAndLeavesModelViewCurrent)
{
    Camera camera;
    camera.fieldOfView = 60.0f;
    camera.aspect = 4.0f / 3.0f;
    camera.nearPlane = 5.0f;
    camera.farPlane = 2000.0f;
    glMatrixMode(GL_PROJECTION);
    // Leaves a non-identity projection so the check below fails if applyView multiplies onto the
    // old matrix instead of replacing it.
    glTranslatef(1.0f, 2.0f, 3.0f); // whatever was loaded before is replaced
    camera.applyView();

    // applyView must end in GL_MODELVIEW so drawing that follows transforms models and not the
    // projection.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // gluPerspective's documented matrix.
    const double f = 1.0 / std::tan(camera.fieldOfView / 2.0 * Pi / 180.0);
    // Worked numbers: fov 60 gives f = 1/tan(30°) ≈ 1.732, element 0 = 1.732/1.333 ≈ 1.299,
    // element 10 = 2005/-1995 ≈ -1.005, element 14 = 20000/-1995 ≈ -10.03.
    const double n = camera.nearPlane, fa = camera.farPlane;
    const double expected[16] = {f / camera.aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1,
                                 0, 0, 2 * fa * n / (n - fa), 0};
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The tolerance grows with the element's size, so the larger entries are compared relative to
    // their size.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-4 * (1 + std::fabs(expected[i]))) << "element " << i;
}

TEST_F(CameraGl, UnrotatedCameraLooksDownMinusZ)
{
    Camera camera;
    // With the aspect matching the window, a point on the view axis projects to the exact centre
    // pixel.
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.applyView();
    // A distance of 100 lies between the default near plane (10) and far plane (10000), so the
    // depth must fall strictly inside (0, 1).
    const EyePoint ahead = onScreen(0, 0, -100);
    EXPECT_NEAR(ahead.x, TestWindowWidth / 2.0, PixelTolerance);
    EXPECT_NEAR(ahead.y, TestWindowHeight / 2.0, PixelTolerance);
    EXPECT_GT(ahead.z, 0.0);
    EXPECT_LT(ahead.z, 1.0);
    const EyePoint above = onScreen(0, 10, -100);
    EXPECT_GT(above.y, TestWindowHeight / 2.0) << "+y is up on the screen";
}

TEST_F(CameraGl, CameraMovedBackSeesTheOriginFiftyUnitsAhead)
{
    Camera camera;
    // The view translates by minus the position, so the origin ends up 50 units along -z in eye
    // space, straight ahead.
    camera.position = {0, 0, 50};
    camera.applyView();
    const EyePoint eye = eyeSpace(0, 0, 0);
    EXPECT_NEAR(eye.x, 0.0, Tolerance);
    EXPECT_NEAR(eye.y, 0.0, Tolerance);
    EXPECT_NEAR(eye.z, -50.0, Tolerance);
}

TEST_F(CameraGl, CameraTurnedNinetyDegreesShowsMinusXAtTheCentre)
{
    Camera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    // A yaw of 90 turns the camera's forward -z onto -x, so a point 100 units along -x must land
    // at the centre pixel.
    camera.rotation = {0, 90, 0};
    camera.applyView();
    const EyePoint w = onScreen(-100, 0, 0);
    EXPECT_NEAR(w.x, TestWindowWidth / 2.0, PixelTolerance);
    EXPECT_NEAR(w.y, TestWindowHeight / 2.0, PixelTolerance);
    EXPECT_GT(w.z, 0.0);
    EXPECT_LT(w.z, 1.0);
}

// The view undoes the camera's own placement: a node with the camera's position and
// rotation ends up exactly at the eye, looking where the camera looks.
TEST_F(CameraGl, ViewIsTheInverseOfTheCamerasOwnTransform)
{
    Camera camera;
    camera.position = {10, -20, 30};
    camera.rotation = {25, -40, 65};
    camera.applyView();
    // The twin applies the camera's own placement on top of the view, so the product must be the
    // identity.
    Object twin;
    twin.position = camera.position;
    twin.rotation = camera.rotation;
    twin.applyTransform();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // In a column-major 4x4 array, i % 5 == 0 selects 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-4) << "element " << i;
}

TEST_F(CameraGl, LookAtCameraIgnoresItsRotationAndKeepsItsTargetCentred)
{
    LookAtCamera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.position = {0, 100, 100};
    camera.target = {0, 0, 0};
    camera.applyView();
    GLdouble plain[16], plainProjection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, plain);
    glGetDoublev(GL_PROJECTION_MATRIX, plainProjection);

    // Only the rotation changes, and exact equality of both matrices shows the look-at view never
    // reads it.
    camera.rotation = {-80, 33, 12};
    camera.applyView();
    GLdouble turned[16], turnedProjection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, turned);
    glGetDoublev(GL_PROJECTION_MATRIX, turnedProjection);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(plain[i], turned[i]) << "model-view element " << i;
        EXPECT_DOUBLE_EQ(plainProjection[i], turnedProjection[i]) << "projection element " << i;
    }

    const EyePoint target = onScreen(0, 0, 0);
    EXPECT_NEAR(target.x, TestWindowWidth / 2.0, PixelTolerance);
    EXPECT_NEAR(target.y, TestWindowHeight / 2.0, PixelTolerance);
    // The camera's own position must map to the eye-space origin.
    const EyePoint eye = eyeSpace(0, 100, 100);
    EXPECT_NEAR(eye.x, 0.0, Tolerance);
    EXPECT_NEAR(eye.y, 0.0, Tolerance);
    EXPECT_NEAR(eye.z, 0.0, Tolerance);
    const EyePoint higher = onScreen(0, 10, 0);
    EXPECT_GT(higher.y, target.y) << "+y stays up";

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The default fov of 70 gives a half angle of 35°, so projection element 5 is 1/tan(35°) ≈
    // 1.428.
    const double f = 1.0 / std::tan(35.0 * Pi / 180.0);
    EXPECT_NEAR(projection[5], f, 1e-5) << "the look-at view keeps the camera's perspective";
}

TEST_F(CameraGl, MouseAtTheCentreLooksStraightAhead)
{
    Camera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.applyView();
    const Vector3 d = mouseRayDirection(TestWindowWidth / 2, TestWindowHeight / 2);
    EXPECT_NEAR(d.x, 0.0f, 1e-6);
    EXPECT_NEAR(d.y, 0.0f, 1e-6) << "the mouse row counts from the top with no extra pixel";
    EXPECT_NEAR(d.z, -1.0f, 1e-6);
}

TEST_F(CameraGl, MouseAtTheTopEdgeLooksUpAndAtTheLeftEdgeLooksLeft)
{
    Camera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.applyView();
    // Row 0 is the top of the window, so this ray must tilt upward by half the vertical field of
    // view.
    const Vector3 top = mouseRayDirection(TestWindowWidth / 2, 0);
    EXPECT_GT(top.y, 0.0f);
    EXPECT_NEAR(top.x, 0.0f, 1e-6);
    // The top edge sits half the field of view above the axis.
    EXPECT_NEAR(std::atan2(top.y, -top.z) * 180.0 / Pi, camera.fieldOfView / 2.0, 1e-3);

    const Vector3 left = mouseRayDirection(0, TestWindowHeight / 2);
    EXPECT_LT(left.x, 0.0f);
    EXPECT_NEAR(left.y, 0.0f, 1e-6);
    EXPECT_LT(left.z, 0.0f);
}

TEST_F(CameraGl, MouseRayFollowsTheCamerasTurn)
{
    Camera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.position = {300, 200, 100};
    // Moving the camera does not change a direction, but turning it does: with yaw 90, the centre
    // ray points along -x.
    camera.rotation = {0, 90, 0};
    camera.applyView();
    const Vector3 d = mouseRayDirection(TestWindowWidth / 2, TestWindowHeight / 2);
    EXPECT_NEAR(d.x, -1.0f, 1e-5);
    EXPECT_NEAR(d.y, 0.0f, 1e-5);
    EXPECT_NEAR(d.z, 0.0f, 1e-5);
}

TEST_F(CameraGl, MouseRayReadsTheViewportInForceNow)
{
    constexpr int SmallWidth = 200, SmallHeight = 100;
    Camera camera;
    camera.aspect = static_cast<float>(SmallWidth) / SmallHeight;
    // Set after the fixture's viewport, so mouseRayDirection must read GL_VIEWPORT rather than the
    // test window size. TearDown restores the viewport.
    glViewport(0, 0, SmallWidth, SmallHeight);
    camera.applyView();
    const Vector3 centre = mouseRayDirection(SmallWidth / 2, SmallHeight / 2);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6);
    EXPECT_NEAR(centre.z, -1.0f, 1e-6);
    const Vector3 top = mouseRayDirection(SmallWidth / 2, 0);
    EXPECT_NEAR(std::atan2(top.y, -top.z) * 180.0 / Pi, camera.fieldOfView / 2.0, 1e-3);
}

struct PlaneCase {
    float nearPlane, farPlane;
};

// gtest calls this to print a parameter in test names and failure messages.
void PrintTo(const PlaneCase& c, std::ostream* os)
{
    *os << "near " << c.nearPlane << ", far " << c.farPlane;
}

class MouseRayLength : public CameraGl, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(MouseRayLength, DirectionHasUnitLengthWhateverTheClippingPlanes)
{
    Camera camera;
    camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    camera.nearPlane = GetParam().nearPlane;
    camera.farPlane = GetParam().farPlane;
    camera.rotation = {-80, 20, 0};
    camera.position = {200, 500, 0};
    camera.applyView();
    // The mouse positions include corner and interior points, so the length is checked away from
    // the axis as well.
    const int mice[][2] = {{0, 0}, {1023, 767}, {512, 384}, {100, 700}, {900, 20}};
    for (const auto& m : mice) {
        const Vector3 d = mouseRayDirection(m[0], m[1]);
        EXPECT_NEAR(rayLength(d), 1.0f, 1e-6) << "mouse " << m[0] << "," << m[1];
    }
}

// The near/far ratios run from 2 for {1, 2} to 1e7 for {0.1, 1e6}, to show that the clipping
// planes do not change the direction's length.
INSTANTIATE_TEST_SUITE_P(Camera, MouseRayLength,
                         ::testing::Values(PlaneCase{10, 10000}, PlaneCase{0.1f, 1e6f}, PlaneCase{1, 2},
                                           PlaneCase{100, 100000}));

namespace {

// The editor picks with the camera's own matrices; the cell under the mouse must be the one
// that the matrices OpenGL holds after applyView give, wherever the camera flies.
TEST_F(CameraGl, OwnMatricesAreOpenGLsAndPickTheSameCells)
{
    // The heights include one below the floor level of zero and others far above it, so the
    // translation grows large.
    const float heights[] = {-1500.0f, 300.0f, 500.0f, 2500.0f, 6000.0f};
    const Vector3 turns[] = {{-80.0f, 0.0f, 0.0f}, {-45.0f, 0.0f, 0.0f}, {-70.0f, 30.0f, 0.0f}, {-89.0f, 0.0f, 10.0f}};
    constexpr int MouseSteps = 9;
    // The map is used only to turn floor hits into cells through cellOf.
    const Map level("unused.map", 0, nullptr, emptyGrid(MaxLevelSide, MaxLevelSide));
    int compared = 0;
    for (const float height : heights) {
        for (const Vector3& turn : turns) {
            SCOPED_TRACE(::testing::Message() << "height " << height << ", turn " << turn.x << " " << turn.y);
            Camera camera;
            camera.aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
            camera.position = {200.0f, height, 37.0f};
            camera.rotation = turn;
            camera.applyView();
            // Taken after applyView so the copy describes the same camera that GL now holds.
            const ViewMatrices own = camera.viewMatrices();
            double modelView[16], projection[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            // The translation sums products as large as the camera's distance from the origin,
            // rounded in single precision in an order of the driver's choosing.
            const double reach = std::max({1.0, std::fabs(double{height}), 200.0});
            // Entries 12 to 15 hold the translation. Their tolerance scales with reach: a height
            // of 6000 allows 6e-3, while the other entries allow 1e-6.
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(own.modelView[i], modelView[i], 1e-6 * (i >= 12 ? reach : 1.0)) << i;
                // Projection entries are compared relative to their size, with an absolute floor
                // of 1e-6.
                EXPECT_NEAR(own.projection[i], projection[i], 1e-6 * std::max(1.0, std::fabs(projection[i]))) << i;
            }
            // The floor of a level below the camera, under mice across the whole window.
            const float floorY = height - 500.0f;
            // Ten steps per axis from 0 to the last pixel: x = (width - 1) * i / 9, giving 100
            // mice per camera.
            for (int i = 0; i <= MouseSteps; ++i) {
                for (int j = 0; j <= MouseSteps; ++j) {
                    const int x = (TestWindowWidth - 1) * i / MouseSteps, y = (TestWindowHeight - 1) * j / MouseSteps;
                    const Vector3 before = mouseRayDirection(x, y);
                    // This overload works only from the stored matrices and the given window size,
                    // with no GL state.
                    const Vector3 after = mouseRayDirection(own, TestWindowWidth, TestWindowHeight, x, y);
                    // Rays that are level or point up never reach the floor below, so they are
                    // skipped; only the GL-based ray is tested for this.
                    if (before.y >= 0.0f)
                        continue;
                    const Vector3& eye = camera.position;
                    auto cellUnder = [&](const Vector3& d) {
                        // Casts the line through the eye and one step along d onto the plane given
                        // by normal +y and constant -floorY.
                        const Vector3 hit = intersectLinePlane(eye, Vector3{eye.x + d.x, eye.y + d.y, eye.z + d.z},
                                                               Vector3{0.0f, 1.0f, 0.0f}, -floorY);
                        int32_t column = 0, row = 0;
                        // cellOf writes the column and row through its reference arguments.
                        level.cellOf(hit.x, hit.z, column, row);
                        return std::make_pair(column, row);
                    };
                    EXPECT_EQ(cellUnder(before), cellUnder(after)) << "mouse " << x << ", " << y;
                    ++compared;
                }
            }
        }
    }
    // At most 2000 mice are compared (5 heights × 4 turns × 100). The floor of 500 makes sure the
    // skip for upward rays has not emptied the test.
    EXPECT_GT(compared, 500);

    // Only the model-view is compared for the look-at camera. Its coordinates reach 900, hence the
    // 1e-3 tolerance on the translation entries.
    LookAtCamera look;
    look.aspect = 1.5f;
    look.position = {120.0f, 900.0f, 400.0f};
    look.target = {0.0f, 700.0f, 0.0f};
    look.applyView();
    const ViewMatrices own = look.viewMatrices();
    double modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(own.modelView[i], modelView[i], 1e-6 * (i >= 12 ? 1000.0 : 1.0)) << i;
}

} // namespace
