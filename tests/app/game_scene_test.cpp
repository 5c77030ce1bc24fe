/*
 * Checks the game as it stands right after start: the root's children, where the cameras start and
 * their aspect, the waiting state, the first frame's overlay and status line, where enemies hang,
 * and where the first fall ends. Each test builds a tower as one string per level, starts the game
 * on it, and reads game() fields. Some then advance it with h().frame, land or updateUntil.
 */
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

using namespace shell_test;

namespace {

// Adds nothing of its own; start, game, h, land and updateUntil come from ShellTest.
class GameSceneTest : public ShellTest {};

// Compares each component exactly, with no tolerance, and tags each failure with what. That suits
// placed values, not computed ones.
void expectVector(const Vector3& v, float x, float y, float z, const char* what)
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

TEST_F(GameSceneTest, RootHoldsTheWorldThenThePlayer)
{
    start(plainTower());
    ASSERT_EQ(game().root->children.size(), 2u);
    EXPECT_EQ(game().root->children[0], game().world.get());
    EXPECT_EQ(game().root->children[1], game().player.get());
    EXPECT_EQ(game().world->levelCount(), TowerLevels);
}

TEST_F(GameSceneTest, CamerasStartWhereTheyArePlacedWithTheWindowsAspect)
{
    start(plainTower());
    // Worked in double, then narrowed: 1024 / 768 gives about 1.3333, the ratio the cameras are
    // expected to carry.
    const float aspect = static_cast<float>(1024.0 / 768.0);
    const LookAtCamera& follow = *game().followCamera;
    expectVector(follow.position, 200.0f, 4000.0f, 0.0f, "follow camera position");
    expectVector(follow.rotation, -80.0f, 0.0f, 0.0f, "follow camera rotation");
    expectVector(follow.target, 0.0f, 0.0f, 0.0f, "follow camera target");
    EXPECT_EQ(follow.aspect, aspect);
    const Camera& editor = *game().editorCamera;
    expectVector(editor.position, 200.0f, 500.0f, 0.0f, "editor camera position");
    expectVector(editor.rotation, -80.0f, 0.0f, 0.0f, "editor camera rotation");
    EXPECT_EQ(editor.aspect, aspect);
}

TEST_F(GameSceneTest, ANewGameWaitsInTheAirAtTheStartPosition)
{
    start(plainTower());
    EXPECT_EQ(game().state, StateGetReady);
    expectVector(game().startPosition, 0.0f, 3800.0f, 0.0f, "start position");
    expectVector(game().respawnPosition, 0.0f, 3800.0f, 0.0f, "respawn position");
    expectVector(game().player->position, 0.0f, 3800.0f, 0.0f, "player");
    EXPECT_EQ(game().respawnLevel, 0);
    expectVector(game().clearColor, 0.0f, 0.0f, 0.0f, "clear colour");
    expectVector(game().cameraOffset, 0.0f, 400.0f, 300.0f, "camera offset");
    EXPECT_EQ(game().cameraMode, 0);
    EXPECT_FALSE(game().player->onGround);
}

TEST_F(GameSceneTest, TheFirstFrameShowsGetReadyOnFloorSeven)
{
    start(plainTower());
    h().frame();
    EXPECT_EQ(game().state, StateGetReady);
    // One frame is not enough to reach the top floor, so the player is still above it and the game
    // still waits.
    EXPECT_GT(game().player->position.y, TopFloor);
    EXPECT_EQ(game().statusLine(), "0.0 fps, ZEPH rocks! Floor: 7");
    // "GET READY!" on the middle row; the goal's line lies below it.
    const Ink getReady = inkIn(0, overlayRow(0) - 4, TestWindowWidth, overlayRow(0) + 20, isWhite);
    ASSERT_TRUE(getReady.found);
    EXPECT_EQ(getReady.left, overlayColumn(-10));
    EXPECT_EQ(getReady.bottom, overlayRow(0));
    // The status line's blue ink must show somewhere between the window's top and overlayRow(-95).
    EXPECT_TRUE(inkIn(0, 0, TestWindowWidth, overlayRow(-95), isStatusBlue).found);
}

TEST_F(GameSceneTest, EnemiesOfEveryLevelHangUnderTheWorldLevelByLevel)
{
    std::vector<std::string> levels = plainTower();
    levels[1] = levelWith({{3, 3, ItemEnemy}});
    levels[5] = levelWith({{0, 6, ItemEnemy}, {6, 0, ItemEnemy}});
    start(levels);
    const std::vector<Object*>& enemies = game().world->children;
    ASSERT_EQ(enemies.size(), 3u);
    // Enemies are listed in level order, each at its level's index times 500. Level 1 gives 500,
    // and both of level 5's give 2500.
    EXPECT_EQ(enemies[0]->position.y, 500.0f);
    EXPECT_EQ(enemies[1]->position.y, 2500.0f);
    EXPECT_EQ(enemies[2]->position.y, 2500.0f);
}

TEST_F(GameSceneTest, WithFewerLevelsThePlayerFallsToTheHighestFloorBelow)
{
    constexpr int ShortTower = 3;
    start(std::vector<std::string>(ShortTower, levelWith({})));
    land();
    // With three levels the highest is index 2, so the player lands at FloorHeight * 2.
    EXPECT_EQ(game().player->position.y, static_cast<float>(FloorHeight * (ShortTower - 1)));
}

TEST_F(GameSceneTest, WithNoFloorUnderTheStartTheFirstLifeEndsBelowTheTower)
{
    // One level whose only tile lies far from the start position.
    start({levelWith({}, {{0, 0, TileBase}}, TileNone)});
    // The ASSERT ends the test here if the state never leaves GetReady, before the state is read.
    ASSERT_TRUE(updateUntil([&] { return game().state != StateGetReady; }));
    // With no floor to land on, the first life skips play and dying and ends straight in Dead.
    EXPECT_EQ(game().state, StateDead);
}

} // namespace
