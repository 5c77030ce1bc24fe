// The shipped tower can be climbed past its enemies: the real game's frame update, from the
// start position in the get-ready state, plays the route the tower check finds and reaches
// the top level with every enemy alive and chasing (frames are updated, not drawn, to keep
// the run short). Fails the day a level edit makes the summit unreachable or puts an enemy
// where a player who keeps moving cannot get past it.

#include "characters/enemy.h"
#include "characters/player.h"
#include "climb/summit.h"
#include "support/climb_pilot.h"
#include "support/game_harness.h"
#include "support/shipped_tower.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include "../../tools/chapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

using namespace testing_support;

namespace {
// A clean climb of the shipped tower takes this long, give or take the player's pace.
constexpr float CleanClimbLeastSeconds = 180.0f;
constexpr float CleanClimbMostSeconds = 300.0f;

class ShippedTowerClimb : public ::testing::TestWithParam<int> {};
}

TEST_P(ShippedTowerClimb, RouteFromTheStartReachesTheSummitPastTheEnemies)
{
    const int framesPerSecond = GetParam();
    TempDataDir dir;
    dir.copyShippedData();
    const TowerCheck& check = shippedTowerCheck();
    ASSERT_TRUE(check.sound());
    ASSERT_FALSE(check.route.empty());

    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ASSERT_EQ(game.state, StateGetReady);
    const int32_t top = game.world->levelCount() - 1;
    ASSERT_EQ(check.route.back().toLevel, top);

    // Where each enemy spawned and the farthest it has walked from there.
    std::map<const Enemy*, Vector3> spawns;
    std::map<const Enemy*, float> farthest;
    for (int k = 0; k < game.world->levelCount(); ++k)
        for (const auto& enemy : game.world->level(k)->enemies)
            spawns[enemy.get()] = enemy->position;

    ClimbPilot pilot(h, 1.0f / static_cast<float>(framesPerSecond));
    pilot.eachFrame = [&] {
        const int k = levelIndexOf(game.player->position.y);
        if (k < 0 || k >= game.world->levelCount())
            return;
        for (const auto& enemy : game.world->level(k)->enemies) {
            const Vector3 from = spawns[enemy.get()];
            const float walked = std::hypot(enemy->position.x - from.x, enemy->position.z - from.z);
            farthest[enemy.get()] = std::max(farthest[enemy.get()], walked);
        }
    };
    ASSERT_TRUE(pilot.fly(check.route)) << pilot.failure();
    EXPECT_EQ(levelIndexOf(game.player->position.y), top);
    EXPECT_EQ(game.state, StateSummit);
    EXPECT_TRUE(game.summit->timer().stopped());
    EXPECT_EQ(game.summit->timer().deaths(), 0);
    EXPECT_GE(game.summit->timer().seconds(), CleanClimbLeastSeconds);
    EXPECT_LE(game.summit->timer().seconds(), CleanClimbMostSeconds);

    // The guards were alive and after the player: on every level that has enemies, one of
    // them walked more than a cell while the player climbed past.
    for (int k = 0; k < top; ++k) {
        const auto& enemies = game.world->level(k)->enemies;
        if (enemies.empty() || k < climbChapters[0].firstLevel)
            continue;
        float walked = 0.0f;
        for (const auto& enemy : enemies)
            walked = std::max(walked, farthest[enemy.get()]);
        EXPECT_GT(walked, CellSize) << "no enemy of level " << k << " came after the player";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ShippedTowerClimb, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& rate) {
                             return std::to_string(rate.param) + "FramesPerSecond";
                         });

// Each chapter opens with a level that shows its lesson alone: the tile or item it teaches,
// or a leap the climb cannot do without, and no enemy to punish a first mistake. The levels
// after it combine and guard.
TEST(ShippedTowerChapters, EachChapterOpensWithItsLessonAndNoEnemy)
{
    TempDataDir dir;
    dir.copyShippedData();
    const TowerCheck& check = shippedTowerCheck();
    GameHarness h;
    ASSERT_TRUE(h.started());
    const World& world = *h.game().world;
    for (const ClimbChapter& chapter : climbChapters) {
        SCOPED_TRACE(chapter.name);
        const Map* first = world.level(chapter.firstLevel);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->enemies.empty()) << "an enemy on the chapter's first level";
        bool shown = false;
        if (chapter.lesson == LessonLeap) {
            for (const RouteMove& move : check.route)
                shown = shown || (move.level == chapter.firstLevel && move.jump && !move.booster);
        }
        for (int32_t row = 0; row < first->depth && chapter.lesson != LessonLeap; ++row) {
            for (int32_t column = 0; column < first->width; ++column) {
                const int32_t layer = chapter.lesson == LessonItem ? LayerItems : LayerTiles;
                shown = shown || first->getCell(column, row, layer) == chapter.code;
            }
        }
        EXPECT_TRUE(shown) << "the chapter's first level does not hold what it teaches";
    }
}

// Enemies guard most of the climb above the first chapter.
TEST(ShippedTowerChapters, EnemiesGuardMostLevelsAboveTheFirstChapter)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    const World& world = *h.game().world;
    const int32_t top = world.levelCount() - 1;
    int32_t levels = 0, guarded = 0;
    for (int32_t k = climbChapters[1].firstLevel; k < top; ++k) {
        ++levels;
        guarded += world.level(k)->enemies.empty() ? 0 : 1;
    }
    EXPECT_GT(guarded * 2, levels);
}
