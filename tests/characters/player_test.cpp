#include "characters/player.h"

#include "characters/simulation_step.h"
#include "scene/camera.h"
#include "tower_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using namespace character_tests;
using testing_support::GameHarness;
using testing_support::levelText;

namespace {
// A step at which steering from rest reaches its target exactly: velocity = speed * move.
constexpr float FullStep = 0.1f;
// Frames over long stretches (falls, whole jumps): every frame is drawn, so fewer is quicker.
constexpr float LongStep = 0.05f;
// A frame that runs exactly one physics step, for tests of what one step does.
constexpr float OneStep = SimulationStep;

// Held keys for a direct update.
struct Keys {
    uint8_t state[SDLK_LAST] = {};
    explicit Keys(std::initializer_list<SDLKey> held = {})
    {
        for (SDLKey key : held)
            state[key] = 1;
    }
};

// Runs frames until the game has switched to play; false if it never does.
bool runUntilPlaying(GameHarness& h, float step = LongStep)
{
    return h.runUntil([&] { return h.game().state == StatePlaying; }, 200, step);
}

// The player standing at p during play, as if it had landed there.
void standPlaying(TowerGame& t, const Vector3& p)
{
    t.game().placePlayer(p);
    t.game().player->onGround = true;
    t.game().state = StatePlaying;
}

std::string messageOf(const Game& game)
{
    return game.message != nullptr ? game.message : "";
}
}

// --- Start of play -----------------------------------------------------------------------

// Frames of one step each, so that each frame shows what its step did.
TEST(PlayerControl, PlayStartsWhenThePlayerIsFoundStandingAndSteeringAStepLater)
{
    TowerGame t(plainTower(8, 8));
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    Player& player = *t.game().player;
    h.hold(SDLK_RIGHT);

    // The get-ready fall ignores the arrows.
    int frames = 0;
    while (!player.onGround && frames++ < 600) {
        h.frame(OneStep);
        EXPECT_EQ(player.velocity.x, 0.0f);
        EXPECT_EQ(player.position.x, 0.0f);
    }
    ASSERT_TRUE(player.onGround);
    EXPECT_EQ(player.position.y, floorOf(7));
    EXPECT_EQ(t.game().state, StateGetReady); // landed in this frame's physics step

    h.frame(OneStep); // found standing: play starts, the step still runs as get-ready
    EXPECT_EQ(t.game().state, StatePlaying);
    EXPECT_EQ(player.velocity.x, 0.0f);

    h.frame(OneStep);
    EXPECT_GT(player.velocity.x, 0.0f);
    EXPECT_EQ(player.velocity.z, 0.0f);
}

// --- Jumping with Space ------------------------------------------------------------------

TEST(PlayerControl, HoldingSpaceJumpsOnceAndEachNewPressJumpsAgain)
{
    TowerGame t(plainTower(8, 8));
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    Player& player = *t.game().player;
    ASSERT_TRUE(runUntilPlaying(h));
    h.frame();

    int jumps = 0;
    auto frameCountingJumps = [&](float step) {
        const int32_t before = player.jumpCount;
        h.frame(step);
        if (player.jumpCount > before)
            ++jumps;
    };
    h.hold(SDLK_SPACE);
    for (int i = 0; i < 40; ++i) // two seconds: the jump is long over
        frameCountingJumps(LongStep);
    EXPECT_EQ(jumps, 1);
    EXPECT_TRUE(player.onGround);
    EXPECT_EQ(player.position.y, floorOf(7));

    h.release(SDLK_SPACE);
    frameCountingJumps(LongStep);
    h.hold(SDLK_SPACE);
    frameCountingJumps(OneStep); // one step: the jump's speed, before any gravity
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(player.velocity.y, JumpSpeed);
}

// The fall runs in frames of one step, so that the first step of play is a frame of its own.
TEST(PlayerControl, SpaceHeldFromTheRestartThroughTheFallJumpsOnTheFirstStepOfPlay)
{
    TowerGame t(plainTower(8, 8));
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    Player& player = *t.game().player;
    ASSERT_TRUE(runUntilPlaying(h));
    h.frame(); // a playing frame with Space up

    // Dead: Space restarts and stays held through the whole get-ready fall.
    t.game().state = StateDead;
    h.press(SDLK_SPACE);
    ASSERT_EQ(t.game().state, StateGetReady);
    h.hold(SDLK_SPACE);
    ASSERT_TRUE(runUntilPlaying(h, OneStep));
    EXPECT_EQ(player.jumpCount, 0);
    h.frame(OneStep);
    EXPECT_EQ(player.jumpCount, 1);
    EXPECT_EQ(player.velocity.y, JumpSpeed);
}

TEST(PlayerControl, SpaceSeenOnlyDuringPlayIsNoNewPressAfterAGetReadyFall)
{
    struct Case {
        const char* what;
        bool heldInLastPlayingFrame; // Space was down in the playing frame before the restart
        int getReadyFramesHeld;      // then held for this many get-ready frames, then released
    };
    const Case cases[] = {
        {"pressed and released during get-ready", false, 3},
        {"held since the last playing frame", true, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TowerGame t(plainTower(8, 8));
        ASSERT_TRUE(t.started());
        GameHarness& h = t.harness();
        Player& player = *t.game().player;
        ASSERT_TRUE(runUntilPlaying(h));
        if (c.heldInLastPlayingFrame)
            h.hold(SDLK_SPACE);
        h.frame();
        // A restart puts the player back in the air in get-ready.
        t.game().state = StateGetReady;
        t.game().placePlayer(StartPosition);

        h.hold(SDLK_SPACE);
        int frames = 0;
        ASSERT_TRUE(h.runUntil(
            [&] {
                if (frames++ == c.getReadyFramesHeld)
                    h.release(SDLK_SPACE);
                return t.game().state == StatePlaying;
            },
            200, LongStep));
        for (int i = 0; i < 10; ++i) {
            h.frame(LongStep);
            EXPECT_EQ(player.jumpCount, 0);
        }
        EXPECT_TRUE(player.onGround);
    }
}

// --- Steering with the arrow keys -------------------------------------------------------

TEST(PlayerControl, ArrowKeysSteerAlongTheWorldAxesWithoutNormalising)
{
    TowerGame t(plainTower(8, 8));
    ASSERT_TRUE(t.started());
    Player& player = *t.game().player;
    struct Case {
        const char* what;
        std::initializer_list<SDLKey> keys;
        float mx, mz;
    };
    const Case cases[] = {
        {"Up", {SDLK_UP}, 0.0f, -1.0f},
        {"Down", {SDLK_DOWN}, 0.0f, 1.0f},
        {"Left", {SDLK_LEFT}, -1.0f, 0.0f},
        {"Right", {SDLK_RIGHT}, 1.0f, 0.0f},
        {"Up and Down", {SDLK_UP, SDLK_DOWN}, 0.0f, -1.0f},
        {"Left and Right", {SDLK_LEFT, SDLK_RIGHT}, -1.0f, 0.0f},
        {"Up and Right", {SDLK_UP, SDLK_RIGHT}, 1.0f, -1.0f},
        {"nothing", {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standPlaying(t, Vector3{0.0f, floorOf(7), 0.0f});
        Keys keys(c.keys);
        t.step(player, FullStep, keys.state);
        EXPECT_EQ(player.velocity.x, PlayerSpeed * c.mx);
        EXPECT_EQ(player.velocity.z, PlayerSpeed * c.mz);
    }
}

TEST(PlayerControl, CameraModeOneSteersRelativeToTheFollowCamera)
{
    TowerGame t(plainTower(8, 8));
    ASSERT_TRUE(t.started());
    Player& player = *t.game().player;
    t.game().cameraMode = 1;
    const Vector3 at{30.0f, floorOf(7), -20.0f};
    struct Case {
        const char* what;
        Vector3 camera; // from the player
        std::initializer_list<SDLKey> keys;
        float mx, mz;
    };
    const Case cases[] = {
        {"camera due +z, Up goes away from it", {0.0f, 400.0f, 200.0f}, {SDLK_UP}, 0.0f, -1.0f},
        {"camera due +z, Right", {0.0f, 400.0f, 200.0f}, {SDLK_RIGHT}, 1.0f, 0.0f},
        {"camera due +z, Down comes toward it", {0.0f, 400.0f, 200.0f}, {SDLK_DOWN}, 0.0f, 1.0f},
        {"camera due +x, Up", {350.0f, 0.0f, 0.0f}, {SDLK_UP}, -1.0f, 0.0f},
        {"camera due +x, Right", {350.0f, 0.0f, 0.0f}, {SDLK_RIGHT}, 0.0f, -1.0f},
        {"camera diagonal, Up and Right is clamped", {300.0f, 400.0f, 300.0f}, {SDLK_UP, SDLK_RIGHT}, 0.0f, -1.0f},
        {"camera straight above gives no direction", {0.0f, 400.0f, 0.0f}, {SDLK_UP, SDLK_RIGHT}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standPlaying(t, at);
        t.game().followCamera->position = Vector3{at.x + c.camera.x, at.y + c.camera.y, at.z + c.camera.z};
        Keys keys(c.keys);
        t.step(player, FullStep, keys.state);
        EXPECT_NEAR(player.velocity.x, PlayerSpeed * c.mx, 1e-3);
        EXPECT_NEAR(player.velocity.z, PlayerSpeed * c.mz, 1e-3);
        EXPECT_TRUE(std::isfinite(player.position.x) && std::isfinite(player.position.z));
        EXPECT_TRUE(std::isfinite(player.rotation.y));
    }
}

// --- Messages and save points -----------------------------------------------------------

TEST(PlayerControl, ShowsTheSaveTileMessageBeforeTheBoosterMessage)
{
    // Level k has the listed tile and item in its middle cell (4, 4), at (0, 0).
    struct Case {
        const char* what;
        int32_t tile, item;
        std::string message;
        float jumpSpeed; // when Space is pressed there
    };
    const Case cases[] = {
        {"save tile", TileSave, ItemNone, SaveTileMessage, JumpSpeed},
        {"jump booster", TileBase, ItemJump, JumpBoosterMessage, BoostJumpSpeed},
        {"booster on a save tile", TileSave, ItemJump, SaveTileMessage, BoostJumpSpeed},
        {"plain tile", TileBase, ItemNone, "", JumpSpeed},
    };
    std::vector<std::string> levels;
    for (const Case& c : cases)
        levels.push_back(levelText(8, 8, layer(8, 8, TileBase, {{4, 4, c.tile}}), layer(8, 8, ItemNone, {{4, 4, c.item}})));
    TowerGame t(levels);
    ASSERT_TRUE(t.started());
    Game& game = t.game();
    Player& player = *game.player;
    const Vector3 respawn = game.respawnPosition;

    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const Vector3 at{0.0f, floorOf(static_cast<int>(k)), 0.0f};

        // Not while getting ready: the first frame standing only starts play.
        standPlaying(t, at);
        game.state = StateGetReady;
        game.message = nullptr;
        t.step(player, FullStep);
        EXPECT_EQ(messageOf(game), "");
        EXPECT_EQ(game.state, StatePlaying);

        for (int frame = 0; frame < 3; ++frame) { // in every playing frame
            standPlaying(t, at);
            game.message = nullptr;
            t.step(player, FullStep);
            EXPECT_EQ(messageOf(game), c.message);
        }
        EXPECT_EQ(game.respawnPosition.y, respawn.y); // a save tile only talks
        EXPECT_EQ(game.respawnLevel, 0);

        standPlaying(t, at);
        Keys space({SDLK_SPACE});
        player.spaceWasDown = false;
        t.step(player, FullStep, space.state);
        EXPECT_EQ(player.velocity.y, c.jumpSpeed);
    }
}

TEST(PlayerControl, SavePointMovesTheRespawnAboveThePlayerOnceAndVanishes)
{
    std::vector<std::string> levels = plainTower(8, 8);
    levels[2] = levelText(8, 8, layer(8, 8, TileBase), layer(8, 8, ItemNone, {{4, 4, ItemSavePoint}}));
    TowerGame t(levels);
    ASSERT_TRUE(t.started());
    Game& game = t.game();
    Player& player = *game.player;

    // Moving across the save point: the respawn is where the frame began. The restart point
    // lies below it, on level 0, so the save point moves it up.
    game.respawnPosition = Vector3{0.0f, floorOf(0) + RespawnLift, 0.0f};
    const Vector3 at{10.0f, floorOf(2), -5.0f};
    standPlaying(t, at);
    player.velocity = Vector3{200.0f, 0.0f, 0.0f};
    t.step(player, 0.05f);
    EXPECT_EQ(game.respawnLevel, 2);
    EXPECT_EQ(game.respawnPosition.x, at.x);
    EXPECT_EQ(game.respawnPosition.y, floorOf(2) + RespawnLift);
    EXPECT_EQ(game.respawnPosition.z, at.z);
    // Taken for this life, beside the grid, which keeps the level as its file holds it.
    EXPECT_TRUE(t.level(2).itemTaken(4, 4));
    EXPECT_EQ(t.level(2).itemAt(at.x, at.z), ItemNone);
    EXPECT_EQ(t.level(2).getCell(4, 4, LayerItems), ItemSavePoint);
    EXPECT_NE(player.position.x, at.x);

    // A second visit finds nothing.
    const Vector3 elsewhere{-100.0f, 200.0f, 300.0f};
    game.respawnPosition = elsewhere;
    game.respawnLevel = 5;
    standPlaying(t, at);
    t.step(player, 0.05f);
    EXPECT_EQ(game.respawnLevel, 5);
    EXPECT_EQ(game.respawnPosition.x, elsewhere.x);
    EXPECT_EQ(game.respawnPosition.y, elsewhere.y);

    // It comes back when the level is read from its file again.
    game.world->reloadFrom(2);
    EXPECT_EQ(t.level(2).getCell(4, 4, LayerItems), ItemSavePoint);
}

TEST(PlayerControl, NoLevelAtThePlayersHeightMeansNoMessageAndNoSavePointButFreeSteering)
{
    // Every level is save tiles with a save point on every cell: any probe would show.
    const std::string loaded = levelText(4, 4, layer(4, 4, TileSave), layer(4, 4, ItemSavePoint));
    TowerGame t(std::vector<std::string>(8, loaded));
    ASSERT_TRUE(t.started());
    Game& game = t.game();
    Player& player = *game.player;
    for (float y : {floorOf(9), floorOf(8), -100.0f}) {
        SCOPED_TRACE(y);
        standPlaying(t, Vector3{0.0f, y, 0.0f});
        game.message = nullptr;
        game.respawnLevel = 0;
        Keys up({SDLK_UP});
        t.step(player, FullStep, up.state);
        EXPECT_EQ(game.message, nullptr);
        EXPECT_EQ(game.respawnLevel, 0);
        EXPECT_EQ(game.respawnPosition.y, StartPosition.y);
        EXPECT_EQ(player.velocity.z, -PlayerSpeed);
        EXPECT_FALSE(player.onGround);
    }
}
