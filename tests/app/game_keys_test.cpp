#include "app/shell_fixture.h"
#include "climb/summit.h"

#include "climb/summit.h"
#include "menu/menu.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

using namespace shell_test;

namespace {

class GameKeysTest : public ShellTest {};

// Keys handled outside the editor, checked in each state that play can be in.
class KeysInEveryPlayState : public ShellTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        start(chaseTower());
        reach(GetParam());
    }
};

const int32_t PlayStates[] = {StatePlaying, StateDying, StateDead, StatePaused, StateGetReady};

// Escape opens the pause menu in every state of play (and resumes when it is open); the
// menu's last line, "Quit the game", requests the end, and the frame still runs.
TEST_P(KeysInEveryPlayState, EscapeOpensThePauseMenuWhoseLastLineQuits)
{
    const int32_t before = game().state;
    h().press(SDLK_ESCAPE);
    EXPECT_FALSE(game().quitRequested);
    if (before == StatePaused) {
        EXPECT_EQ(game().state, StatePlaying);
        h().press(SDLK_ESCAPE);
    }
    EXPECT_EQ(game().state, StatePaused);
    ASSERT_EQ(game().menu->page(), MenuPagePause);
    h().frame();
    h().press(SDLK_UP);
    h().press(SDLK_RETURN);
    EXPECT_TRUE(game().quitRequested);
    h().frame();
    EXPECT_TRUE(game().quitRequested);
}

// Ctrl-Alt-E is Ctrl-E: straight into the editor before the climb's clock runs, after a
// question while it runs (a second Ctrl-E answers it).
TEST_P(KeysInEveryPlayState, CtrlAltEEntersTheEditorAsCtrlEDoes)
{
    h().press(SDLK_e, KMOD_LCTRL | KMOD_LALT);
    if (game().summit->timer().running()) {
        EXPECT_EQ(game().menu->page(), MenuPageLeaveClimb);
        h().press(SDLK_e, KMOD_LCTRL | KMOD_LALT);
    }
    EXPECT_EQ(game().state, StateEditor);
    h().frame();
    EXPECT_EQ(game().state, StateEditor);
}

TEST_P(KeysInEveryPlayState, LettersWithoutTheirModifiersDoNothing)
{
    const int32_t before = game().state;
    const Vector3 velocity = game().player->velocity;
    const struct {
        SDLKey key;
        int32_t modifiers;
    } presses[] = {
        {SDLK_e, KMOD_NONE}, {SDLK_e, KMOD_LSHIFT}, {SDLK_e, KMOD_LALT}, {SDLK_e, KMOD_LSHIFT | KMOD_CAPS},
        {SDLK_j, KMOD_NONE}, {SDLK_j, KMOD_LCTRL}, {SDLK_j, KMOD_LSHIFT}, {SDLK_s, KMOD_NONE},
        {SDLK_s, KMOD_LCTRL},
    };
    for (const auto& p : presses) {
        h().press(p.key, p.modifiers);
        EXPECT_EQ(game().state, before) << "key " << p.key << " modifiers " << p.modifiers;
        EXPECT_EQ(game().player->velocity.y, velocity.y) << "key " << p.key << " modifiers " << p.modifiers;
    }
    EXPECT_FALSE(game().quitRequested);
}

TEST_P(KeysInEveryPlayState, EditorKeysForUndoRedoAndPlayFromTheCursorDoNothing)
{
    const int32_t before = game().state;
    const Vector3 position = game().player->position;
    const Vector3 respawn = game().respawnPosition;
    h().press(SDLK_z, Ctrl);
    h().press(SDLK_y, Ctrl);
    h().press(SDLK_z, CtrlShift);
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, before);
    EXPECT_EQ(game().player->position.x, position.x);
    EXPECT_EQ(game().player->position.y, position.y);
    EXPECT_EQ(game().respawnPosition.y, respawn.y);
    EXPECT_EQ(game().editor->notice.text(), "");
}

TEST_P(KeysInEveryPlayState, CSwitchesTheCameraModeEvenWhilePausedOrDead)
{
    h().press(SDLK_c);
    EXPECT_EQ(game().cameraMode, 1);
    h().press(SDLK_c);
    EXPECT_EQ(game().cameraMode, 0);
}

TEST_P(KeysInEveryPlayState, F1SwitchesTheHelpPage)
{
    h().press(SDLK_F1);
    EXPECT_TRUE(game().showHelp);
    h().press(SDLK_F1);
    EXPECT_FALSE(game().showHelp);
}

// P opens the pause menu, and closes it.
TEST_P(KeysInEveryPlayState, PPausesOnlyWhilePlayingAndResumesOnlyWhilePaused)
{
    const int32_t before = game().state;
    h().press(SDLK_p);
    const int32_t expected = before == StatePlaying ? StatePaused : (before == StatePaused ? StatePlaying : before);
    EXPECT_EQ(game().state, expected);
}

// Space under the pause menu chooses its line (Resume), as the pad's A button does.
TEST_P(KeysInEveryPlayState, SpaceRestartsOnlyAfterDeath)
{
    const int32_t before = game().state;
    h().press(SDLK_SPACE);
    const int32_t expected = before == StateDead ? StateGetReady : (before == StatePaused ? StatePlaying : before);
    EXPECT_EQ(game().state, expected);
}

TEST_P(KeysInEveryPlayState, RGoesBackToTheSavePointOnlyDuringPlayOrTheFallBeforeIt)
{
    const int32_t before = game().state;
    const bool acts = before == StatePlaying || before == StateGetReady;
    h().press(SDLK_r);
    EXPECT_EQ(game().state, acts ? StateGetReady : before);
    if (acts) {
        EXPECT_EQ(game().player->position.y, game().respawnPosition.y);
        EXPECT_TRUE(game().soundEvents.has(SoundRestart));
    }
}

INSTANTIATE_TEST_SUITE_P(States, KeysInEveryPlayState, ::testing::ValuesIn(PlayStates), stateParamName);

TEST_F(GameKeysTest, CtrlShiftJLaunchesThePlayerOnTheNextUpdate)
{
    start(plainTower());
    land();
    ASSERT_TRUE(game().player->onGround);
    h().press(SDLK_j, KMOD_RCTRL | KMOD_RSHIFT);
    EXPECT_FALSE(game().player->onGround);
    EXPECT_EQ(game().player->velocity.y, 4000.0f);
    EXPECT_EQ(game().player->velocity.x, 0.0f);
    EXPECT_EQ(game().player->velocity.z, 0.0f);

    // Paused, the launch waits; resumed, the player rises.
    h().press(SDLK_p);
    const float height = game().player->position.y;
    h().frames(3);
    EXPECT_EQ(game().player->position.y, height);
    h().press(SDLK_p);
    h().frame();
    EXPECT_GT(game().player->position.y, height + 50.0f);
}

TEST_F(GameKeysTest, CtrlEOnEitherSideTogglesTheEditorWhateverElseIsHeld)
{
    start(plainTower());
    const int32_t ctrlVariants[] = {KMOD_LCTRL, KMOD_RCTRL, KMOD_LCTRL | KMOD_RALT, KMOD_RCTRL | KMOD_NUM | KMOD_CAPS,
                                    KMOD_LCTRL | KMOD_LSHIFT, KMOD_RCTRL | KMOD_LMETA};
    for (int32_t modifiers : ctrlVariants) {
        h().press(SDLK_e, modifiers);
        EXPECT_EQ(game().state, StateEditor) << "modifiers " << modifiers;
        h().frame();
        h().press(SDLK_e, modifiers);
        EXPECT_EQ(game().state, StateGetReady) << "modifiers " << modifiers;
        h().frame();
    }
}

TEST_F(GameKeysTest, PlayKeysDoNothingInTheEditor)
{
    start(plainTower());
    land();
    reach(StateEditor);
    const Vector3 velocity = game().player->velocity;
    h().press(SDLK_p);
    h().press(SDLK_c);
    h().press(SDLK_F1);
    h().press(SDLK_j, CtrlShift);
    h().press(SDLK_e);
    h().press(SDLK_e, KMOD_LSHIFT);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().cameraMode, 0);
    EXPECT_FALSE(game().showHelp);
    EXPECT_FALSE(game().quitRequested);
    EXPECT_EQ(game().player->velocity.y, velocity.y);
    EXPECT_FALSE(game().player->onGround);
}

TEST_F(GameKeysTest, EscapeInTheEditorOnlyLeavesIt)
{
    start(plainTower());
    reach(StateEditor);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(game().quitRequested);
    h().frame();
    EXPECT_FALSE(game().quitRequested);
}

TEST_F(GameKeysTest, TwoPressesInOneBatchBothActInTheirOrder)
{
    start(plainTower());
    // Ctrl-E then Escape: into the editor and out again, no quit.
    h().press(SDLK_e, Ctrl);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(game().quitRequested);
    land();

    // In the timed climb: Ctrl-E asks, Ctrl-E answers; two editor steps of the same key add
    // up; Escape leaves the editor again.
    h().press(SDLK_e, Ctrl);
    h().press(SDLK_e, Ctrl);
    h().press(SDLK_INSERT);
    h().press(SDLK_INSERT);
    EXPECT_EQ(game().currentTile, 2);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    h().frame();

    // Escape, Up, Return: the pause menu's last line quits.
    h().press(SDLK_ESCAPE);
    h().press(SDLK_UP);
    h().press(SDLK_RETURN);
    EXPECT_TRUE(game().quitRequested);
    h().frame();
}

TEST_F(GameKeysTest, TwoPausePressesInOneBatchCancelOut)
{
    start(plainTower());
    land();
    h().press(SDLK_p);
    h().press(SDLK_p);
    EXPECT_EQ(game().state, StatePlaying);
}

// Restart after a death: the save point's level and those above are as they were at the
// start, from memory (their files are gone by then); the levels below keep what happened
// to them.
TEST_F(GameKeysTest, RestartStartsOnlyTheLevelsFromTheSavePointUpAfreshWithoutReadingFiles)
{
    constexpr int SaveLevel = TopLevel;
    constexpr int BelowLevel = TopLevel - 1;
    std::vector<std::string> levels = plainTower();
    levels[BelowLevel] = levelWith({{1, 1, ItemEnemy}, {6, 6, ItemSavePoint}});
    levels[SaveLevel] = levelWith({{CentreCell, CentreCell, ItemSavePoint}, {7, 0, ItemEnemy}});
    start(levels);
    land();
    h().frame(); // standing on the save point takes it
    ASSERT_EQ(game().respawnLevel, SaveLevel);
    const Vector3 respawn = game().respawnPosition;
    EXPECT_EQ(respawn.y, TopFloor + RespawnLift);
    Map* below = game().world->level(BelowLevel);
    Map* saved = game().world->level(SaveLevel);
    // Taken for this life; the grid keeps the level as its file holds it.
    ASSERT_TRUE(saved->itemTaken(CentreCell, CentreCell));
    ASSERT_EQ(saved->itemAt(0.0f, 0.0f), ItemNone);
    ASSERT_EQ(saved->getCell(CentreCell, CentreCell, LayerItems), ItemSavePoint);

    // What happened meanwhile: the lower level's enemy moved and its save point was
    // taken; on the save level its enemy moved.
    ASSERT_EQ(below->enemies.size(), 1u);
    ASSERT_EQ(saved->enemies.size(), 1u);
    below->enemies[0]->position.x += 37.0f;
    const Vector3 movedBelow = below->enemies[0]->position;
    game().play.takeItem(BelowLevel, 6, 6);
    saved->enemies[0]->position.x += 37.0f;
    std::vector<std::string> grids;
    for (const auto& level : game().world->levels)
        grids.push_back(level->serialize());
    for (int k = 0; k < game().world->levelCount(); ++k)
        std::filesystem::remove(World::levelFileName(k));

    fallToDeath();
    game().cameraOffset = Vector3{10.0f, 20.0f, 30.0f};
    const Vector3 cameraPosition = game().followCamera->position;
    const Vector3 cameraTarget = game().followCamera->target;
    const Vector3 cameraVelocity = game().cameraVelocity;
    const int32_t cameraMode = game().cameraMode;
    h().press(SDLK_SPACE);

    EXPECT_EQ(game().state, StateGetReady);
    const Player& player = *game().player;
    EXPECT_EQ(player.position.x, respawn.x);
    EXPECT_EQ(player.position.y, respawn.y);
    EXPECT_EQ(player.position.z, respawn.z);
    EXPECT_EQ(player.velocity.y, 0.0f);
    EXPECT_FALSE(player.onGround);
    EXPECT_EQ(game().cameraOffset.x, DefaultCameraOffset.x);
    EXPECT_EQ(game().cameraOffset.y, DefaultCameraOffset.y);
    EXPECT_EQ(game().cameraOffset.z, DefaultCameraOffset.z);
    EXPECT_EQ(game().followCamera->position.x, cameraPosition.x);
    EXPECT_EQ(game().followCamera->position.y, cameraPosition.y);
    EXPECT_EQ(game().followCamera->position.z, cameraPosition.z);
    EXPECT_EQ(game().followCamera->target.y, cameraTarget.y);
    EXPECT_EQ(game().cameraVelocity.x, cameraVelocity.x);
    EXPECT_EQ(game().cameraMode, cameraMode);

    // Below: as it was left.
    ASSERT_EQ(below->enemies.size(), 1u);
    EXPECT_EQ(below->enemies[0]->position.x, movedBelow.x);
    EXPECT_TRUE(below->itemTaken(6, 6));
    // The save level: as at the start, its save point back.
    EXPECT_FALSE(saved->itemTaken(CentreCell, CentreCell));
    EXPECT_EQ(saved->itemAt(0.0f, 0.0f), ItemSavePoint);
    for (int k = 0; k < game().world->levelCount(); ++k)
        EXPECT_EQ(game().world->level(k)->serialize(), grids[static_cast<size_t>(k)]) << "level " << k;
    ASSERT_EQ(saved->enemies.size(), 1u);
    EXPECT_EQ(saved->enemies[0]->position.x, cellCentre(7, 0, SaveLevel).x);
    EXPECT_EQ(game().world->children.size(), 2u);

    // The restarted life lands on the save point's floor.
    land();
    EXPECT_EQ(game().player->position.y, TopFloor);
}

TEST_F(GameKeysTest, EnteringTheEditorShowsMarkersInsteadOfEnemiesAndForgetsTheSavePoint)
{
    constexpr int EnemyLevel = 2;
    std::vector<std::string> levels = plainTower();
    levels[EnemyLevel] = levelWith({{1, 2, ItemEnemy}, {5, 6, ItemEnemy}});
    levels[TopLevel] = levelWith({{CentreCell, CentreCell, ItemSavePoint}});
    start(levels);
    ASSERT_EQ(game().world->children.size(), 2u);
    land();
    h().frame();
    ASSERT_EQ(game().respawnLevel, TopLevel);
    ASSERT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    game().cameraOffset = Vector3{1.0f, 2.0f, 3.0f};
    game().editedLevel = 3;
    game().editorCamera->position = Vector3{-120.0f, 7.0f, 45.0f};

    openEditor();
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_TRUE(game().world->children.empty());
    const Map& enemyLevel = *game().world->level(EnemyLevel);
    EXPECT_TRUE(enemyLevel.enemies.empty());
    EXPECT_EQ(enemyLevel.getCell(1, 2, LayerItems), ItemEnemy);
    EXPECT_EQ(enemyLevel.getCell(5, 6, LayerItems), ItemEnemy);
    EXPECT_EQ(game().world->level(TopLevel)->getCell(CentreCell, CentreCell, LayerItems), ItemSavePoint);
    EXPECT_EQ(game().player->position.y, StartPosition.y);
    EXPECT_EQ(game().respawnLevel, 0);
    EXPECT_EQ(game().respawnPosition.y, StartPosition.y);
    EXPECT_EQ(game().cameraOffset.z, DefaultCameraOffset.z);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // On the start's level, the top one, 990 above its floor, aside from the start cell as at
    // start-up: the level and the camera of the last stay are not kept.
    EXPECT_EQ(game().editedLevel, TopLevel);
    EXPECT_EQ(game().editorCamera->position.y, (TopLevel + 2) * 500 - 10.0f);
    EXPECT_EQ(game().editorCamera->position.x, StartPosition.x + 200.0f);
    EXPECT_EQ(game().editorCamera->position.z, StartPosition.z);

    // The frozen scene: the player does not fall in the editor.
    h().frames(5);
    EXPECT_EQ(game().player->position.y, StartPosition.y);
    EXPECT_TRUE(game().world->children.empty());
}

TEST_F(GameKeysTest, LeavingTheEditorStartsANewGameWithEveryEnemyBack)
{
    constexpr int EnemyLevel = 2;
    std::vector<std::string> levels = plainTower();
    levels[EnemyLevel] = levelWith({{1, 2, ItemEnemy}, {5, 6, ItemEnemy}});
    levels[TopLevel] = levelWith({{7, 7, ItemEnemy}});
    start(levels);
    for (const SDLKey leaveKey : {SDLK_ESCAPE, SDLK_e}) {
        reach(StateEditor);
        game().player->position = Vector3{50.0f, 60.0f, 70.0f};
        game().respawnLevel = 4;
        game().cameraOffset = Vector3{1.0f, 2.0f, 3.0f};
        h().press(leaveKey, leaveKey == SDLK_e ? Ctrl : KMOD_NONE);

        EXPECT_EQ(game().state, StateGetReady);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        EXPECT_EQ(game().player->position.x, StartPosition.x);
        EXPECT_EQ(game().player->position.y, StartPosition.y);
        EXPECT_EQ(game().respawnLevel, 0);
        EXPECT_EQ(game().respawnPosition.y, StartPosition.y);
        EXPECT_EQ(game().cameraOffset.x, DefaultCameraOffset.x);
        EXPECT_EQ(game().cameraOffset.y, DefaultCameraOffset.y);
        // One enemy per marker, standing on its marker's cell.
        const std::vector<Object*>& enemies = game().world->children;
        ASSERT_EQ(enemies.size(), 3u);
        const Vector3 markers[] = {cellCentre(1, 2, EnemyLevel), cellCentre(5, 6, EnemyLevel),
                                   cellCentre(7, 7, TopLevel)};
        for (const Vector3& marker : markers) {
            const bool standing = std::any_of(enemies.begin(), enemies.end(), [&](const Object* e) {
                return e->position.x == marker.x && e->position.y == marker.y && e->position.z == marker.z;
            });
            EXPECT_TRUE(standing) << "no enemy at " << marker.x << ", " << marker.y << ", " << marker.z;
        }
        land();
    }
}

} // namespace

// Giving up a life on purpose is a death of the climb, and the next life starts at the save
// point with its level fresh, as after a fall.
TEST_F(GameKeysTest, RGivesUpTheLifeAtTheSavePointAndCountsADeath)
{
    std::vector<std::string> levels = plainTower();
    levels[TopLevel] = levelWith({{CentreCell, CentreCell, ItemSavePoint}});
    start(levels);
    land();
    h().frame(); // standing on the save point takes it
    ASSERT_EQ(game().respawnLevel, TopLevel);
    ASSERT_TRUE(game().summit->timer().running());
    const int32_t deaths = game().summit->timer().deaths();
    game().placePlayer(Vector3{300.0f, TopFloor + 50.0f, 300.0f});

    h().press(SDLK_r);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(game().summit->timer().deaths(), deaths + 1);
    EXPECT_EQ(game().player->position.x, game().respawnPosition.x);
    EXPECT_EQ(game().player->position.y, game().respawnPosition.y);
    EXPECT_FALSE(game().world->level(TopLevel)->itemTaken(CentreCell, CentreCell));
    land();
    EXPECT_EQ(game().player->position.y, TopFloor);
}
