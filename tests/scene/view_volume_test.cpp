#include "scene/view_volume.h"

#include "scene/camera.h"
#include "scene/gl.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>

using namespace testing_support;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float Aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;

const char* visibilityName(Visibility v)
{
    return v == VisibilityNone ? "none" : v == VisibilityPartial ? "partial" : "whole";
}

Box box(Vector3 min, Vector3 max)
{
    Box b;
    b.min = min;
    b.max = max;
    return b;
}

// A camera as the game makes them, its view loaded into OpenGL.
class ViewVolumeGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static ViewVolume view(Camera& camera)
    {
        camera.aspect = Aspect;
        camera.applyView();
        return ViewVolume::fromCurrentMatrices();
    }
};

// Half the width and height of what the game's camera sees at a distance of 1.
const double HalfHeightPerDepth = std::tan(35.0 * Pi / 180.0);
const double HalfWidthPerDepth = HalfHeightPerDepth * Aspect;
// How far outside the left plane of that camera a point lies, per unit of x beyond it.
const double LeftPlaneSlope = std::cos(std::atan(HalfWidthPerDepth));

struct BoxCase {
    const char* name;
    Box box;
    Visibility expected;
};

// The game's camera at the origin, looking along -z: 70 degrees high, near plane 10,
// far plane 10000. A box is outside only when it lies beyond one plane by more than
// the margin; straddling boxes, and those closer than the margin, are kept.
TEST_F(ViewVolumeGl, BoxesAroundEachPlaneOfTheGamesCamera)
{
    Camera camera;
    const ViewVolume volume = view(camera);
    const float left = static_cast<float>(-100.0 * HalfWidthPerDepth); // the left edge at depth 100
    const float top = static_cast<float>(100.0 * HalfHeightPerDepth);
    const float justInside = static_cast<float>(0.5 / LeftPlaneSlope);  // half a unit from the plane
    const float wellOutside = static_cast<float>(2.0 / LeftPlaneSlope); // two units beyond it
    const BoxCase cases[] = {
        {"in front", box({-5, -5, -105}, {5, 5, -95}), VisibilityWhole},
        {"behind the eye", box({-5, -5, 95}, {5, 5, 105}), VisibilityNone},
        {"around the eye, short of the near plane", box({-5, -5, -5}, {5, 5, 5}), VisibilityNone},
        {"from behind the eye to past the near plane", box({-5, -5, -20}, {5, 5, 5}), VisibilityPartial},
        {"between the eye and the near plane", box({-1, -1, -8}, {1, 1, -2}), VisibilityNone},
        {"across the near plane", box({-1, -1, -20}, {1, 1, -5}), VisibilityPartial},
        {"half a unit before the near plane", box({-1, -1, -9.5f}, {1, 1, -2}), VisibilityPartial},
        {"beyond the far plane", box({-5, -5, -10100}, {5, 5, -10050}), VisibilityNone},
        {"across the far plane", box({-5, -5, -10010}, {5, 5, -9990}), VisibilityPartial},
        {"half a unit beyond the far plane", box({-5, -5, -10100}, {5, 5, -10000.5f}), VisibilityPartial},
        {"left of the view", box({left - 100, -5, -101}, {left - 50, 5, -99}), VisibilityNone},
        {"across the left edge", box({left - 20, -5, -101}, {left + 20, 5, -99}), VisibilityPartial},
        {"right of the view", box({-left + 50, -5, -101}, {-left + 100, 5, -99}), VisibilityNone},
        {"above the view", box({-5, top + 50, -101}, {5, top + 100, -99}), VisibilityNone},
        {"across the top edge", box({-5, top - 1, -101}, {5, top + 1, -99}), VisibilityPartial},
        {"below the view", box({-5, -top - 100, -101}, {5, -top - 50, -99}), VisibilityNone},
        // Only the point nearest the plane counts: a box touching it at depth 100 only.
        {"half a unit left of the edge", box({left - 50, -5, -100}, {left - justInside, 5, -100}), VisibilityPartial},
        {"two units left of the edge", box({left - 50, -5, -100}, {left - wellOutside, 5, -100}), VisibilityNone},
        {"a point in view", box({0, 0, -50}, {0, 0, -50}), VisibilityWhole},
        {"an empty box", Box{}, VisibilityNone},
        {"everywhere", EverywhereBox, VisibilityPartial},
        {"a whole level far below", box({-800, -3500, -800}, {800, -3300, 800}), VisibilityNone},
    };
    for (const BoxCase& c : cases)
        EXPECT_STREQ(visibilityName(volume.classify(c.box)), visibilityName(c.expected)) << c.name;
}

// The follow camera as a game starts on level 7: behind and above the player, looking down.
TEST_F(ViewVolumeGl, TheFollowCameraSeesTheLevelBelowItAndNothingAbove)
{
    LookAtCamera camera;
    camera.position = Vector3{0, 3900, 200};
    camera.target = Vector3{0, 3500, 0};
    const ViewVolume volume = view(camera);
    // A tile's box drawn at level 7's floor and at other floors.
    const Box tile = box({-49, -20, -49}, {49, 0, 49});
    const BoxCase cases[] = {
        {"the tile under the player", shifted(tile, {0, 3500, 0}), VisibilityWhole},
        {"a tile on the level above", shifted(tile, {0, 4000, 0}), VisibilityNone},
        {"a tile far off to the side", shifted(tile, {3000, 3500, 0}), VisibilityNone},
        {"a tile behind the camera's back", shifted(tile, {0, 3500, 900}), VisibilityNone},
        {"the whole level above", box({-700, 3980, -700}, {700, 4162, 700}), VisibilityNone},
        {"the whole level below", box({-800, 2980, -800}, {800, 3162, 800}), VisibilityPartial},
    };
    for (const BoxCase& c : cases)
        EXPECT_STREQ(visibilityName(volume.classify(c.box)), visibilityName(c.expected)) << c.name;
}

TEST_F(ViewVolumeGl, AShiftedVolumeSeesBoxesAsTheUnshiftedSeesThemMoved)
{
    Camera camera;
    camera.position = Vector3{200, 3800, 50};
    camera.rotation = Vector3{-60, 30, 5};
    const ViewVolume volume = view(camera);
    const Vector3 floor{0, 3500, 0};
    const ViewVolume atFloor = volume.shifted(floor);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2000.0f, 2000.0f), size(0.0f, 300.0f);
    for (int i = 0; i < 2000; ++i) {
        const Vector3 min{coordinate(random), coordinate(random), coordinate(random)};
        const Box b = box(min, {min.x + size(random), min.y + size(random), min.z + size(random)});
        ASSERT_EQ(atFloor.classify(b), volume.classify(shifted(b, floor))) << "box " << i;
        const float radius = size(random);
        ASSERT_EQ(atFloor.isSphereOutside(min, radius), volume.isSphereOutside(shifted(b, floor).min, radius))
            << "sphere " << i;
    }
}

// Against the renderer itself: boxes and spheres scattered around the edges, the near
// and the far plane of real cameras are drawn solid, counting the samples that reach the
// window. Nothing called outside may reach it; a box called wholly inside must have every
// corner within the clip volume.
struct CameraCase {
    const char* name;
    Vector3 position;
    Vector3 rotation;
    bool lookAt;
    Vector3 target;
};

void PrintTo(const CameraCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewVolumeAgainstTheRenderer : public ViewVolumeGl, public ::testing::WithParamInterface<CameraCase> {
protected:
    void SetUp() override
    {
        ViewVolumeGl::SetUp();
        glGenQueries(1, &query);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        quadric = gluNewQuadric();
    }
    void TearDown() override
    {
        gluDeleteQuadric(quadric);
        glDeleteQueries(1, &query);
        glEnable(GL_DEPTH_TEST);
        ViewVolumeGl::TearDown();
    }

    template <class Draw> GLuint samplesOf(Draw draw)
    {
        glBeginQuery(GL_SAMPLES_PASSED, query);
        draw();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        return samples;
    }

    static void drawBox(const Box& b)
    {
        // Corner k takes max along x when bit 0 is set, along y for bit 1, along z for bit 2.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        glBegin(GL_QUADS);
        for (const auto& face : faces) {
            for (int k : face)
                glVertex3f(k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z);
        }
        glEnd();
    }

    // True when every corner lies within -w <= x, y, z <= w.
    static bool cornersInClipVolume(const Box& b)
    {
        GLdouble mv[16], proj[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        for (int corner = 0; corner < 8; ++corner) {
            const double p[4] = {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                 corner & 4 ? b.max.z : b.min.z, 1.0};
            double eye[4] = {}, clip[4] = {};
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    eye[r] += mv[4 * k + r] * p[k];
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    clip[r] += proj[4 * k + r] * eye[k];
            for (int r = 0; r < 3; ++r) {
                if (std::fabs(clip[r]) > clip[3])
                    return false;
            }
        }
        return true;
    }

    GLuint query = 0;
    GLUquadric* quadric = nullptr;
};

TEST_P(ViewVolumeAgainstTheRenderer, NothingCalledOutsideReachesTheWindow)
{
    const CameraCase& c = GetParam();
    std::unique_ptr<Camera> camera;
    if (c.lookAt) {
        auto lookAt = std::make_unique<LookAtCamera>();
        lookAt->target = c.target;
        camera = std::move(lookAt);
    } else {
        camera = std::make_unique<Camera>();
    }
    camera->position = c.position;
    camera->rotation = c.rotation;
    const ViewVolume volume = view(*camera);

    GLdouble mv[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Points thrown around the window's edges, from before the near plane to beyond the far one.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> column(-0.1 * TestWindowWidth, 1.1 * TestWindowWidth);
    std::uniform_real_distribution<double> row(-0.1 * TestWindowHeight, 1.1 * TestWindowHeight);
    std::uniform_real_distribution<double> depth(-0.05, 1.0002);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int counts[3] = {};
    int spheresOutside = 0;
    constexpr int Throws = 1500;
    for (int i = 0; i < Throws; ++i) {
        // Half the throws land on an edge of the window, where the side planes are.
        double wx = column(random), wy = row(random);
        if (i % 2 == 0) {
            if (i % 4 == 0)
                wx = i % 8 == 0 ? 0.0 : TestWindowWidth;
            else
                wy = i % 8 == 2 ? 0.0 : TestWindowHeight;
        }
        double px = 0, py = 0, pz = 0;
        gluUnProject(wx, wy, depth(random), mv, proj, viewport, &px, &py, &pz);
        // Sizes from a hundredth of a unit to a few hundred, spread over the scales.
        const double half = std::pow(10.0, -2.0 + 4.5 * unit(random));
        const Vector3 centre{static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
        const Box b = box({static_cast<float>(px - half * unit(random)), static_cast<float>(py - half * unit(random)),
                           static_cast<float>(pz - half * unit(random))},
                          {static_cast<float>(px + half * unit(random)), static_cast<float>(py + half * unit(random)),
                           static_cast<float>(pz + half * unit(random))});
        const Visibility seen = volume.classify(b);
        ++counts[seen];
        if (seen == VisibilityNone) {
            ASSERT_EQ(samplesOf([&] { drawBox(b); }), 0u) << c.name << ": box " << i << " was called outside";
        }
        if (seen == VisibilityWhole) {
            ASSERT_TRUE(cornersInClipVolume(b)) << c.name << ": box " << i << " was called wholly inside";
        }

        const float radius = static_cast<float>(half);
        if (volume.isSphereOutside(centre, radius)) {
            ++spheresOutside;
            ASSERT_EQ(samplesOf([&] {
                          glPushMatrix();
                          glTranslatef(centre.x, centre.y, centre.z);
                          gluSphere(quadric, radius, 24, 24);
                          glPopMatrix();
                      }),
                      0u)
                << c.name << ": sphere " << i << " was called outside";
        }
    }
    // The throws must have tried every answer often enough to mean something.
    EXPECT_GT(counts[VisibilityNone], Throws / 20) << c.name;
    EXPECT_GT(counts[VisibilityPartial], Throws / 20) << c.name;
    EXPECT_GT(counts[VisibilityWhole], Throws / 20) << c.name;
    EXPECT_GT(spheresOutside, Throws / 20) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ViewVolumeAgainstTheRenderer,
    ::testing::Values(CameraCase{"AtTheOrigin", {0, 0, 0}, {0, 0, 0}, false, {}},
                      CameraCase{"EditorTurnedAndRolled", {200, 3800, 50}, {-80, 30, 10}, false, {}},
                      CameraCase{"FollowingFromAbove", {0, 3900, 200}, {}, true, {0, 3500, 0}},
                      CameraCase{"FromBelowTheTower", {300, -900, 700}, {}, true, {0, 1500, 0}}),
    [](const ::testing::TestParamInfo<CameraCase>& c) { return std::string(c.param.name); });

} // namespace
