// The physics of every character, on a play state alone: no game and no window.

#include "characters/guy.h"

#include "tower_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace character_tests;
using testing_support::filledLevelText;
using testing_support::levelText;

namespace {
constexpr float SixtiethStep = 1.0f / 60.0f;
constexpr float WalkSpeed = 300.0f; // a character steered like the player
constexpr int ManySteps = 2000;     // more than any fall or jump here needs
constexpr double DegreesToRadians = 3.141592653589793 / 180.0;

std::unique_ptr<Guy> makeGuy(int32_t solidWhileDying = 0)
{
    auto guy = std::make_unique<Guy>("data/blobbyguy.msh");
    guy->speed = WalkSpeed;
    guy->solidWhileDying = solidWhileDying;
    return guy;
}

// Steps until the character stands or the steps run out; the highest point on the way.
float stepUntilLanded(TowerPlay& t, Guy& guy, float dt)
{
    float highest = guy.position.y;
    for (int i = 0; i < ManySteps && !guy.onGround; ++i) {
        t.step(guy, dt);
        highest = std::max(highest, guy.position.y);
    }
    return highest;
}
}

// --- Level bands -------------------------------------------------------------------

TEST(LevelBand, EveryHeightBelongsToTheBandOfTheFloorBelowIt)
{
    struct Case {
        float y;
        int32_t band;
    };
    const Case cases[] = {
        {0.0f, 0},     {499.9f, 0},  {500.0f, 1},   {3500.0f, 7}, {3999.9f, 7},
        {-0.5f, -1},   {-499.9f, -1}, {-500.0f, -2}, {-1000.5f, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelIndexOf(c.y), c.band) << "height " << c.y;
}

TEST(LevelBand, HeightsBeyondAnyBandStayInsideInt32AndNaNIsBandZero)
{
    EXPECT_EQ(levelIndexOf(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(levelIndexOf(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(levelIndexOf(-1e30f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(levelIndexOf(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(levelIndexOf(-std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::min());
}

// --- Falling and landing -----------------------------------------------------------

TEST(GuyPhysics, FallsFromTheStartOntoLevelSevenAndStandsExactlyOnIt)
{
    TowerPlay t(plainTower(8, 4));
    ASSERT_TRUE(t.started());
    for (float dt : {SixtiethStep, 0.05f, 0.2f}) {
        SCOPED_TRACE(dt);
        auto guy = makeGuy();
        flyAt(*guy, Vector3{0.0f, 3800.0f, 0.0f}, Vector3{});
        guy->jumpCount = 1; // a landing resets it
        stepUntilLanded(t, *guy, dt);
        ASSERT_TRUE(guy->onGround);
        EXPECT_EQ(guy->position.y, 3500.0f);
        EXPECT_EQ(guy->velocity.y, 0.0f);
        EXPECT_EQ(guy->jumpCount, 0);
        // It keeps standing, even when something leaves it a downward speed.
        guy->velocity.y = -200.0f;
        t.step(*guy, dt);
        EXPECT_TRUE(guy->onGround);
        EXPECT_EQ(guy->position.y, 3500.0f);
        EXPECT_EQ(guy->velocity.y, 0.0f);
    }
}

TEST(GuyPhysics, LandsOnFloorWhenAnyFootPointHasATileEvenOverAHole)
{
    // Level 1 has a single tile (ice: any tile holds), cell (3, 2), covering x from 50 to
    // 150; the cell under x = 0 and x = 10 is a hole. At x = 10 the +x foot point (x + 43)
    // is on the tile.
    TowerPlay t({filledLevelText(4, 4, TileBase),
                 levelText(4, 4, layer(4, 4, TileNone, {{3, 2, TileIce}}), {})});
    ASSERT_TRUE(t.started());
    struct Case {
        float x;
        bool lands;
    };
    for (const Case& c : {Case{10.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.x);
        auto guy = makeGuy();
        // 510 -> 490 in one step of 0.05 s: the speed after gravity is -400.
        flyAt(*guy, Vector3{c.x, 510.0f, 0.0f}, Vector3{0.0f, -250.0f, 0.0f});
        t.step(*guy, 0.05f);
        EXPECT_EQ(guy->onGround, c.lands);
        EXPECT_EQ(guy->position.y, c.lands ? 500.0f : 490.0f);
        EXPECT_EQ(guy->velocity.y, c.lands ? 0.0f : -400.0f);
    }
}

TEST(GuyPhysics, RisesThroughAFloorAndLandsOnItComingDown)
{
    TowerPlay t(plainTower(2, 4));
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    // 490 -> 510 in one step: the speed after gravity is +400.
    flyAt(*guy, Vector3{0.0f, 490.0f, 0.0f}, Vector3{0.0f, 550.0f, 0.0f});
    t.step(*guy, 0.05f);
    EXPECT_FALSE(guy->onGround);
    EXPECT_EQ(guy->position.y, 510.0f);
    EXPECT_EQ(guy->velocity.y, 400.0f);

    stepUntilLanded(t, *guy, 0.05f);
    EXPECT_TRUE(guy->onGround);
    EXPECT_EQ(guy->position.y, 500.0f);
}

// A step long enough to cross several floors tests each of them from the highest down
// and stops on the first solid one, so the floor a character lands on does not depend
// on its step. Floors under the start are given top-down: S solid, H a hole.
TEST(GuyPhysics, AFallLandsOnTheHighestSolidFloorUnderItWhateverTheStep)
{
    constexpr int Side = 4;
    TowerPlay t(plainTower(3, Side));
    ASSERT_TRUE(t.started());
    const char* const floorsUnderTheStart[] = {"S",   "H",   "SS",  "SH",  "HS",  "HH",  "SSS", "SSH",
                                               "SHS", "SHH", "HSS", "HSH", "HHS", "HHH"};
    // Heights above the top floor: from 50 up, a step of 0.2 s or 0.3 s at the largest
    // fall speed crosses two floors at once.
    const float startsAbove[] = {50.0f, 250.0f, 450.0f};
    const float steps[] = {0.1f, 0.2f, 0.3f};
    for (const char* floors : floorsUnderTheStart) {
        const int count = static_cast<int>(std::strlen(floors));
        int expected = -1; // the level it stands on, or -1 when it falls through them all
        for (int i = 0; i < count; ++i) {
            const int k = count - 1 - i;
            const int tile = floors[i] == 'S' ? TileBase : TileNone;
            for (int z = 0; z < Side; ++z)
                for (int x = 0; x < Side; ++x)
                    t.level(k).setCell(x, z, LayerTiles, tile);
            if (expected < 0 && tile == TileBase)
                expected = k;
        }
        for (float above : startsAbove) {
            for (float dt : steps) {
                SCOPED_TRACE(std::string(floors) + ", " + std::to_string(above) + " above, step " +
                             std::to_string(dt));
                auto guy = makeGuy();
                flyAt(*guy, Vector3{0.0f, floorOf(count - 1) + above, 0.0f}, Vector3{0.0f, -MaxFallSpeed, 0.0f});
                for (int i = 0; i < ManySteps && !guy->onGround && guy->position.y > -FloorHeight; ++i)
                    t.step(*guy, dt);
                if (expected >= 0) {
                    EXPECT_TRUE(guy->onGround);
                    EXPECT_EQ(guy->position.y, floorOf(expected));
                    EXPECT_EQ(guy->velocity.y, 0.0f);
                } else {
                    EXPECT_FALSE(guy->onGround);
                    EXPECT_LT(guy->position.y, 0.0f);
                }
            }
        }
    }
}

TEST(GuyPhysics, AFallFromAboveTheTowerLandsOnItsTopFloorInOneLongStep)
{
    // Three levels: the top floor is level 2 at 1000; band 3 has no level, so its floor
    // (1500) holds nothing, but the step from 1550 also crosses 1000.
    TowerPlay t(plainTower(3, 4));
    ASSERT_TRUE(t.started());
    for (float dt : {0.2f, 0.3f}) {
        SCOPED_TRACE(dt);
        auto guy = makeGuy();
        flyAt(*guy, Vector3{0.0f, 1550.0f, 0.0f}, Vector3{0.0f, -MaxFallSpeed, 0.0f});
        t.step(*guy, dt);
        EXPECT_TRUE(guy->onGround);
        EXPECT_EQ(guy->position.y, floorOf(2));
    }
}

TEST(GuyPhysics, FallsWithoutEndBelowTheTowerNeverFasterThanTheLargestFallSpeed)
{
    TowerPlay t(plainTower(1, 4));
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    flyAt(*guy, Vector3{0.0f, -100.0f, 0.0f}, Vector3{});
    float lastY = guy->position.y;
    for (int i = 0; i < 20; ++i) {
        t.step(*guy, 0.2f);
        EXPECT_GE(guy->velocity.y, -MaxFallSpeed);
        EXPECT_LT(guy->position.y, lastY);
        lastY = guy->position.y;
    }
    EXPECT_EQ(guy->velocity.y, -MaxFallSpeed);
    EXPECT_FALSE(guy->onGround);
}

TEST(GuyPhysics, LosesItsFloorWhereNoLevelExistsButStillSteers)
{
    TowerPlay t(plainTower(1, 4));
    ASSERT_TRUE(t.started());
    for (float y : {600.0f, -100.0f}) {
        SCOPED_TRACE(y);
        auto guy = makeGuy();
        standAt(*guy, Vector3{0.0f, y, 0.0f});
        guy->moveX = 1.0f;
        t.step(*guy, 0.05f);
        EXPECT_FALSE(guy->onGround);
        EXPECT_EQ(guy->position.y, y); // the height changes only from the next step
        EXPECT_EQ(guy->velocity.x, 150.0f);
    }
}

// --- Steering and tiles ------------------------------------------------------------

TEST(GuyPhysics, SteeringApproachesTheSteeringSpeedAndNeverPassesIt)
{
    TowerPlay t(plainTower(1, 8));
    ASSERT_TRUE(t.started());
    struct Case {
        float dt;
        std::vector<float> speeds; // velocity.x after each step
    };
    const Case cases[] = {
        {0.05f, {150.0f, 225.0f}},
        {0.1f, {300.0f, 300.0f}},
        {0.2f, {300.0f, 300.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        auto guy = makeGuy();
        standAt(*guy, Vector3{});
        for (float expected : c.speeds) {
            guy->moveX = 1.0f;
            t.step(*guy, c.dt);
            EXPECT_EQ(guy->velocity.x, expected);
            EXPECT_EQ(guy->velocity.z, 0.0f);
            // The controller writes its inputs every frame: the step used them up.
            EXPECT_EQ(guy->moveX, 0.0f);
        }
    }
}

TEST(GuyPhysics, IceKeepsTheVelocityWhileStandingAndSteersInTheAir)
{
    TowerPlay t({filledLevelText(8, 8, TileIce)});
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    standAt(*guy, Vector3{});
    guy->velocity = Vector3{200.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        guy->moveX = -1.0f;
        guy->moveZ = 1.0f;
        t.step(*guy, 0.05f);
        EXPECT_TRUE(guy->onGround);
        EXPECT_EQ(guy->velocity.x, 200.0f);
        EXPECT_EQ(guy->velocity.z, 0.0f);
    }
    EXPECT_EQ(guy->position.x, 30.0f);

    // The same character in the air above the ice steers as on a plain tile.
    flyAt(*guy, Vector3{0.0f, 200.0f, 0.0f}, Vector3{200.0f, 0.0f, 0.0f});
    guy->moveX = -1.0f;
    guy->moveZ = 1.0f;
    t.step(*guy, 0.05f);
    EXPECT_FLOAT_EQ(guy->velocity.x, -50.0f);
    EXPECT_FLOAT_EQ(guy->velocity.z, 150.0f);
}

TEST(GuyPhysics, ConveyorsDriveTheCharacterWhateverItsSteering)
{
    // Level k of the tower is made of one tile code each.
    const int32_t codes[] = {TileBase, TileUp, TileDown, TileLeft, TileRight};
    std::vector<std::string> levels;
    for (int32_t code : codes)
        levels.push_back(filledLevelText(8, 8, code));
    TowerPlay t(levels);
    ASSERT_TRUE(t.started());

    struct Case {
        int32_t tile;
        Vector3 halfStep;   // after 0.05 s from (100, 0, 100) steering (1, 1)
        Vector3 fullTarget; // after a further 0.2 s
    };
    const Case cases[] = {
        {TileBase, {200.0f, 0.0f, 200.0f}, {300.0f, 0.0f, 300.0f}},
        {TileUp, {50.0f, 0.0f, -250.0f}, {0.0f, 0.0f, -ConveyorSpeed}},
        {TileDown, {50.0f, 0.0f, 350.0f}, {0.0f, 0.0f, ConveyorSpeed}},
        {TileLeft, {-250.0f, 0.0f, 50.0f}, {-ConveyorSpeed, 0.0f, 0.0f}},
        {TileRight, {350.0f, 0.0f, 50.0f}, {ConveyorSpeed, 0.0f, 0.0f}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.tile);
        auto guy = makeGuy();
        standAt(*guy, Vector3{0.0f, floorOf(static_cast<int>(k)), 0.0f});
        guy->velocity = Vector3{100.0f, 0.0f, 100.0f};
        guy->moveX = 1.0f;
        guy->moveZ = 1.0f;
        t.step(*guy, 0.05f);
        EXPECT_EQ(guy->velocity.x, c.halfStep.x);
        EXPECT_EQ(guy->velocity.z, c.halfStep.z);
        guy->moveX = 1.0f;
        guy->moveZ = 1.0f;
        t.step(*guy, 0.2f);
        EXPECT_EQ(guy->velocity.x, c.fullTarget.x);
        EXPECT_EQ(guy->velocity.z, c.fullTarget.z);
        EXPECT_TRUE(guy->onGround);
    }
}

TEST(GuyPhysics, MagnetHalvesTheSteeringSpeedAndForbidsJumping)
{
    TowerPlay t({filledLevelText(8, 8, TileMagnet)});
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    standAt(*guy, Vector3{});
    for (int i = 0; i < 3; ++i) {
        guy->moveX = 1.0f;
        guy->jumpRequested = true;
        t.step(*guy, 0.2f);
        EXPECT_EQ(guy->velocity.x, WalkSpeed * MagnetSpeedFactor);
        EXPECT_EQ(guy->velocity.y, 0.0f);
        EXPECT_TRUE(guy->onGround);
        EXPECT_EQ(guy->jumpCount, 0);
    }
}

// --- Jumping -----------------------------------------------------------------------

TEST(GuyPhysics, PlainJumpFallsShortOfTheNextFloorAndBoosterJumpLandsOnIt)
{
    // Level 0 has a jump booster in the middle cell, (2, 2), at (0, 0).
    TowerPlay t({levelText(4, 4, layer(4, 4, TileBase), layer(4, 4, ItemNone, {{2, 2, ItemJump}})),
                 filledLevelText(4, 4, TileBase), filledLevelText(4, 4, TileBase)});
    ASSERT_TRUE(t.started());
    for (float dt : {SixtiethStep, 0.05f, 0.1f, 0.2f}) {
        SCOPED_TRACE(dt);
        {
            // A plain jump from level 1 comes back down onto level 1.
            auto guy = makeGuy();
            standAt(*guy, Vector3{0.0f, floorOf(1), 0.0f});
            guy->jumpRequested = true;
            t.step(*guy, dt);
            EXPECT_EQ(guy->velocity.y, JumpSpeed);
            EXPECT_FALSE(guy->onGround);
            EXPECT_EQ(guy->jumpCount, 1);
            const float peak = stepUntilLanded(t, *guy, dt);
            EXPECT_LT(peak, floorOf(2));
            EXPECT_TRUE(guy->onGround);
            EXPECT_EQ(guy->position.y, floorOf(1));
        }
        {
            // A booster jump from level 0 rises past level 1 and lands on it.
            auto guy = makeGuy();
            standAt(*guy, Vector3{});
            guy->jumpRequested = true;
            t.step(*guy, dt);
            EXPECT_EQ(guy->velocity.y, BoostJumpSpeed);
            const float peak = stepUntilLanded(t, *guy, dt);
            EXPECT_GT(peak, floorOf(1));
            EXPECT_TRUE(guy->onGround);
            EXPECT_EQ(guy->position.y, floorOf(1));
        }
    }
}

TEST(GuyPhysics, OnlyOneJumpBetweenTwoLandings)
{
    TowerPlay t(plainTower(1, 8));
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    standAt(*guy, Vector3{});
    guy->jumpRequested = true;
    t.step(*guy, 0.05f);
    ASSERT_EQ(guy->velocity.y, JumpSpeed);

    // Still rising, a second request does nothing.
    guy->jumpRequested = true;
    t.step(*guy, 0.05f);
    EXPECT_EQ(guy->velocity.y, JumpSpeed - Gravity * 0.05f);
    EXPECT_EQ(guy->jumpCount, 1);
    EXPECT_FALSE(guy->jumpRequested);

    stepUntilLanded(t, *guy, 0.05f);
    ASSERT_TRUE(guy->onGround);
    guy->jumpRequested = true;
    t.step(*guy, 0.05f);
    EXPECT_EQ(guy->velocity.y, JumpSpeed);
    EXPECT_EQ(guy->jumpCount, 1);
}

TEST(GuyPhysics, JumpRequestedWhileFallingIsDroppedAndNotRemembered)
{
    TowerPlay t(plainTower(1, 8));
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    flyAt(*guy, Vector3{0.0f, 300.0f, 0.0f}, Vector3{});
    guy->jumpRequested = true;
    t.step(*guy, 0.05f);
    EXPECT_EQ(guy->velocity.y, -Gravity * 0.05f);
    EXPECT_EQ(guy->jumpCount, 0);
    EXPECT_FALSE(guy->jumpRequested);

    stepUntilLanded(t, *guy, 0.05f);
    ASSERT_TRUE(guy->onGround);
    for (int i = 0; i < 5; ++i) {
        t.step(*guy, 0.05f);
        EXPECT_TRUE(guy->onGround);
        EXPECT_EQ(guy->velocity.y, 0.0f);
        EXPECT_EQ(guy->position.y, 0.0f);
    }
}

TEST(GuyPhysics, WalkingOffAnEdgeStandsUntilNoFootPointIsOnATileThenFalls)
{
    // A 4 x 4 level: the last column's tiles end at x = 150.
    constexpr float EdgeX = 150.0f;
    TowerPlay t(plainTower(1, 4));
    ASSERT_TRUE(t.started());
    auto guy = makeGuy();
    standAt(*guy, Vector3{100.0f, 0.0f, 0.0f});
    guy->velocity = Vector3{WalkSpeed, 0.0f, 0.0f};
    int steps = 0;
    while (guy->onGround && steps < 100) {
        guy->moveX = 1.0f;
        t.step(*guy, 0.05f);
        ++steps;
        EXPECT_EQ(guy->position.y, 0.0f);
        if (guy->onGround)
            EXPECT_LT(guy->position.x - FootRadius, EdgeX) << "stands although no foot point is on a tile";
        else
            EXPECT_GE(guy->position.x - FootRadius, EdgeX) << "fell although its -x foot point is on a tile";
    }
    ASSERT_FALSE(guy->onGround);
    EXPECT_GT(guy->position.x, EdgeX); // its centre was over the hole for a while

    // It falls from the next step on, and a jump asked for now does nothing.
    for (int i = 0; i < 5; ++i) {
        guy->jumpRequested = true;
        t.step(*guy, 0.05f);
        EXPECT_LT(guy->velocity.y, 0.0f);
        EXPECT_EQ(guy->jumpCount, 0);
    }
    EXPECT_LT(guy->position.y, 0.0f);
}

// --- Heading -----------------------------------------------------------------------

TEST(GuyPhysics, HeadingTurnsTheShortWayTowardTheDirectionOfTravel)
{
    // On ice a standing character keeps its velocity exactly; with the vertical speed
    // 0 the heading follows the horizontal direction alone.
    TowerPlay t({filledLevelText(8, 8, TileIce)});
    ASSERT_TRUE(t.started());
    const float c80 = static_cast<float>(300.0 * std::cos(80.0 * DegreesToRadians));
    const float s80 = static_cast<float>(300.0 * std::sin(80.0 * DegreesToRadians));
    struct Case {
        const char* what;
        float start;
        Vector3 velocity;
        bool airborne; // above the tower, where gravity holds it at the largest fall speed
        float dt;
        float heading;
    };
    const Case cases[] = {
        {"toward -z", 30.0f, {0.0f, 0.0f, -300.0f}, false, 0.2f, 0.0f},
        {"toward +x", 0.0f, {300.0f, 0.0f, 0.0f}, false, 0.2f, -90.0f},
        {"toward -x", 0.0f, {-300.0f, 0.0f, 0.0f}, false, 0.2f, 90.0f},
        {"toward +z", 0.0f, {0.0f, 0.0f, 300.0f}, false, 0.2f, -180.0f},
        {"toward +z from 30 turns up to 180", 30.0f, {0.0f, 0.0f, 300.0f}, false, 0.2f, 180.0f},
        {"170 toward -170 passes 180", 170.0f, {c80, 0.0f, s80}, false, 0.05f, 180.0f},
        {"170 toward -170 ends at 190", 170.0f, {c80, 0.0f, s80}, false, 0.2f, 190.0f},
        {"speed exactly 5 leaves it", 37.0f, {3.0f, 0.0f, 4.0f}, false, 0.2f, 37.0f},
        {"falling straight down aims at 0", 50.0f, {0.0f, -MaxFallSpeed, 0.0f}, true, 0.2f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto guy = makeGuy();
        if (c.airborne)
            flyAt(*guy, Vector3{0.0f, 10000.0f, 0.0f}, c.velocity);
        else
            standAt(*guy, Vector3{});
        guy->velocity = c.velocity;
        guy->rotation.y = c.start;
        t.step(*guy, c.dt);
        EXPECT_NEAR(guy->rotation.y, c.heading, 1e-3);
        EXPECT_EQ(guy->rotation.x, 0.0f);
        EXPECT_EQ(guy->rotation.z, 0.0f);
    }
}

// The heading is never wrapped, so it may lie any number of whole turns away from the
// direction of travel; it still turns the short way, exactly as it does within one turn.
TEST(GuyPhysics, HeadingTurnsTheShortWayAfterAnyNumberOfFullTurns)
{
    TowerPlay t({filledLevelText(8, 8, TileIce)});
    ASSERT_TRUE(t.started());
    // A horizontal velocity whose heading (a = -acos(x / L) - 90 for z > 0) is `heading`.
    const auto towardHeading = [](double heading) {
        const double a = (heading + 90.0) * DegreesToRadians;
        return Vector3{static_cast<float>(300.0 * std::cos(a)), 0.0f, static_cast<float>(-300.0 * std::sin(a))};
    };
    struct Case {
        const char* what;
        float start;
        double toward; // the heading of the velocity
        float shortWay; // signed angle of the short way from start to toward
    };
    const Case cases[] = {
        {"170 toward -170 passes 180", 170.0f, -170.0, 20.0f},
        {"-170 toward -190 stays short", -170.0f, -190.0, -20.0f},
        {"0 toward +x", 0.0f, -90.0, -90.0f},
        {"30 toward +z goes up past 180", 30.0f, -180.0, 150.0f},
        {"-100 toward -z", -100.0f, 0.0, 100.0f},
        {"60 toward -x", 60.0f, 90.0, 30.0f},
    };
    // At this step the heading covers half the way to its target.
    constexpr float HalfWayStep = 0.05f;
    for (const Case& c : cases) {
        for (int turns = -3; turns <= 3; ++turns) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(turns) + " turns");
            auto guy = makeGuy();
            standAt(*guy, Vector3{});
            guy->velocity = towardHeading(c.toward);
            guy->rotation.y = c.start + 360.0f * static_cast<float>(turns);
            const float before = guy->rotation.y;
            t.step(*guy, HalfWayStep);
            EXPECT_NEAR(guy->rotation.y - before, c.shortWay / 2.0f, 1e-3);
        }
    }
}

// --- Dying ---------------------------------------------------------------------------

TEST(GuyPhysics, WhileThePlayerIsDyingOnlySolidCharactersKeepTheirFloors)
{
    TowerPlay t(plainTower(2, 8));
    ASSERT_TRUE(t.started());
    t.play().state = StateDying;
    struct Case {
        const char* what;
        int32_t solid;
        bool standing;
        int32_t frameState; // the state the frame began with; the live state decides
        bool keepsFloor;
    };
    const Case cases[] = {
        {"falling, not solid", 0, false, StateDying, false},
        {"falling, not solid, caught earlier in this frame", 0, false, StatePlaying, false},
        {"falling, solid", 1, false, StateDying, true},
        {"standing, solid", 1, true, StateDying, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto guy = makeGuy(c.solid);
        if (c.standing)
            standAt(*guy, Vector3{0.0f, floorOf(1), 0.0f});
        else
            flyAt(*guy, Vector3{0.0f, 510.0f, 0.0f}, Vector3{0.0f, -250.0f, 0.0f});
        for (int i = 0; i < 5; ++i)
            t.step(*guy, 0.05f, c.frameState);
        EXPECT_EQ(guy->onGround, c.keepsFloor);
        if (c.keepsFloor)
            EXPECT_EQ(guy->position.y, floorOf(1));
        else
            EXPECT_LT(guy->position.y, floorOf(1));
    }
}
