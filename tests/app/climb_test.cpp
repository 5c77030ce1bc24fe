// The shipped tower can be climbed past its enemies: the real game's logic, from the start
// position in the get-ready state, replays the designed route at a fixed frame rate and
// reaches the top level with every enemy alive and chasing (frames are updated, not drawn,
// to keep the run short). Fails the day a level edit makes the summit unreachable or puts
// an enemy where the route cannot get past it.

#include "characters/enemy.h"
#include "characters/guy.h"
#include "characters/player.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include "../../tools/climb_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

using namespace testing_support;

namespace {
void holdStepKeys(GameHarness& h, const ClimbStep& step)
{
    h.releaseAll();
    if (step.up)
        h.hold(SDLK_UP);
    if (step.down)
        h.hold(SDLK_DOWN);
    if (step.left)
        h.hold(SDLK_LEFT);
    if (step.right)
        h.hold(SDLK_RIGHT);
    if (step.space)
        h.hold(SDLK_SPACE);
}

// Where each enemy spawned and the farthest it has walked from there.
struct EnemyWalk {
    Vector3 spawn;
    float farthest = 0.0f;
};

void recordWalks(const World& world, std::map<const Enemy*, EnemyWalk>& walks)
{
    for (int k = 0; k < world.levelCount(); ++k) {
        for (const auto& enemy : world.level(k)->enemies) {
            EnemyWalk& walk = walks[enemy.get()];
            const float dx = enemy->position.x - walk.spawn.x;
            const float dz = enemy->position.z - walk.spawn.z;
            walk.farthest = std::max(walk.farthest, std::sqrt(dx * dx + dz * dz));
        }
    }
}

constexpr int startLevelOfTheClimb = 7;

// Replays steps [first, last) at the given frame rate.
void replay(GameHarness& h, const ClimbStep* steps, int first, int last, int framesPerSecond)
{
    const float step = 1.0f / static_cast<float>(framesPerSecond);
    for (int i = first; i < last; ++i) {
        holdStepKeys(h, steps[i]);
        const int frames = static_cast<int>(std::lround(steps[i].seconds * framesPerSecond));
        for (int f = 0; f < frames; ++f)
            h.update(step);
    }
}

class ShippedTowerClimb : public ::testing::TestWithParam<int> {};
}

TEST_P(ShippedTowerClimb, RouteFromTheStartReachesTheTopLevelPastTheEnemies)
{
    const int framesPerSecond = GetParam();
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ASSERT_EQ(game.world->levelCount(), climbRouteFinalLevel + 1);
    ASSERT_EQ(game.state, StateGetReady);

    std::map<const Enemy*, EnemyWalk> walks;
    for (int k = 0; k < game.world->levelCount(); ++k)
        for (const auto& enemy : game.world->level(k)->enemies)
            walks[enemy.get()].spawn = enemy->position;

    const float step = 1.0f / static_cast<float>(framesPerSecond);
    int highestLevel = levelIndexOf(game.player->position.y);
    for (int i = 0; i < climbRouteStepCount; ++i) {
        const ClimbStep& climb = climbRoute[i];
        holdStepKeys(h, climb);
        const int frames = static_cast<int>(std::lround(climb.seconds * framesPerSecond));
        for (int f = 0; f < frames; ++f) {
            h.update(step);
            ASSERT_NE(game.state, StateDying) << "caught by an enemy during route step " << i;
            ASSERT_NE(game.state, StateDead) << "fell off the tower during route step " << i;
            highestLevel = std::max(highestLevel, levelIndexOf(game.player->position.y));
            recordWalks(*game.world, walks);
        }
    }
    EXPECT_EQ(highestLevel, climbRouteFinalLevel);
    EXPECT_EQ(levelIndexOf(game.player->position.y), climbRouteFinalLevel);
    EXPECT_TRUE(game.player->onGround);
    EXPECT_EQ(game.state, StatePlaying);

    // The guards were alive and after the player on every level between the start and the
    // top: each of those levels has an enemy that walked more than a cell.
    for (int k = startLevelOfTheClimb + 1; k < climbRouteFinalLevel; ++k) {
        float farthest = 0.0f;
        for (const auto& enemy : game.world->level(k)->enemies)
            farthest = std::max(farthest, walks[enemy.get()].farthest);
        EXPECT_GT(farthest, CellSize) << "no enemy of level " << k << " came after the player";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ShippedTowerClimb, ::testing::Values(10, 30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& rate) {
                             return std::to_string(rate.param) + "FramesPerSecond";
                         });

// The guards are a threat, not scenery: a player who follows the route to a guarded level and
// then makes the mistake that level's enemy waits for is caught.
struct GuardedMistake {
    const char* what;
    int routeStepsBefore; // route steps replayed first: the player has just landed
    int level;
    ClimbStep mistake;
};

TEST(ShippedTowerGuards, EachGuardCatchesThePlayerWhoMakesItsMistake)
{
    const GuardedMistake cases[] = {
        // After sliding into the yard of level 8, down to its bottom row by the pen's gate.
        {"strays to the bottom of the yard on level 8", 7, 8, climbsteps::holdDown(1.3f)},
        {"waits on the landing pad of level 9", 11, 9, climbsteps::rest(0.1f)},
        {"waits on the landing pad of level 10", 15, 10, climbsteps::rest(0.1f)},
    };
    constexpr int framesPerSecond = 60;
    constexpr float waitSeconds = 8.0f;
    for (const GuardedMistake& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir dir;
        dir.copyShippedData();
        GameHarness h;
        ASSERT_TRUE(h.started());
        Game& game = h.game();
        replay(h, climbRoute, 0, c.routeStepsBefore, framesPerSecond);
        ASSERT_EQ(game.state, StatePlaying) << "caught before the mistake";
        ASSERT_EQ(levelIndexOf(game.player->position.y), c.level);
        ASSERT_TRUE(game.player->onGround);
        replay(h, &c.mistake, 0, 1, framesPerSecond);
        h.releaseAll();
        for (int f = 0; f < waitSeconds * framesPerSecond && game.state == StatePlaying; ++f)
            h.update(1.0f / framesPerSecond);
        EXPECT_NE(game.state, StatePlaying) << "the enemy never caught the player";
        EXPECT_EQ(game.state, StateDying) << "the player fell instead of being caught";
    }
}
