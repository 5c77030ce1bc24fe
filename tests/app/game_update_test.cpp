#include "app/frame_timer.h"
#include "app/shell_fixture.h"

#include "characters/simulation_step.h"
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
    // Rising with the speed one step of gravity takes away: the step ends at the top of
    // the jump, where it began (what is left moves it by far less than a float's grain).
    const float apexSpeed = Gravity * SimulationStep;
    struct Case {
        float y;
        int32_t state;
    } cases[] = {
        {FallLimit, StateGetReady},
        {FallLimit - 0.125f, StateDead},
    };
    for (const Case& c : cases) {
        game().state = StateGetReady;
        game().placePlayer(Vector3{0.0f, c.y, 0.0f});
        game().player->velocity.y = apexSpeed;
        h().frame(SimulationStep);
        EXPECT_EQ(player().y, c.y);
        EXPECT_EQ(game().state, c.state) << "at " << c.y;
    }
}

TEST_F(GameUpdateTest, AStepLongerThanTheLimitMovesAsFarAsTheLimit)
{
    start(plainTower());
    h().frame(1.5f);
    // A fifth of a second of fixed steps from rest at the start height: the speed of
    // 0.2 s of gravity, and the fall of 24 steps of it, 3000 / 120^2 * (1 + ... + 24).
    constexpr float FallOf24Steps = 62.5f;
    EXPECT_NEAR(game().player->velocity.y, -600.0f, 0.01f);
    EXPECT_NEAR(player().y, StartPosition.y - FallOf24Steps, 0.01f);
    EXPECT_LT(game().simulation.carried(), SimulationStep);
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
    const float away = length(DefaultCameraOffset);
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


// A frame too short for a step (a fast machine's) shows the scene as the last step left
// it, the player's message included, so the message does not flicker.
TEST_F(GameUpdateTest, AFrameWithNoStepKeepsTheLastStepsMessage)
{
    std::vector<std::string> levels = plainTower();
    levels[TopLevel] = levelWith({{CentreCell, CentreCell, ItemJump}});
    start(levels);
    land();
    h().update(SimulationStep); // a step in play, on the booster
    const float third = SimulationStep / 3.0f;
    for (int f = 0; f < 9; ++f) {
        h().update(third);
        EXPECT_EQ(game().message, JumpBoosterMessage) << "frame " << f;
        game().render(); // the frame's drawing shows the message and clears it
    }
}

// ---------------------------------------------------------------------------------------
// The physics runs at a fixed step: the same keys held for the same time take the player
// along the same path at every frame rate.

// The routes are played on square levels of RouteSide cells; the player falls from the
// start position onto the middle cell of level 7.
constexpr int RouteSide = 16;
constexpr int RouteMiddle = RouteSide / 2;
constexpr int RouteStartLevel = 7;
const int FrameRates[] = {10, 30, 60, 144};

// A level of `fill` tiles with some cells of the tile and item layers set.
std::string routeLevel(int fill, const std::vector<Cell>& tiles = {}, const std::vector<Cell>& items = {})
{
    return squareLevel(RouteSide, items, tiles, fill);
}

// Every cell of columns [first, last] set to one tile code.
std::vector<Cell> columns(int first, int last, int code)
{
    std::vector<Cell> cells;
    for (int x = first; x <= last; ++x)
        for (int z = 0; z < RouteSide; ++z)
            cells.push_back({x, z, code});
    return cells;
}

// Keys held for a stretch of play. Every stretch lasts a whole number of half seconds,
// where the frames of all the rates tested end together.
struct Stretch {
    std::vector<SDLKey> keys;
    float seconds;
};

struct Route {
    const char* name;
    std::vector<std::string> levels; // level 0 first; the player starts over level 7
    std::vector<Stretch> stretches;  // from the start, the fall onto level 7 included
    int level, cellX, cellZ;         // where the player stands at the end
};

std::vector<Route> routes()
{
    const std::string floor = routeLevel(TileBase);
    const std::string holes = routeLevel(TileNone);
    std::vector<Route> all;

    // Walking onto a lane of conveyors toward +x with a one-cell hole, over open floor.
    // The hole is wider than the foot circle by 14 units, which a rider at 600 units a
    // second crosses in a fiftieth of a second: between two frames at 10 or 30 frames a
    // second, but never between two steps. The rider falls through onto the floor below.
    {
        std::vector<std::string> levels(RouteStartLevel + 1, floor);
        levels[RouteStartLevel] = routeLevel(TileNone, {{RouteMiddle, RouteMiddle, TileBase},
                                          {RouteMiddle + 1, RouteMiddle, TileRight},
                                          {RouteMiddle + 2, RouteMiddle, TileRight},
                                          {RouteMiddle + 4, RouteMiddle, TileRight},
                                          {RouteMiddle + 5, RouteMiddle, TileBase}});
        all.push_back({"ConveyorLaneWithAHole", levels, {{{}, 0.5f}, {{SDLK_RIGHT}, 1.0f}, {{}, 1.5f}},
                       RouteStartLevel - 1, RouteMiddle + 4, RouteMiddle});
    }
    // A run toward -x, then Space while running: the jump clears two columns of holes.
    {
        std::vector<std::string> levels(RouteStartLevel + 1, floor);
        levels[RouteStartLevel] = routeLevel(TileBase, columns(RouteMiddle - 4, RouteMiddle - 3, TileNone));
        all.push_back({"RunningJump",
                       levels,
                       {{{}, 0.5f}, {{SDLK_LEFT}, 1.0f}, {{SDLK_LEFT, SDLK_SPACE}, 0.5f}, {{SDLK_LEFT}, 0.5f}, {{}, 1.0f}},
                       RouteStartLevel, RouteMiddle - 6, RouteMiddle});
    }
    // Walking toward +z off a small landing, through the holes of level 6 onto level 5.
    {
        std::vector<std::string> levels(RouteStartLevel + 1, floor);
        std::vector<Cell> landing;
        for (int x = RouteMiddle - 1; x <= RouteMiddle + 1; ++x)
            for (int z = RouteMiddle - 1; z <= RouteMiddle + 1; ++z)
                landing.push_back({x, z, TileBase});
        levels[RouteStartLevel] = routeLevel(TileNone, landing);
        levels[RouteStartLevel - 1] = holes;
        all.push_back({"FallTwoLevels", levels, {{{}, 0.5f}, {{SDLK_DOWN}, 1.0f}, {{}, 1.5f}}, RouteStartLevel - 2,
                       RouteMiddle, RouteMiddle + 3});
    }
    // A booster under the landing: Space with a direction held lands on level 8.
    {
        std::vector<std::string> levels(RouteStartLevel + 2, floor);
        levels[RouteStartLevel] = routeLevel(TileBase, {}, {{RouteMiddle, RouteMiddle, ItemJump}});
        // An empty level above the landing: standing on the top level would end the climb.
        levels.push_back(holes);
        all.push_back({"BoosterJump", levels, {{{}, 0.5f}, {{SDLK_RIGHT, SDLK_SPACE}, 1.0f}, {{}, 1.0f}},
                       RouteStartLevel + 1, RouteMiddle + 3, RouteMiddle});
    }
    return all;
}

struct Outcome {
    Vector3 position;
    bool standing = false;
    int32_t state = StateGetReady;
    int level = 0, cellX = -1, cellZ = -1;
};

class FrameRateTest : public GameUpdateTest {
protected:
    // A fresh game over the route's tower, its keys held stretch by stretch at one rate.
    Outcome play(const Route& route, int framesPerSecond)
    {
        harness.reset(); // one game at a time
        start(route.levels);
        const float frame = 1.0f / static_cast<float>(framesPerSecond);
        for (const Stretch& stretch : route.stretches) {
            h().releaseAll();
            for (const SDLKey key : stretch.keys)
                h().hold(key);
            const long frames = std::lround(stretch.seconds * static_cast<float>(framesPerSecond));
            for (long f = 0; f < frames; ++f)
                h().update(frame);
        }
        Outcome out;
        out.position = player();
        out.standing = game().player->onGround;
        out.state = game().state;
        out.level = levelIndexOf(out.position.y);
        if (const Map* level = game().world->level(out.level))
            level->cellOf(out.position.x, out.position.z, out.cellX, out.cellZ);
        return out;
    }
};

TEST_F(FrameRateTest, EveryRouteEndsInTheSameCellAtEveryFrameRate)
{
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.name);
        Outcome first;
        for (const int rate : FrameRates) {
            SCOPED_TRACE(std::to_string(rate) + " frames per second");
            const Outcome out = play(route, rate);
            EXPECT_EQ(out.state, StatePlaying);
            EXPECT_TRUE(out.standing);
            EXPECT_EQ(out.level, route.level);
            EXPECT_EQ(out.cellX, route.cellX);
            EXPECT_EQ(out.cellZ, route.cellZ);
            if (rate == FrameRates[0])
                first = out;
            EXPECT_LT(distance(out.position, first.position), 1.0f)
                << "at (" << out.position.x << ", " << out.position.y << ", " << out.position.z << "), against ("
                << first.position.x << ", " << first.position.y << ", " << first.position.z << ")";
        }
    }
}

// A frame of twenty steps, as a machine that draws six frames a second runs it.
constexpr float TwentySteps = 20 * SimulationStep;

// Space pressed in one long frame is one press: it requests a jump in the frame's first
// step only, so a player who lands later in that frame does not jump, and a player
// standing jumps once and, Space still held, not again after landing.
TEST_F(GameUpdateTest, SpacePressedInAFrameOfTwentyStepsJumpsOnce)
{
    struct Case {
        const char* what;
        float above;  // height above the floor at rest when Space goes down
        int takeOffs; // jumps made while Space stays down
    } cases[] = {
        {"standing", 0.0f, 1},
        // 20 units up the fall takes 14 steps: the press comes while falling.
        {"falling onto the floor", 20.0f, 0},
    };
    start(plainTower());
    land();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h().releaseAll();
        game().placePlayer(Vector3{0.0f, TopFloor + c.above, 0.0f});
        if (c.above == 0.0f) { // placed at the floor's height, it stands after one step
            ASSERT_TRUE(h().runUntil([&] { return game().player->onGround; }, 2, SimulationStep));
        }
        ASSERT_EQ(game().state, StatePlaying);

        h().hold(SDLK_SPACE);
        int takeOffs = 0;
        bool rising = false;
        for (int f = 0; f < 12; ++f) { // two seconds
            h().update(TwentySteps);
            const bool risingNow = !game().player->onGround && game().player->velocity.y > 0.0f;
            if (risingNow && !rising)
                ++takeOffs;
            rising = risingNow;
            if (f == 0 && c.takeOffs > 0) {
                // Up at the first step: 19 steps of gravity have been taken off since.
                EXPECT_NEAR(game().player->velocity.y, JumpSpeed - 19 * Gravity * SimulationStep, 0.01f);
            }
        }
        EXPECT_EQ(takeOffs, c.takeOffs);
        EXPECT_TRUE(game().player->onGround);
        EXPECT_EQ(player().y, TopFloor);
    }
}

} // namespace
