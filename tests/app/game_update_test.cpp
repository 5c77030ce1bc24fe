#include "app/frame_timer.h"
#include "app/shell_fixture.h"

#include "scene/gl.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace shell_test;

namespace {

class GameUpdateTest : public ShellTest {
protected:
    Vector3& camera() { return game().followCamera->position; }
    Vector3& target() { return game().followCamera->target; }
    const Vector3& player() { return game().player->position; }
};

// A follow movement of rate 10 halves its gap every coarse frame; the damped spring of
// camera mode 1 takes longer.
constexpr int SettleFrames = 40;
constexpr int SpringSettleFrames = 120;
constexpr float Step = 1.0f / 60.0f;
constexpr float SettleTolerance = 0.01f;

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void expectSame(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

Vector3 plus(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

float distance(const Vector3& a, const Vector3& b)
{
    return length(Vector3{a.x - b.x, a.y - b.y, a.z - b.z});
}

// Where the model-view matrix OpenGL holds now takes a world point.
Vector3 eyeSpace(const Vector3& p)
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return Vector3{static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                   static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                   static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14])};
}

TEST_F(GameUpdateTest, PlayerLandingOnTheTopFloorStartsPlay)
{
    start(plainTower());
    EXPECT_EQ(game().state, StateGetReady);
    land();
    EXPECT_EQ(player().y, TopFloor);
    EXPECT_TRUE(game().player->onGround);
}

TEST_F(GameUpdateTest, AnEnemysCatchStartsDyingAndTheFallThroughTheFloorsEndsTheLife)
{
    start(chaseTower());
    land();
    ASSERT_TRUE(updateUntil([&] { return game().state == StateDying; }));
    // Dying, the player falls through every floor below until the fall limit.
    float lowest = player().y;
    ASSERT_TRUE(updateUntil([&] {
        if (game().state != StateDying)
            return true;
        lowest = std::min(lowest, player().y);
        return false;
    }));
    EXPECT_EQ(game().state, StateDead);
    EXPECT_LT(player().y, FallLimit);
    EXPECT_GE(lowest, FallLimit);
}

TEST_F(GameUpdateTest, FallingWithNoFloorBelowWhileGettingReadyEndsTheLife)
{
    // A tower of holes: nothing ever holds the player.
    start(std::vector<std::string>(TowerLevels, levelWith({}, {}, TileNone)));
    ASSERT_TRUE(updateUntil([&] { return game().state != StateGetReady; }));
    EXPECT_EQ(game().state, StateDead);
    EXPECT_LT(player().y, FallLimit);
}

TEST_F(GameUpdateTest, ThePlayerIsDeadOnlyBelowTheFallLimit)
{
    start(plainTower());
    // From rest, a frame of 0.125 s falls 3000 * 0.125^2 = 46.875, all exact in float.
    constexpr float FallStep = 0.125f;
    constexpr float FallInOneStep = 46.875f;
    struct Case {
        float startY;
        float endY;
        int32_t state;
    } cases[] = {
        {FallLimit + FallInOneStep, FallLimit, StateGetReady},
        {FallLimit + FallInOneStep - 0.125f, FallLimit - 0.125f, StateDead},
    };
    for (const Case& c : cases) {
        game().state = StateGetReady;
        game().placePlayer(Vector3{0.0f, c.startY, 0.0f});
        h().frame(FallStep);
        EXPECT_EQ(player().y, c.endY);
        EXPECT_EQ(game().state, c.state) << "at " << c.endY;
    }
}

TEST_F(GameUpdateTest, AStepLongerThanTheLimitMovesAsFarAsTheLimit)
{
    start(plainTower());
    h().frame(1.5f);
    // One step of 0.2 s from rest at the start height.
    EXPECT_EQ(game().player->velocity.y, -600.0f);
    EXPECT_EQ(player().y, StartPosition.y - 120.0f);
}

TEST_F(GameUpdateTest, PausedNothingMovesButTheTimerKeepsCounting)
{
    start(chaseTower());
    land();
    h().frames(5); // the enemy is on its way
    h().press(SDLK_p);
    game().player->velocity = Vector3{100.0f, 2000.0f, 0.0f};
    const Vector3 playerAt = player();
    const Vector3 enemyAt = game().world->children.at(0)->position;
    const Vector3 cameraAt = camera();
    const Vector3 targetAt = target();
    const Vector3 cameraVelocity = game().cameraVelocity;
    const int32_t framesBefore = game().timer->fpsFrames;

    // The real clock, as the main loop runs it; the figure appears after one second.
    constexpr auto Pause = std::chrono::milliseconds(150);
    constexpr int PausedFrames = 9;
    for (int i = 0; i < PausedFrames; ++i) {
        std::this_thread::sleep_for(Pause);
        game().frame();
    }
    EXPECT_EQ(game().state, StatePaused);
    expectSame(player(), playerAt, "player");
    expectSame(game().world->children.at(0)->position, enemyAt, "enemy");
    expectSame(camera(), cameraAt, "camera");
    expectSame(target(), targetAt, "camera target");
    expectSame(game().cameraVelocity, cameraVelocity, "camera velocity");
    EXPECT_GT(game().timer->fps, 0.0f);
    EXPECT_NE(game().timer->fpsFrames, framesBefore);
    EXPECT_GT(game().timer->lastStep, 0.1f);
}

TEST_F(GameUpdateTest, OffsetCameraSettlesAboveAndBehindAStandingPlayerLookingAtIt)
{
    start(plainTower());
    land();
    updateFrames(SettleFrames);
    const Vector3 p = player();
    expectNear(camera(), plus(p, DefaultCameraOffset), SettleTolerance, "camera");
    expectNear(target(), p, SettleTolerance, "target");

    // The view puts the camera at the eye and the player straight ahead.
    game().followCamera->applyView();
    expectNear(eyeSpace(camera()), Vector3{}, SettleTolerance, "camera in eye space");
    const float away = std::sqrt(400.0f * 400.0f + 200.0f * 200.0f);
    expectNear(eyeSpace(p), Vector3{0.0f, 0.0f, -away}, 0.05f, "player in eye space");
}

TEST_F(GameUpdateTest, HoldingEndSwingsTheOffsetCameraBehindThePlayersHeadingAndBack)
{
    start(plainTower());
    land();
    // A standing player keeps its heading; 90 degrees faces -x, so behind is +x.
    game().player->rotation.y = 90.0f;
    h().hold(SDLK_END);
    updateFrames(SettleFrames);
    const Vector3 p = player();
    expectNear(game().cameraOffset, Vector3{200.0f, 400.0f, 0.0f}, SettleTolerance, "offset from behind");
    expectNear(camera(), plus(p, Vector3{200.0f, 400.0f, 0.0f}), SettleTolerance, "camera from behind");

    h().release(SDLK_END);
    updateFrames(SettleFrames);
    expectNear(game().cameraOffset, DefaultCameraOffset, SettleTolerance, "offset");
    expectNear(camera(), plus(p, DefaultCameraOffset), SettleTolerance, "camera");
}

class ChaseCameraTest : public GameUpdateTest {
protected:
    void SetUp() override
    {
        start(plainTower());
        land();
        h().press(SDLK_c);
        ASSERT_EQ(game().cameraMode, 1);
        // Facing -x: the point behind differs from the fixed offset of Home.
        game().player->rotation.y = 90.0f;
        behind = plus(player(), Vector3{200.0f, 400.0f, 0.0f});
        fixedOffset = plus(player(), DefaultCameraOffset);
    }
    Vector3 behind;
    Vector3 fixedOffset;
};

TEST_F(ChaseCameraTest, WithinTheSlackTheCameraIsNotPulled)
{
    camera() = plus(behind, Vector3{50.0f, 0.0f, -30.0f});
    game().cameraVelocity = Vector3{};
    const Vector3 resting = camera();
    h().frames(10, Step);
    expectSame(camera(), resting, "camera at rest");
    expectSame(game().cameraVelocity, Vector3{}, "velocity");
}

TEST_F(ChaseCameraTest, WithinTheSlackTheCameraOnlyCoastsToAStop)
{
    camera() = behind;
    game().cameraVelocity = Vector3{30.0f, 0.0f, 0.0f};
    const float x0 = camera().x;
    h().frame(Step);
    // No pull: the old velocity carries it, then damping takes 5 per second off.
    EXPECT_EQ(camera().x, static_cast<float>(x0 + 30.0 * Step));
    EXPECT_EQ(game().cameraVelocity.x, static_cast<float>(30.0f * (1.0 - 5.0 * Step)));
    EXPECT_EQ(game().cameraVelocity.y, 0.0f);
    updateFrames(SpringSettleFrames);
    // It stops within 30 / 5 = 6 units, without coming back.
    EXPECT_GT(camera().x, x0 + 5.0f);
    EXPECT_LE(camera().x, x0 + 6.0f);
    EXPECT_NEAR(game().cameraVelocity.x, 0.0f, 1e-3f);
}

TEST_F(ChaseCameraTest, FromFarAwayTheCameraIsPulledToTheEdgeOfTheSlack)
{
    camera() = plus(behind, Vector3{0.0f, 0.0f, 600.0f});
    game().cameraVelocity = Vector3{};
    updateFrames(SpringSettleFrames);
    const float d = distance(camera(), behind);
    EXPECT_LT(d, 80.0f + 1.0f);
    EXPECT_GT(d, 40.0f); // not pulled inside the slack: it stopped near its edge
    EXPECT_NEAR(length(game().cameraVelocity), 0.0f, 0.01f);
}

TEST_F(ChaseCameraTest, HoldingEndRemovesTheSlack)
{
    camera() = plus(behind, Vector3{50.0f, 0.0f, -30.0f});
    game().cameraVelocity = Vector3{};
    h().hold(SDLK_END);
    updateFrames(SpringSettleFrames);
    expectNear(camera(), behind, 0.05f, "camera behind the player");
}

TEST_F(ChaseCameraTest, HoldingHomeRemovesTheSlackAndUsesTheFixedOffset)
{
    camera() = behind;
    game().cameraVelocity = Vector3{};
    h().hold(SDLK_HOME);
    updateFrames(SpringSettleFrames);
    expectNear(camera(), fixedOffset, 0.05f, "camera at the fixed offset");
    expectNear(target(), player(), SettleTolerance, "target");
}

TEST_F(ChaseCameraTest, TheModeOneVelocityIsKeptThroughModeZero)
{
    game().cameraVelocity = Vector3{12.0f, 0.0f, 0.0f};
    h().press(SDLK_c);
    h().frames(10, Step);
    EXPECT_EQ(game().cameraVelocity.x, 12.0f);
}

TEST_F(GameUpdateTest, FallingBelowTheFloorsTheCameraStopsAtItsLowestPointAndLooksDown)
{
    start(std::vector<std::string>(TowerLevels, levelWith({}, {}, TileNone)));
    ASSERT_TRUE(updateUntil([&] { return player().y < -4000.0f; }));
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_GE(camera().y, -200.0f);
    EXPECT_NEAR(camera().y, -200.0f, 1.0f);
    // The target follows the fall with a short lag.
    EXPECT_LT(target().y, -3500.0f);
    EXPECT_GT(target().y, player().y);
}

} // namespace
