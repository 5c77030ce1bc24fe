/*
 * Tests the Vector3 helpers: length, normalized and normalize, approach and intersectLinePlane.
 * Exact comparisons pin down the rounding each one does. Tables of parameters list approach's
 * clamping rules and the line-plane cases around the limit where a line counts as parallel.
 */
#include "scene/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

void expectVector(const Vector3& got, const Vector3& want, const char* what)
{
    // Exact per-component equality; what names the case when it fails.
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

} // namespace

TEST(VectorLength, IsTheEuclideanLength)
{
    // A 3-4-5 triangle gives exactly 5, with no rounding.
    EXPECT_EQ(length({3, 4, 0}), 5.0f);
    EXPECT_EQ(length({0, 0, 0}), 0.0f);
    EXPECT_EQ(length({0, -7, 0}), 7.0f);
}

TEST(VectorLength, SumsInDoubleAndRoundsTheSquareBeforeTheRoot)
{
    // All-float arithmetic gives 0x1.0769a4p+2 here.
    EXPECT_EQ(length({1.1f, 2.2f, 3.3f}), 0x1.0769a6p+2f);
    // The squared length 2e-40 is kept only as a float (a subnormal one), and its
    // root shows it: the exact answer would be 1.41421356e-20.
    EXPECT_EQ(length({1e-20f, 1e-20f, 0}), 0x1.0b233ap-66f);
}

TEST(VectorNormalize, GivesTheUnitVectorAsACopyOrInPlace)
{
    // (0, 0, -2) has length 2, so both forms give exactly (0, 0, -1).
    expectVector(normalized({0, 0, -2}), {0, 0, -1}, "copy");
    Vector3 v{0, 0, -2};
    normalize(v);
    expectVector(v, {0, 0, -1}, "in place");

    const Vector3 slanted = normalized({1, 2, 2});
    // The length is 3, and thirds are not exact in float, so a few ulps are allowed.
    EXPECT_FLOAT_EQ(slanted.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(slanted.y, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(slanted.z, 2.0f / 3.0f);
}

TEST(VectorNormalize, ZeroVectorStaysZeroInsteadOfBecomingNotANumber)
{
    // Dividing by a zero length would make each component NaN; zeros must come back instead.
    expectVector(normalized({0, 0, 0}), {0, 0, 0}, "copy");
    Vector3 v{0, 0, 0};
    normalize(v);
    expectVector(v, {0, 0, 0}, "in place");
}

struct ApproachCase {
    float current, target, rate, dt;
    float expected;
    const char* rule;
};

// The rule text names a failing row in gtest's output instead of the struct's raw bytes.
void PrintTo(const ApproachCase& c, std::ostream* os)
{
    *os << c.rule;
}

class Approach : public ::testing::TestWithParam<ApproachCase> {};

TEST_P(Approach, StepsTowardTheTargetWithoutPassingIt)
{
    const ApproachCase& c = GetParam();
    EXPECT_EQ(approach(c.current, c.target, c.rate, c.dt), c.expected) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Smoothing, Approach,
    ::testing::Values(
        ApproachCase{0, 10, 10, 0.05f, 5, "half the gap"},
        ApproachCase{0, 10, 10, 0.15f, 10, "15 would pass 10: exactly the target"},
        ApproachCase{10, 0, 10, 0.15f, 0, "passing downwards also stops exactly"},
        ApproachCase{5, 5, 10, 0.1f, 5, "already there"},
        ApproachCase{0, 10, 10, 0.1f, 10, "the whole gap lands on the target"},
        ApproachCase{0, 10, 10, 0.2f, 10, "the longest frame would reach 20"},
        // (10 * gap) * dt in double before one rounding; all-float gives 0x1.81cccep+12.
        ApproachCase{0, 12345.6f, 10, 0.05f, 0x1.81ccccp+12f, "rounded once, at the end"},
        ApproachCase{2, 4, 10, -0.05f, 1, "a negative step moves away unclamped"},
        ApproachCase{3, 4, 0, 0.2f, 3, "a zero rate stays"}));

TEST(Smoothing, NotANumberInTheGapGivesTheUnclampedStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN gap fails the passing check, so the raw NaN step is returned.
    EXPECT_TRUE(std::isnan(approach(0, nan, 10, 0.1f)));
}

struct PlaneCase {
    Vector3 a, b, normal;
    float offset;
    Vector3 expected;
    const char* rule;
};

void PrintTo(const PlaneCase& c, std::ostream* os)
{
    *os << c.rule;
}

class LinePlane : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(LinePlane, FindsWhereTheLineMeetsThePlane)
{
    const PlaneCase& c = GetParam();
    // The plane holds p with dot(normal, p) + offset = 0. For the "beyond b" row, y = 8 is reached
    // at twice a-to-b, which gives (6, 8, 10).
    expectVector(intersectLinePlane(c.a, c.b, c.normal, c.offset), c.expected, c.rule);
}

// The y-direction dotted with the normal is 0.0001 in the limit rows. That value counts as
// parallel, so a comes back unchanged. In the first row, t = (500 - 100) / -1 = -400 lands behind
// a.
INSTANTIATE_TEST_SUITE_P(
    Editor, LinePlane,
    ::testing::Values(
        PlaneCase{{0, 100, 0}, {0, 99, 1}, {0, 1, 0}, -500, {0, 500, -400}, "behind a, away from b, still returned"},
        PlaneCase{{200, 900, 0}, {200, 899, 0}, {0, 1, 0}, -500, {200, 500, 0}, "straight down onto level 1"},
        PlaneCase{{0, 0, 0}, {3, 4, 5}, {0, 1, 0}, -8, {6, 8, 10}, "beyond b"},
        PlaneCase{{0, 100, 0}, {1, 100, 0}, {0, 1, 0}, -500, {0, 100, 0}, "parallel: a unchanged"},
        PlaneCase{{0, 0, 0}, {1, 0.0001f, 0}, {0, 1, 0}, 0, {0, 0, 0}, "exactly at the limit counts as parallel"},
        PlaneCase{{0, 0, 0}, {1, -0.0001f, 0}, {0, 1, 0}, 5, {0, 0, 0}, "the limit holds on both sides"},
        PlaneCase{{1, 1, 0}, {2, 1, 0}, {1, 0, 0}, -5, {5, 1, 0}, "any plane normal"}));

TEST(Editor, LineJustSteeperThanTheLimitIsIntersected)
{
    // A direction y of 0.0002 is twice the limit, so t = 1 / 0.0002 = 5000 gives x = 5000.
    const Vector3 hit = intersectLinePlane({0, 0, 0}, {1, 0.0002f, 0}, {0, 1, 0}, -1);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    EXPECT_FLOAT_EQ(hit.x, 5000.0f);
}

TEST(Editor, NotANumberDirectionCountsAsParallel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN denominator is handled as parallel, so a comes back unchanged.
    expectVector(intersectLinePlane({1, 2, 3}, {nan, nan, nan}, {0, 1, 0}, 0), {1, 2, 3}, "NaN den");
}
