#include "characters/enemy.h"

#include "characters/player.h"
#include "tower_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace character_tests;
using testing_support::filledLevelText;
using testing_support::GameHarness;
using testing_support::levelText;

namespace {
// A step at which steering from rest reaches its target exactly: velocity = speed * move.
constexpr float FullStep = 0.1f;

// A tower whose level 1 (floor 500) is a plain 8 x 8 floor for standalone enemies.
std::vector<std::string> chaseTower()
{
    return plainTower(2, 8);
}

// An enemy of its own (not spawned by a level) standing at p.
std::unique_ptr<Enemy> enemyAt(const Vector3& p)
{
    auto enemy = std::make_unique<Enemy>();
    standAt(*enemy, p);
    return enemy;
}

void placePlayerAt(Game& game, const Vector3& p, int32_t state)
{
    game.placePlayer(p);
    game.player->onGround = true;
    game.state = state;
}

Vector3 offset(const Vector3& p, float dx, float dy, float dz)
{
    return Vector3{p.x + dx, p.y + dy, p.z + dz};
}

// Every enemy of every level, in level order then spawning order.
std::vector<Object*> allEnemies(World& world)
{
    std::vector<Object*> result;
    for (const auto& level : world.levels)
        for (const auto& enemy : level->enemies)
            result.push_back(enemy.get());
    return result;
}

// The enemy markers play still finds on the level: a spawned enemy's marker stays in the
// grid, taken for the life.
int markersIn(const Map& level)
{
    int count = 0;
    for (int z = 0; z < level.depth; ++z)
        for (int x = 0; x < level.width; ++x)
            count += level.getCell(x, z, LayerItems) == ItemEnemy && !level.itemTaken(x, z) ? 1 : 0;
    return count;
}

// The enemy markers of the level's grid, taken or not.
int gridMarkersIn(const Map& level)
{
    int count = 0;
    for (int z = 0; z < level.depth; ++z)
        for (int x = 0; x < level.width; ++x)
            count += level.getCell(x, z, LayerItems) == ItemEnemy ? 1 : 0;
    return count;
}

// Keeps a node in the world's children for one scope.
class ChildOfWorld {
public:
    ChildOfWorld(World& w, Object& node) : world(w), child(node) { world.children.push_back(&child); }
    ~ChildOfWorld() { world.removeChild(&child); }
    ChildOfWorld(const ChildOfWorld&) = delete;
    ChildOfWorld& operator=(const ChildOfWorld&) = delete;

private:
    World& world;
    Object& child;
};

// Level 1 (5 x 3, odd sizes put cell centres on half cells) with markers at (4, 0), (0, 2),
// (2, 1), (0, 1); level 2 (4 x 4) at (1, 1).
std::vector<std::string> markerTower()
{
    return {filledLevelText(4, 4, TileBase),
            levelText(5, 3, layer(5, 3, TileBase),
                      layer(5, 3, ItemNone, {{4, 0, ItemEnemy}, {0, 2, ItemEnemy}, {2, 1, ItemEnemy}, {0, 1, ItemEnemy}})),
            levelText(4, 4, layer(4, 4, TileBase), layer(4, 4, ItemNone, {{1, 1, ItemEnemy}}))};
}

// Where markerTower's enemies stand, in column-major order per level.
std::vector<Vector3> markerTowerEnemyPlaces()
{
    return {cellCentre(5, 3, 0, 1, 1), cellCentre(5, 3, 0, 2, 1), cellCentre(5, 3, 2, 1, 1),
            cellCentre(5, 3, 4, 0, 1), cellCentre(4, 4, 1, 1, 2)};
}

void expectEnemiesAt(World& world, const std::vector<Vector3>& places)
{
    const std::vector<Object*> enemies = allEnemies(world);
    ASSERT_EQ(enemies.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(enemies[i]->position.x, places[i].x);
        EXPECT_EQ(enemies[i]->position.y, places[i].y);
        EXPECT_EQ(enemies[i]->position.z, places[i].z);
    }
    // The world updates and draws exactly these, in the same order, once each.
    EXPECT_EQ(world.children, enemies);
}
}

// --- Spawning and removal --------------------------------------------------------------

TEST(EnemySpawning, EveryMarkerBecomesOneEnemyAtItsCellCentreInColumnMajorOrder)
{
    TowerGame t(markerTower());
    ASSERT_TRUE(t.started());
    World& world = *t.game().world;
    expectEnemiesAt(world, markerTowerEnemyPlaces());
    for (const auto& level : world.levels)
        EXPECT_EQ(markersIn(*level), 0);
    EXPECT_EQ(gridMarkersIn(t.level(1)), 4) << "the grid stays as its file holds it";
    for (Object* enemy : allEnemies(world)) {
        EXPECT_EQ(enemy->rotation.y, 0.0f);
        EXPECT_EQ(enemy->scale.x, 1.0f);
        EXPECT_FALSE(static_cast<Enemy*>(enemy)->onGround); // created in the air, like every character
    }
}

TEST(EnemySpawning, TheEditorKeepsTheMarkersAndLeavingItBringsTheEnemiesBack)
{
    TowerGame t(markerTower());
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    World& world = *t.game().world;

    h.press(SDLK_e, KMOD_LCTRL);
    ASSERT_EQ(t.game().state, StateEditor);
    EXPECT_TRUE(world.children.empty());
    EXPECT_TRUE(allEnemies(world).empty());
    EXPECT_EQ(markersIn(t.level(1)), 4);
    EXPECT_EQ(markersIn(t.level(2)), 1);
    for (int z = 0; z < 3; ++z)
        EXPECT_EQ(t.level(1).getCell(0, z, LayerItems), z == 0 ? ItemNone : ItemEnemy);
    h.frames(3);

    h.press(SDLK_ESCAPE);
    ASSERT_EQ(t.game().state, StateGetReady);
    expectEnemiesAt(world, markerTowerEnemyPlaces());
    EXPECT_EQ(markersIn(t.level(1)), 0);
    h.frames(3);
}

TEST(EnemySpawning, RepeatedFreshStartsLeaveExactlyOneEnemyPerMarker)
{
    TowerGame t(markerTower());
    ASSERT_TRUE(t.started());
    World& world = *t.game().world;
    for (int first : {0, 0, 2, 1, 2}) {
        SCOPED_TRACE(first);
        // Read from the files or not, the levels start afresh through the play state.
        if (first == 1)
            world.reloadFrom(first);
        t.game().play.refreshLevels(first);
        expectEnemiesAt(world, markerTowerEnemyPlaces());
        const std::vector<Object*> children = world.children;
        EXPECT_EQ(std::set<Object*>(children.begin(), children.end()).size(), children.size());
        // Every frame walks the children: a destroyed enemy left behind would be touched here.
        t.game().state = StatePlaying;
        t.harness().frame();
    }
}

// --- Chasing -----------------------------------------------------------------------------

TEST(EnemyChase, SteersStraightTowardThePlayerOnItsOwnBandOnly)
{
    TowerGame t(chaseTower());
    ASSERT_TRUE(t.started());
    const Vector3 home{0.0f, floorOf(1), 0.0f};
    const float d = EnemySpeed / std::sqrt(2.0f);
    struct Case {
        const char* what;
        Vector3 player; // from the enemy
        float vx, vz;   // the enemy's velocity after a full step
    };
    const Case cases[] = {
        {"far along +x", {300.0f, 0.0f, 0.0f}, EnemySpeed, 0.0f},
        {"diagonal", {200.0f, 0.0f, -200.0f}, d, -d},
        {"higher in the same band", {0.0f, 400.0f, -300.0f}, 0.0f, -EnemySpeed},
        {"21 apart moves", {0.0f, 45.0f, 21.0f}, 0.0f, EnemySpeed},
        {"20 apart on the ground plane stands", {0.0f, 45.0f, 20.0f}, 0.0f, 0.0f},
        {"right above stands", {0.0f, 100.0f, 0.0f}, 0.0f, 0.0f},
        {"just below its floor is another band", {200.0f, -1.0f, 0.0f}, 0.0f, 0.0f},
        {"far below is another band", {-300.0f, -500.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto enemy = enemyAt(home);
        placePlayerAt(t.game(), offset(home, c.player.x, c.player.y, c.player.z), StatePlaying);
        t.step(*enemy, FullStep);
        EXPECT_NEAR(enemy->velocity.x, c.vx, 1e-3);
        EXPECT_NEAR(enemy->velocity.z, c.vz, 1e-3);
        EXPECT_EQ(enemy->velocity.y, 0.0f); // an enemy never jumps
        EXPECT_EQ(t.game().state, StatePlaying);
    }
}

TEST(EnemyChase, CatchesThePlayerCloserThanFortyTwoAndFlingsItOffTheTower)
{
    TowerGame t(chaseTower());
    ASSERT_TRUE(t.started());
    const Vector3 home{0.0f, floorOf(1), 0.0f};
    struct Case {
        Vector3 player; // from the enemy
        bool caught;
    };
    const Case cases[] = {
        {{41.0f, 0.0f, 0.0f}, true},   {{42.0f, 0.0f, 0.0f}, false}, {{0.0f, 41.0f, 0.0f}, true},
        {{0.0f, 42.0f, 0.0f}, false},  {{24.0f, 0.0f, -32.0f}, true}, {{0.0f, 30.0f, 30.0f}, false},
        {{0.0f, -1.0f, 0.0f}, false}, // just below the enemy's floor: another band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player.x << ", " << c.player.y << ", " << c.player.z);
        auto enemy = enemyAt(home);
        placePlayerAt(t.game(), offset(home, c.player.x, c.player.y, c.player.z), StatePlaying);
        Player& player = *t.game().player;
        t.step(*enemy, FullStep);
        if (c.caught) {
            EXPECT_EQ(t.game().state, StateDying);
            EXPECT_EQ(player.velocity.x, CatchFling.x);
            EXPECT_EQ(player.velocity.y, CatchFling.y);
            EXPECT_EQ(player.velocity.z, CatchFling.z);
            EXPECT_FALSE(player.onGround);
        } else {
            EXPECT_EQ(t.game().state, StatePlaying);
            EXPECT_EQ(player.velocity.y, 0.0f);
            EXPECT_TRUE(player.onGround);
        }
    }
}

TEST(EnemyChase, NoCatchOutsidePlayButTheChaseGoesOnWhileThePlayerIsDying)
{
    TowerGame t(chaseTower());
    ASSERT_TRUE(t.started());
    const Vector3 home{0.0f, floorOf(1), 0.0f};
    struct Case {
        int32_t state;
        float distance; // along +x
        float vx;       // the enemy's velocity after a full step
    };
    const Case cases[] = {
        {StateDying, 10.0f, 0.0f}, {StateDead, 10.0f, 0.0f}, {StateGetReady, 10.0f, 0.0f},
        {StateDying, 100.0f, EnemySpeed}, {StateDead, 100.0f, EnemySpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", distance " << c.distance);
        auto enemy = enemyAt(home);
        placePlayerAt(t.game(), offset(home, c.distance, 0.0f, 0.0f), c.state);
        t.step(*enemy, FullStep);
        EXPECT_EQ(t.game().state, c.state);
        EXPECT_EQ(t.game().player->velocity.y, 0.0f);
        EXPECT_TRUE(t.game().player->onGround);
        EXPECT_EQ(enemy->velocity.x, c.vx);
    }
}

TEST(EnemyChase, StandsFrozenDuringGetReadyNotEvenFalling)
{
    std::vector<std::string> levels = plainTower(8, 8);
    levels[7] = levelText(8, 8, layer(8, 8, TileBase), layer(8, 8, ItemNone, {{7, 7, ItemEnemy}}));
    TowerGame t(levels);
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    ASSERT_EQ(t.level(7).enemies.size(), 1u);
    Enemy& spawned = *t.level(7).enemies[0];
    const Vector3 place = cellCentre(8, 8, 7, 7, 7);

    // One in mid-air beside the spawned one, with the player close by.
    auto hovering = enemyAt(Vector3{-200.0f, 3800.0f, -200.0f});
    hovering->onGround = false;
    ChildOfWorld hover(*t.game().world, *hovering);

    for (int i = 0; i < 6; ++i) { // the player is still falling toward level 7
        h.frame(0.05f);
        ASSERT_EQ(t.game().state, StateGetReady);
        for (Enemy* enemy : {&spawned, hovering.get()}) {
            EXPECT_EQ(enemy->velocity.x, 0.0f);
            EXPECT_EQ(enemy->velocity.y, 0.0f);
            EXPECT_EQ(enemy->velocity.z, 0.0f);
        }
        EXPECT_EQ(spawned.position.y, place.y);
        EXPECT_EQ(hovering->position.y, 3800.0f);
    }

    // Once play starts they move: the spawned one settles on its floor, the other falls.
    ASSERT_TRUE(h.runUntil([&] { return t.game().state == StatePlaying; }, 600, 0.05f));
    h.frame(0.05f);
    EXPECT_TRUE(spawned.onGround);
    EXPECT_EQ(spawned.position.y, place.y);
    EXPECT_LT(hovering->position.y, 3800.0f);
}

// --- Edges ---------------------------------------------------------------------------------

TEST(EnemyChase, StopsAtTheEdgeOfItsFloorAndSlidesAlongIt)
{
    // Level 1 is 4 x 4: its tiles end at x = 150 and z = 150. Levels 2 and 3 are the same
    // with a hole beside the enemy's cell (2, 2): in cell (3, 2) along +x, and in cell
    // (3, 1) on the diagonal toward +x and -z.
    TowerGame t({filledLevelText(4, 4, TileBase), filledLevelText(4, 4, TileBase),
                 levelText(4, 4, layer(4, 4, TileBase, {{3, 2, TileNone}}), {}),
                 levelText(4, 4, layer(4, 4, TileBase, {{3, 1, TileNone}}), {})});
    ASSERT_TRUE(t.started());
    const float y = floorOf(1);
    const float notched = floorOf(2);
    const float cornered = floorOf(3);
    struct Case {
        const char* what;
        Vector3 enemy;
        Vector3 player;
        bool movesX, movesZ;
    };
    const Case cases[] = {
        {"at the +x edge, player far along z", {140.0f, y, 0.0f}, {400.0f, y, -300.0f}, false, true},
        {"at the +x edge, player within 20 along z", {140.0f, y, 0.0f}, {400.0f, y, 15.0f}, false, false},
        {"at the +z edge, player far along x", {0.0f, y, 140.0f}, {-300.0f, y, 400.0f}, true, false},
        {"at the +z edge, player within 20 along x", {0.0f, y, 140.0f}, {15.0f, y, 400.0f}, false, false},
        {"in the middle, player beyond the corner", {0.0f, y, 0.0f}, {400.0f, y, -300.0f}, true, true},
        {"a hole along +x alone does not stop a free diagonal", {40.0f, notched, -40.0f},
         {340.0f, notched, -340.0f}, true, true},
        {"a hole along +x blocks x when the diagonal is blocked too", {40.0f, notched, 0.0f},
         {340.0f, notched, 100.0f}, false, true},
        {"a hole on the diagonal alone blocks neither axis", {40.0f, cornered, -40.0f},
         {340.0f, cornered, -340.0f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto enemy = enemyAt(c.enemy);
        placePlayerAt(t.game(), c.player, StatePlaying);
        t.step(*enemy, FullStep);
        // Unblocked axes keep their share of the direction toward the player.
        const double gx = c.player.x - c.enemy.x, gz = c.player.z - c.enemy.z;
        const double len = std::sqrt(gx * gx + gz * gz);
        EXPECT_NEAR(enemy->velocity.x, c.movesX ? EnemySpeed * gx / len : 0.0, 1e-2);
        EXPECT_NEAR(enemy->velocity.z, c.movesZ ? EnemySpeed * gz / len : 0.0, 1e-2);
        EXPECT_TRUE(enemy->onGround);
    }
}

TEST(EnemyChase, NeverWalksOffItsFloorChasingAPlayerBeyondTheEdge)
{
    TowerGame t(plainTower(2, 4));
    ASSERT_TRUE(t.started());
    auto enemy = enemyAt(Vector3{-100.0f, floorOf(1), 100.0f});
    // The player hangs off the +x side, level with the floor, and is never updated here.
    placePlayerAt(t.game(), Vector3{400.0f, floorOf(1), -60.0f}, StatePlaying);
    for (int i = 0; i < 200; ++i) {
        t.step(*enemy, 0.05f);
        ASSERT_TRUE(enemy->onGround) << "step " << i;
        ASSERT_EQ(enemy->position.y, floorOf(1));
    }
    EXPECT_LT(enemy->position.x, 150.0f);
    EXPECT_LT(std::fabs(enemy->position.z - -60.0f), 2 * AlignTolerance);
}

TEST(EnemyChase, ConveyorCarriesItOffItsFloorWhateverItsSteering)
{
    // Level 1 is a 4 x 4 leftward conveyor above a wide plain level 0.
    TowerGame t({filledLevelText(12, 12, TileBase), filledLevelText(4, 4, TileLeft)});
    ASSERT_TRUE(t.started());
    auto enemy = enemyAt(Vector3{0.0f, floorOf(1), 0.0f});
    placePlayerAt(t.game(), Vector3{300.0f, floorOf(1), 0.0f}, StatePlaying); // to the +x: it steers +x
    t.step(*enemy, 0.2f);
    EXPECT_EQ(enemy->velocity.x, -ConveyorSpeed);
    EXPECT_LT(enemy->position.x, 0.0f);

    bool left = false;
    for (int i = 0; i < 200 && !(left && enemy->onGround); ++i) {
        t.step(*enemy, 0.05f);
        left = left || !enemy->onGround;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(enemy->onGround);
    EXPECT_EQ(enemy->position.y, floorOf(0));
}

// --- Catching within whole frames ----------------------------------------------------------

TEST(EnemyCatch, TwoEnemiesReachingThePlayerInOneFrameCatchItOnce)
{
    TowerGame t(chaseTower());
    ASSERT_TRUE(t.started());
    Game& game = t.game();
    World& world = *game.world;
    const Vector3 at{0.0f, floorOf(1), 0.0f};
    placePlayerAt(game, at, StatePlaying);
    auto first = enemyAt(offset(at, -30.0f, 0.0f, 0.0f));
    auto second = enemyAt(offset(at, 30.0f, 0.0f, 0.0f));

    // Between the two enemies: sees what the first did and marks the player, so a
    // second fling would show.
    struct Witness : Object {
        PlayState* play = nullptr;
        int32_t seenState = -1;
        void update(const FrameContext*) override
        {
            seenState = play->state;
            play->player->velocity = Vector3{1.0f, 2.0f, 3.0f};
        }
    } witness;
    witness.play = &game.play;
    ChildOfWorld a(world, *first);
    ChildOfWorld w(world, witness);
    ChildOfWorld b(world, *second);

    t.step(world, FullStep);
    EXPECT_EQ(witness.seenState, StateDying);
    EXPECT_EQ(game.state, StateDying);
    EXPECT_EQ(game.player->velocity.x, 1.0f);
    EXPECT_EQ(game.player->velocity.y, 2.0f);
    EXPECT_EQ(game.player->velocity.z, 3.0f);
}

TEST(EnemyCatch, CaughtPlayerFallsThroughTheTowerWhileTheEnemyKeepsItsFloor)
{
    // Level 7 has an enemy one cell to the +x of where the player lands.
    std::vector<std::string> levels = plainTower(8, 8);
    levels[7] = levelText(8, 8, layer(8, 8, TileBase), layer(8, 8, ItemNone, {{5, 4, ItemEnemy}}));
    TowerGame t(levels);
    ASSERT_TRUE(t.started());
    GameHarness& h = t.harness();
    Game& game = t.game();
    Enemy& enemy = *t.level(7).enemies.at(0);

    ASSERT_TRUE(h.runUntil([&] { return game.state == StateDying; }, 200, 0.05f));
    EXPECT_FALSE(game.player->onGround);
    float lowest = game.player->position.y;
    ASSERT_TRUE(h.runUntil(
        [&] {
            lowest = std::min(lowest, game.player->position.y);
            EXPECT_TRUE(enemy.onGround);
            EXPECT_EQ(enemy.position.y, floorOf(7));
            return game.state == StateDead;
        },
        200, 0.05f));
    EXPECT_LT(lowest, FallLimit);
}
