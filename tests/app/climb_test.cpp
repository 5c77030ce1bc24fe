// The shipped tower can be climbed: the real game's logic, from the start position in
// the get-ready state, replays the designed route at a fixed 60 frames per second and
// reaches the top level (frames are updated, not drawn, to keep the run short). Fails the day a level edit makes the summit unreachable.

#include "characters/guy.h"
#include "characters/player.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/world.h"

#include "../../tools/climb_route.h"

#include <gtest/gtest.h>

#include <cmath>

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
}

TEST(ShippedTower, RouteFromTheStartReachesTheTopLevel)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ASSERT_EQ(game.world->levelCount(), climbRouteFinalLevel + 1);
    ASSERT_EQ(game.state, StateGetReady);

    const float step = 1.0f / climbFramesPerSecond;
    int highestLevel = levelIndexOf(game.player->position.y);
    for (int i = 0; i < climbRouteStepCount; ++i) {
        const ClimbStep& climb = climbRoute[i];
        holdStepKeys(h, climb);
        const int frames = static_cast<int>(std::lround(climb.seconds * climbFramesPerSecond));
        for (int f = 0; f < frames; ++f) {
            h.update(step);
            ASSERT_NE(game.state, StateDying) << "caught by an enemy during route step " << i;
            ASSERT_NE(game.state, StateDead) << "fell off the tower during route step " << i;
            highestLevel = std::max(highestLevel, levelIndexOf(game.player->position.y));
        }
    }
    EXPECT_EQ(highestLevel, climbRouteFinalLevel);
    EXPECT_EQ(levelIndexOf(game.player->position.y), climbRouteFinalLevel);
    EXPECT_TRUE(game.player->onGround);
    EXPECT_EQ(game.state, StatePlaying);
}
