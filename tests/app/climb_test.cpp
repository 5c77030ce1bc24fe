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
#include <vector>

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

// Level 12's slide into the boosters forgives a sloppy start: from the walk beside the ice,
// going left with Up or Down held for a moment too (or tapped late), as a player does who
// does not slide perfectly, the slide still comes to rest on a booster; even one that sets
// off diagonally from the walk's end comes to rest on the floor round the ice, beside the
// boosters, and never falls.
TEST(ShippedTowerLevel12, ASlideThatDriftsStillEndsOnABooster)
{
    constexpr int32_t Level = 12;
    constexpr float Step = 1.0f / 30.0f;
    constexpr float Always = 100.0f;
    struct Slide {
        int32_t column, row; // where the player stands still on the walk
        SDLKey key;          // held along with Left
        float from, to;      // seconds after Left goes down (Always: until on the ice)
        bool onBooster;      // otherwise on the floor round the ice
    };
    std::vector<Slide> slides;
    for (const int32_t column : {8, 10}) {
        for (const int32_t row : {14, 15}) {
            slides.push_back({column, row, SDLK_UP, 0.0f, 0.0f, true});
            for (const SDLKey key : {SDLK_UP, SDLK_DOWN}) {
                slides.push_back({column, row, key, 0.0f, 0.2f, true});
                slides.push_back({column, row, key, 0.1f, 0.3f, true});
                slides.push_back({column, row, key, 0.2f, 0.35f, true});
            }
        }
    }
    for (const int32_t row : {14, 15}) {
        for (const SDLKey key : {SDLK_UP, SDLK_DOWN})
            slides.push_back({7, row, key, 0.0f, Always, false});
    }
    TempDataDir dir;
    dir.copyShippedData();
    for (const Slide& slide : slides) {
        SCOPED_TRACE("from (" + std::to_string(slide.column) + ", " + std::to_string(slide.row) + ") with " +
                     (slide.key == SDLK_UP ? "Up" : "Down") + " from " + std::to_string(slide.from) + " to " +
                     std::to_string(slide.to) + " s");
        GameHarness h;
        ASSERT_TRUE(h.started());
        Game& game = h.game();
        Map& level = *game.world->level(Level);
        // No guard: only the slide is in question here.
        removeEnemies(level);
        game.player->placeAt(level.cellCentre(slide.column, slide.row));
        game.state = StatePlaying;
        ASSERT_TRUE(h.runUntil([&] { return game.player->onGround; }, 60, Step));
        h.hold(SDLK_LEFT);
        bool onIce = false;
        float t = 0.0f;
        for (int i = 0; i < 300 && game.state == StatePlaying; ++i, t += Step) {
            if (t >= slide.from && t < slide.to)
                h.hold(slide.key);
            else
                h.release(slide.key);
            onIce = onIce || level.tileAt(game.player->position.x, game.player->position.z, 0.0f) == TileIce;
            // On the ice the keys do nothing; they are let go there (a diagonal at once, or the
            // player would walk on off the floor round the ice).
            if (onIce && (slide.to == Always || t >= slide.to - Step))
                h.releaseAll();
            h.update(Step);
            if (onIce && game.player->onGround && length(game.player->velocity) < 1.0f)
                break;
        }
        ASSERT_TRUE(onIce);
        ASSERT_EQ(game.state, StatePlaying) << "the player fell";
        ASSERT_EQ(levelIndexOf(game.player->position.y), Level) << "the player fell";
        const Vector3& at = game.player->position;
        const int32_t tile = level.tileAt(at.x, at.z, 0.0f);
        EXPECT_TRUE(tile == TileBase || tile == TileSave)
            << "came to rest on tile " << tile << " at (" << at.x << ", " << at.z << ")";
        if (slide.onBooster) {
            EXPECT_EQ(level.itemAt(at.x, at.z), ItemJump) << "came to rest at (" << at.x << ", " << at.z << ")";
        }
    }
}
