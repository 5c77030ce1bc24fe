#include "app/frame_timer.h"
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include <SDL.h>

#include <filesystem>
#include <ostream>
#include <regex>

using namespace shell_test;

namespace {

// Every cell of every level has its own tile pattern, so a pick tells cells apart.
int tileOf(int x, int z)
{
    return (x + 2 * z) % TileSave + 1;
}

std::vector<Cell> patternTiles()
{
    std::vector<Cell> tiles;
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x)
            tiles.push_back({x, z, tileOf(x, z)});
    }
    return tiles;
}

constexpr Cell JumpCell{1, 1, ItemJump};
constexpr Cell EnemyCell{2, 5, ItemEnemy};
constexpr Cell SaveCell{6, 2, ItemSavePoint};
constexpr int MarkerLevel = 2;

std::vector<std::string> patternTower()
{
    std::vector<std::string> levels(TowerLevels, levelWith({}, patternTiles()));
    levels[0] = levelWith({JumpCell, SaveCell}, patternTiles());
    levels[MarkerLevel] = levelWith({EnemyCell}, patternTiles());
    return levels;
}

class GameEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        start(patternTower());
        reach(StateEditor);
    }

    Map& edited() { return *game().world->level(game().editedLevel); }

    // Puts the mouse over a world point of the edited level's floor.
    void pointAtWorld(float x, float z, uint8_t buttons = 0)
    {
        const Vector3 p{x, static_cast<float>(FloorHeight * game().editedLevel), z};
        const MousePosition mouse = mouseOver(*game().editorCamera, p);
        h().setMouse(mouse.x, mouse.y, buttons);
    }
    void pointAt(int x, int z, uint8_t buttons = 0)
    {
        const Vector3 c = cellCentre(x, z, game().editedLevel);
        pointAtWorld(c.x, c.z, buttons);
    }
    void editLevel(int k)
    {
        while (game().editedLevel != k)
            h().press(SDLK_PAGEUP);
    }
};

struct CursorCase {
    int level;
    int x, z;
    bool hideInactive;
};

class CursorCell : public GameEditorTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorCell, IsTheCellOfTheEditedLevelUnderTheMouse)
{
    const CursorCase& c = GetParam();
    editLevel(c.level);
    if (!c.hideInactive)
        h().press(SDLK_RETURN);
    std::vector<int32_t> otherCursors;
    for (int k = 0; k < TowerLevels; ++k)
        otherCursors.push_back(game().world->level(k)->cursorX);
    pointAt(c.x, c.z);
    h().frame();
    EXPECT_EQ(edited().cursorX, c.x);
    EXPECT_EQ(edited().cursorZ, c.z);
    EXPECT_EQ(edited().cursorLayer, LayerTiles);
    EXPECT_EQ(edited().cursorCode, game().currentTile);
    const Vector3 centre = cellCentre(c.x, c.z, c.level);
    EXPECT_NEAR(game().editor->cursor.x, centre.x, 3.0f);
    EXPECT_NEAR(game().editor->cursor.y, centre.y, 0.01f);
    EXPECT_NEAR(game().editor->cursor.z, centre.z, 3.0f);
    // Only the edited level's cursor moves.
    for (int k = 0; k < TowerLevels; ++k) {
        if (k != c.level) {
            EXPECT_EQ(game().world->level(k)->cursorX, otherCursors[static_cast<size_t>(k)]) << "level " << k;
        }
    }
}

const CursorCase CursorCases[] = {
    {0, 3, 3, true}, {0, 0, 7, true}, {0, 7, 0, true}, {3, 6, 1, true}, {5, 1, 5, false}, {TopLevel, 4, 6, false},
};

void PrintTo(const CursorCase& c, std::ostream* os)
{
    *os << "level " << c.level << " cell (" << c.x << ", " << c.z << ")"
        << (c.hideInactive ? "" : " with every level drawn");
}

std::string cursorCaseName(const ::testing::TestParamInfo<CursorCase>& info)
{
    const CursorCase& c = info.param;
    return "Level" + std::to_string(c.level) + "Cell" + std::to_string(c.x) + "x" + std::to_string(c.z) +
           (c.hideInactive ? "" : "AllLevelsDrawn");
}

INSTANTIATE_TEST_SUITE_P(Cells, CursorCell, ::testing::ValuesIn(CursorCases), cursorCaseName);

struct ButtonCase {
    const char* name;
    uint8_t buttons;
    bool editItems;
    int tileAfter, itemAfter;
    int currentTileAfter, currentItemAfter;
};

class MouseButtons : public GameEditorTest, public ::testing::WithParamInterface<ButtonCase> {};

// On the marker level's enemy cell, with tile 3 and item 1 chosen.
TEST_P(MouseButtons, PaintPickOrClearTheCellUnderTheCursor)
{
    const ButtonCase& c = GetParam();
    editLevel(MarkerLevel);
    for (int i = 0; i < 3; ++i)
        h().press(SDLK_INSERT);
    h().press(SDLK_HOME);
    if (c.editItems)
        h().press(SDLK_SPACE);
    const std::vector<int32_t> before = edited().cells;
    pointAt(EnemyCell.x, EnemyCell.z, c.buttons);
    h().frame();
    EXPECT_EQ(edited().getCell(EnemyCell.x, EnemyCell.z, LayerTiles), c.tileAfter);
    EXPECT_EQ(edited().getCell(EnemyCell.x, EnemyCell.z, LayerItems), c.itemAfter);
    EXPECT_EQ(game().currentTile, c.currentTileAfter);
    EXPECT_EQ(game().currentItem, c.currentItemAfter);
    // No other cell changes.
    std::vector<int32_t> after = edited().cells;
    const size_t cell = static_cast<size_t>(EnemyCell.z * LevelSide + EnemyCell.x);
    const size_t layerSize = LevelSide * LevelSide;
    after[cell] = before[cell];
    after[layerSize + cell] = before[layerSize + cell];
    EXPECT_EQ(after, before);
}

constexpr uint8_t Left = SDL_BUTTON_LMASK, Right = SDL_BUTTON_RMASK, Middle = SDL_BUTTON_MMASK;
constexpr int EnemyCellTile = (EnemyCell.x + 2 * EnemyCell.z) % TileSave + 1;

const ButtonCase ButtonCases[] = {
    {"LeftPaintsTheTile", Left, false, TileUp, ItemEnemy, TileUp, ItemJump},
    {"RightPicksTheTile", Right, false, EnemyCellTile, ItemEnemy, EnemyCellTile, ItemJump},
    {"MiddleClearsTheTile", Middle, false, TileNone, ItemEnemy, TileUp, ItemJump},
    {"LeftAndRightPaint", Left | Right, false, TileUp, ItemEnemy, TileUp, ItemJump},
    {"LeftAndMiddlePaint", Left | Middle, false, TileUp, ItemEnemy, TileUp, ItemJump},
    {"RightAndMiddlePick", Right | Middle, false, EnemyCellTile, ItemEnemy, EnemyCellTile, ItemJump},
    {"LeftPaintsTheItem", Left, true, EnemyCellTile, ItemJump, TileUp, ItemJump},
    {"RightPicksTheItem", Right, true, EnemyCellTile, ItemEnemy, TileUp, ItemEnemy},
    {"MiddleClearsTheItem", Middle, true, EnemyCellTile, ItemNone, TileUp, ItemJump},
    {"NoButtonChangesNothing", 0, false, EnemyCellTile, ItemEnemy, TileUp, ItemJump},
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string buttonCaseName(const ::testing::TestParamInfo<ButtonCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseButtons, ::testing::ValuesIn(ButtonCases), buttonCaseName);

TEST_F(GameEditorTest, HoldingTheLeftButtonPaintsEveryCellTheCursorPasses)
{
    h().press(SDLK_DELETE); // tile 8
    for (int x = 1; x <= 5; ++x) {
        pointAt(x, 3, Left);
        h().frame();
    }
    for (int x = 0; x < LevelSide; ++x)
        EXPECT_EQ(edited().getCell(x, 3, LayerTiles), x >= 1 && x <= 5 ? TileSave : tileOf(x, 3)) << "column " << x;
}

TEST_F(GameEditorTest, PaintingWithCodeZeroErases)
{
    pointAt(SaveCell.x, SaveCell.z, Left);
    h().frame();
    EXPECT_EQ(edited().getCell(SaveCell.x, SaveCell.z, LayerTiles), TileNone);
    EXPECT_EQ(edited().getCell(SaveCell.x, SaveCell.z, LayerItems), ItemSavePoint);
    h().press(SDLK_SPACE);
    h().frame();
    EXPECT_EQ(edited().getCell(SaveCell.x, SaveCell.z, LayerItems), ItemNone);
}

// Half a cell past the high x edge, a third of a cell past the low one, and 1.1 cells past it.
constexpr float HighOutside = (LevelSide / 2) * CellSize;
constexpr float LowInside = -(LevelSide / 2 + 0.5f + 0.3f) * CellSize;
constexpr float LowOutside = -(LevelSide / 2 + 0.5f + 1.1f) * CellSize;
constexpr int Row = 4;
constexpr float RowZ = (Row - LevelSide / 2) * CellSize;

TEST_F(GameEditorTest, ClicksOffTheGridChangeNothingButAPickTakesTheNearestEdgeCell)
{
    h().press(SDLK_INSERT);
    for (const float x : {HighOutside, LowOutside}) {
        const std::vector<int32_t> before = edited().cells;
        for (const uint8_t buttons : {Left, Middle}) {
            pointAtWorld(x, RowZ, buttons);
            h().frame();
            EXPECT_EQ(edited().cells, before) << "buttons " << int(buttons) << " at x " << x;
        }
        EXPECT_TRUE(edited().cursorX < 0 || edited().cursorX >= LevelSide) << edited().cursorX;
        EXPECT_EQ(edited().cursorZ, Row);
        pointAtWorld(x, RowZ, Right);
        h().frame();
        EXPECT_EQ(game().currentTile, tileOf(x > 0 ? LevelSide - 1 : 0, Row)) << "pick at x " << x;
        h().press(SDLK_INSERT);
    }
}

TEST_F(GameEditorTest, APointLessThanACellBeyondTheLowEdgeStillPaintsTheEdgeCell)
{
    h().press(SDLK_DELETE); // tile 8
    pointAtWorld(LowInside, RowZ, Left);
    h().frame();
    EXPECT_EQ(edited().cursorX, 0);
    EXPECT_EQ(edited().getCell(0, Row, LayerTiles), TileSave);
}

TEST_F(GameEditorTest, TileItemAndLevelChoicesWrapAround)
{
    for (int i = 1; i <= TileSave; ++i) {
        h().press(SDLK_INSERT);
        EXPECT_EQ(game().currentTile, i);
    }
    h().press(SDLK_INSERT);
    EXPECT_EQ(game().currentTile, 0);
    h().press(SDLK_DELETE);
    EXPECT_EQ(game().currentTile, TileSave);

    h().press(SDLK_END);
    EXPECT_EQ(game().currentItem, ItemSavePoint);
    h().press(SDLK_HOME);
    EXPECT_EQ(game().currentItem, 0);
    for (int i = 1; i <= ItemSavePoint; ++i)
        h().press(SDLK_HOME);
    EXPECT_EQ(game().currentItem, ItemSavePoint);

    game().editorCamera->position.x = 321.0f;
    game().editorCamera->position.z = -77.0f;
    h().press(SDLK_PAGEDOWN);
    EXPECT_EQ(game().editedLevel, TopLevel);
    EXPECT_EQ(game().editorCamera->position.y, (TopLevel + 2) * 500 - 10.0f);
    EXPECT_EQ(game().editorCamera->position.x, 321.0f);
    EXPECT_EQ(game().editorCamera->position.z, -77.0f);
    h().press(SDLK_PAGEUP);
    EXPECT_EQ(game().editedLevel, 0);
    EXPECT_EQ(game().editorCamera->position.y, 990.0f);
    h().press(SDLK_PAGEUP);
    EXPECT_EQ(game().editedLevel, 1);
    EXPECT_EQ(game().editorCamera->position.y, 1490.0f);
}

TEST_F(GameEditorTest, ReturnAndSpaceSwitchTheLevelDisplayAndTheEditedLayer)
{
    h().press(SDLK_RETURN);
    EXPECT_FALSE(game().hideInactiveLevels);
    h().press(SDLK_RETURN);
    EXPECT_TRUE(game().hideInactiveLevels);

    h().press(SDLK_HOME);
    h().press(SDLK_SPACE);
    EXPECT_TRUE(game().editItems);
    pointAt(3, 3);
    h().frame();
    EXPECT_EQ(edited().cursorLayer, LayerItems);
    EXPECT_EQ(edited().cursorCode, ItemJump);
    h().press(SDLK_SPACE);
    h().frame();
    EXPECT_EQ(edited().cursorLayer, LayerTiles);
    EXPECT_EQ(edited().cursorCode, 0);
}

struct FlightCase {
    const char* name;
    std::vector<SDLKey> held;
    Vector3 direction;
};

class Flight : public GameEditorTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(Flight, TheEditorCameraSpeedsUpToSixHundredAndStopsAgain)
{
    const FlightCase& c = GetParam();
    for (SDLKey key : c.held)
        h().hold(key);
    const Vector3 from = game().editorCamera->position;
    h().frame(CoarseStep);
    // Half way to 600 in a step of rate 10 x 0.05, moving 300 x 0.05.
    const Vector3& v = game().editorVelocity;
    EXPECT_EQ(v.x, 300.0f * c.direction.x);
    EXPECT_EQ(v.y, 300.0f * c.direction.y);
    EXPECT_EQ(v.z, 300.0f * c.direction.z);
    const Vector3& p = game().editorCamera->position;
    EXPECT_EQ(p.x, from.x + 15.0f * c.direction.x);
    EXPECT_EQ(p.y, from.y + 15.0f * c.direction.y);
    EXPECT_EQ(p.z, from.z + 15.0f * c.direction.z);
    h().frame(MaxFrameStep);
    EXPECT_EQ(v.x, 600.0f * c.direction.x);
    EXPECT_EQ(v.y, 600.0f * c.direction.y);
    EXPECT_EQ(v.z, 600.0f * c.direction.z);
    h().releaseAll();
    h().frame(MaxFrameStep);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

const FlightCase FlightCases[] = {
    {"UpFliesTowardMinusZ", {SDLK_UP}, {0, 0, -1}},
    {"DownFliesTowardPlusZ", {SDLK_DOWN}, {0, 0, 1}},
    {"LeftFliesTowardMinusX", {SDLK_LEFT}, {-1, 0, 0}},
    {"RightFliesTowardPlusX", {SDLK_RIGHT}, {1, 0, 0}},
    {"QLowers", {SDLK_q}, {0, -1, 0}},
    {"ARaises", {SDLK_a}, {0, 1, 0}},
    {"UpAndDownFlyTowardMinusZ", {SDLK_UP, SDLK_DOWN}, {0, 0, -1}},
    {"LeftAndRightFlyTowardMinusX", {SDLK_LEFT, SDLK_RIGHT}, {-1, 0, 0}},
    {"QAndALower", {SDLK_q, SDLK_a}, {0, -1, 0}},
    {"AllAtOnce", {SDLK_DOWN, SDLK_RIGHT, SDLK_a}, {1, 1, 1}},
};

void PrintTo(const FlightCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string flightCaseName(const ::testing::TestParamInfo<FlightCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, Flight, ::testing::ValuesIn(FlightCases), flightCaseName);

TEST_F(GameEditorTest, TheSceneStandsStillWhileTheEditorCameraFlies)
{
    const Vector3 player = game().player->position;
    const Vector3 camera = game().followCamera->position;
    const Vector3 target = game().followCamera->target;
    h().hold(SDLK_DOWN);
    h().hold(SDLK_SPACE);
    h().frames(10, CoarseStep);
    EXPECT_EQ(game().player->position.y, player.y);
    EXPECT_EQ(game().player->position.z, player.z);
    EXPECT_EQ(game().followCamera->position.y, camera.y);
    EXPECT_EQ(game().followCamera->target.y, target.y);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_GT(game().editorCamera->position.z, 100.0f);
}

// --- Saving ---

// The same grid as the canonical text, laid out loosely: the loader reads it all the same.
std::string loosely(const std::string& canonical)
{
    return "  " + std::regex_replace(canonical, std::regex(" "), "\t \t") + "\n\n";
}

class EditorSaving : public ShellTest {
protected:
    void SetUp() override
    {
        canonical = patternTower();
        std::vector<std::string> loose;
        for (const std::string& text : canonical)
            loose.push_back(loosely(text));
        start(loose);
        reach(StateEditor);
    }

    std::string file(int k) { return dir.read(World::levelFileName(k)); }

    void paintCorner()
    {
        while (game().currentTile != TileIce)
            h().press(SDLK_INSERT);
        const Vector3 c = cellCentre(0, 0, 0);
        const MousePosition mouse = mouseOver(*game().editorCamera, c);
        h().setMouse(mouse.x, mouse.y, SDL_BUTTON_LMASK);
        h().frame();
        h().setMouse(mouse.x, mouse.y, 0);
        ASSERT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
    }

    std::vector<std::string> canonical;
};

TEST_F(EditorSaving, CtrlSWritesEveryLevelInItsCanonicalLayout)
{
    paintCorner();
    std::vector<Cell> edited = patternTiles();
    edited[0].code = TileIce;
    canonical[0] = levelWith({JumpCell, SaveCell}, edited);

    // S alone, or with Shift or Alt, writes nothing.
    const std::string untouched = file(0);
    for (const int32_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LALT})
        h().press(SDLK_s, modifiers);
    EXPECT_EQ(file(0), untouched);

    h().press(SDLK_s, KMOD_RCTRL);
    for (int k = 0; k < TowerLevels; ++k)
        EXPECT_EQ(file(k), canonical[static_cast<size_t>(k)]) << "level " << k;
    // The enemy marker was saved as a marker, and the game goes on editing.
    EXPECT_EQ(game().state, StateEditor);
    h().frame();
}

TEST_F(EditorSaving, EditsLeftUnsavedAreGoneAfterLeavingAndComingBack)
{
    paintCorner();
    h().press(SDLK_ESCAPE);
    h().frame();
    h().press(SDLK_ESCAPE); // past the unsaved-edits warning
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    EXPECT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), tileOf(0, 0));
    EXPECT_EQ(game().world->level(MarkerLevel)->getCell(EnemyCell.x, EnemyCell.z, LayerItems), ItemEnemy);

    // Saved, the edit survives the same round trip.
    paintCorner();
    h().press(SDLK_s, Ctrl);
    h().press(SDLK_e, Ctrl);
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    EXPECT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
}

TEST_F(GameEditorTest, TheOverlayShowsItsNineLinesDownTheLeftEdge)
{
    h().frame();
    for (float y = 95; y >= 55; y -= 5) {
        const int row = overlayRow(y);
        // Above the base line and below the descenders of the line above.
        const Ink ink = inkIn(0, row + 2, TestWindowWidth / 2, row + 10, isWhite);
        ASSERT_TRUE(ink.found) << "line at " << y;
        EXPECT_LE(ink.left, 2) << "line at " << y;
    }
}

// --- The notice line, the unsaved-edits guard and the recovery copies ---

constexpr const char* UnsavedWarning = "UNSAVED CHANGES: Ctrl-S saves, Esc again leaves without saving";
constexpr const char* RecoveryCopy = "data/recovery/level000.map";

class EditorGuard : public GameEditorTest {
protected:
    // One press of a button over cell (x, z) of the edited level: down for a frame, then up.
    void click(int x, int z, uint8_t button)
    {
        pointAt(x, z, button);
        h().frame();
        pointAt(x, z, 0);
        h().frame();
    }
    // Tile 8 painted on cell (x, z) of the edited level.
    void paint(int x, int z)
    {
        while (game().currentTile != TileSave)
            h().press(SDLK_DELETE);
        click(x, z, Left);
        ASSERT_EQ(edited().getCell(x, z, LayerTiles), TileSave);
    }
    // Level 0 as its file has it, with tile 8 on cell (x, z).
    std::string levelZeroPaintedAt(int x, int z) const
    {
        std::vector<Cell> tiles = patternTiles();
        tiles[static_cast<size_t>(z * LevelSide + x)].code = TileSave;
        return levelWith({JumpCell, SaveCell}, tiles);
    }
    void pressLeave(SDLKey key) { h().press(key, key == SDLK_e ? Ctrl : KMOD_NONE); }
};

TEST_F(EditorGuard, LeavingWithUnsavedEditsWarnsFirstAndKeepsTheEditsBeforeTheSecondPressLeaves)
{
    const std::string original = dir.read("data/level000.map");
    const SDLKey leaveKeys[] = {SDLK_ESCAPE, SDLK_e};
    for (const SDLKey first : leaveKeys) {
        for (const SDLKey second : leaveKeys) {
            SCOPED_TRACE(testing::Message() << "keys " << first << " then " << second);
            std::filesystem::remove_all("data/recovery");
            if (game().state != StateEditor)
                reach(StateEditor);
            paint(3, 4);
            pressLeave(first);
            EXPECT_EQ(game().state, StateEditor);
            EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
            EXPECT_FALSE(dir.exists(RecoveryCopy));
            h().frame();
            EXPECT_EQ(game().state, StateEditor);

            testing::internal::CaptureStderr();
            pressLeave(second);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(game().state, StateGetReady);
            EXPECT_EQ(dir.read(RecoveryCopy), levelZeroPaintedAt(3, 4));
            EXPECT_NE(err.find(RecoveryCopy), std::string::npos) << err;
            // Only the edited level has a copy, and the level file is as it was.
            EXPECT_EQ(dir.read("data/level000.map"), original);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/recovery"),
                                    std::filesystem::directory_iterator()),
                      1);
            EXPECT_EQ(game().world->level(0)->getCell(3, 4, LayerTiles), tileOf(3, 4));
            h().frame();
        }
    }
}

TEST_F(EditorGuard, WithoutUnsavedEditsEscapeLeavesAtOnce)
{
    // Picking, choosing and looking change no cell.
    click(2, 2, Right);
    h().press(SDLK_PAGEUP);
    h().press(SDLK_RETURN);
    paint(1, 1);
    h().press(SDLK_s, Ctrl);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(dir.exists("data/recovery"));
}

TEST_F(EditorGuard, CtrlSAfterTheWarningSavesSaysSoAndLetsEscapeLeave)
{
    paint(5, 6);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().press(SDLK_s, KMOD_LCTRL);
    EXPECT_EQ(game().editor->notice.text(), "SAVED: all 8 levels");
    EXPECT_EQ(dir.read("data/level000.map"), levelZeroPaintedAt(5, 6));
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(dir.exists("data/recovery"));
}

TEST_F(EditorGuard, TheWarningStaysUntilANewEditWithdrawsIt)
{
    paint(5, 6);
    h().press(SDLK_ESCAPE);
    h().frames(40, MaxFrameStep); // eight seconds
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);

    paint(6, 6);
    EXPECT_EQ(game().editor->notice.text(), "");
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().frames(40, MaxFrameStep);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    // Both painted cells are in the copy.
    Map copy(RecoveryCopy, 0, nullptr);
    EXPECT_EQ(copy.getCell(5, 6, LayerTiles), TileSave);
    EXPECT_EQ(copy.getCell(6, 6, LayerTiles), TileSave);
}

TEST_F(EditorGuard, WhenTheRecoveryCopyCannotBeWrittenLeavingWarnsOnceMore)
{
    // A file stands where the recovery folder would be.
    dir.write("data/recovery", "in the way");
    paint(3, 4);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text().rfind("NOT KEPT: data/level000.map cannot keep its unsaved edits in "
                                  "data/recovery/level000.map",
                                  0),
              0u)
        << game().editor->notice.text();
    EXPECT_NE(game().editor->notice.text().find("Esc again leaves anyway"), std::string::npos) << game().editor->notice.text();
    EXPECT_EQ(game().world->level(0)->getCell(3, 4, LayerTiles), TileSave);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(dir.read("data/recovery"), "in the way");
}

TEST_F(EditorGuard, ClosingTheWindowInTheEditorKeepsTheUnsavedEdits)
{
    paint(2, 7);
    testing::internal::CaptureStderr();
    game().closeWindow();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game().quitRequested);
    EXPECT_EQ(dir.read(RecoveryCopy), levelZeroPaintedAt(2, 7));
    EXPECT_NE(err.find("copy it over data/level000.map"), std::string::npos) << err;
}

TEST_F(EditorGuard, TheNoticeLineShowsUnderTheNineLinesInItsOwnColour)
{
    auto isNoticeGreen = [](const Pixel& p) { return std::abs(p.r - 128) <= 1 && p.g == 255 && std::abs(p.b - 128) <= 1; };
    auto isNoticeYellow = [](const Pixel& p) { return p.r == 255 && p.g == 255 && p.b == 0; };
    const int lastLine = overlayRow(55.0f);
    const int noticeLine = overlayRow(50.0f);
    auto inNoticeLine = [&](auto match) { return inkIn(0, noticeLine - 5, TestWindowWidth, noticeLine + 14, match); };

    h().frame();
    EXPECT_FALSE(inNoticeLine(isNoticeGreen).found);
    h().press(SDLK_s, Ctrl);
    h().frame();
    const Ink saved = inNoticeLine(isNoticeGreen);
    ASSERT_TRUE(saved.found);
    EXPECT_LE(saved.left, 2);
    EXPECT_LT(saved.top, lastLine);
    EXPECT_FALSE(inNoticeLine(isWhite).found);

    // A level that cannot be saved: something else stands at its path.
    std::filesystem::remove("data/level003.map");
    dir.write("data/level003.map/keep", "kept");
    h().press(SDLK_s, Ctrl);
    EXPECT_EQ(game().editor->notice.text().rfind("NOT SAVED: data/level003.map, the file cannot be opened for writing", 0), 0u)
        << game().editor->notice.text();
    h().frame();
    EXPECT_TRUE(inNoticeLine(isNoticeYellow).found);
    std::filesystem::remove("data/level005.map");
    dir.write("data/level005.map/keep", "kept");
    h().press(SDLK_s, Ctrl);
    EXPECT_NE(game().editor->notice.text().find("; and 1 other level"), std::string::npos) << game().editor->notice.text();

    // A few seconds later it is gone.
    h().frames(30, MaxFrameStep);
    EXPECT_FALSE(inNoticeLine(isNoticeYellow).found);
    EXPECT_FALSE(inNoticeLine(isNoticeGreen).found);
}

// --- Undo and redo ---

using EditorUndo = EditorGuard;

TEST_F(EditorUndo, OneHeldButtonIsOneChangeAcrossEveryCellItPassed)
{
    h().press(SDLK_DELETE); // tile 8
    for (int x = 1; x <= 5; ++x) {
        pointAt(x, 3, Left);
        h().frame();
    }
    pointAt(5, 3, 0);
    h().frame();
    auto row = [&] {
        std::vector<int32_t> codes;
        for (int x = 0; x < LevelSide; ++x)
            codes.push_back(edited().getCell(x, 3, LayerTiles));
        return codes;
    };
    const std::vector<int32_t> painted = row();
    h().press(SDLK_z, Ctrl);
    for (int x = 0; x < LevelSide; ++x)
        EXPECT_EQ(edited().getCell(x, 3, LayerTiles), tileOf(x, 3)) << "column " << x;
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(row(), painted);
    h().press(SDLK_z, KMOD_RCTRL);
    h().press(SDLK_z, CtrlShift);
    EXPECT_EQ(row(), painted);
}

TEST_F(EditorUndo, ChangesOnTwoLevelsComeBackInTurnAndUndoPastTheStartDoesNothing)
{
    paint(0, 0);                       // level 0
    h().press(SDLK_PAGEUP);            // level 1
    click(4, 4, Middle);               // cleared
    h().press(SDLK_SPACE);
    h().press(SDLK_HOME);
    click(1, 2, Left);                 // a jump booster
    Map& zero = *game().world->level(0);
    Map& one = *game().world->level(1);
    ASSERT_EQ(one.getCell(4, 4, LayerTiles), TileNone);
    ASSERT_EQ(one.getCell(1, 2, LayerItems), ItemJump);

    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(one.getCell(1, 2, LayerItems), ItemNone);
    EXPECT_EQ(one.getCell(4, 4, LayerTiles), TileNone);
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(one.getCell(4, 4, LayerTiles), tileOf(4, 4));
    EXPECT_EQ(zero.getCell(0, 0, LayerTiles), TileSave);
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(zero.getCell(0, 0, LayerTiles), tileOf(0, 0));
    const std::vector<int32_t> start0 = zero.cells, start1 = one.cells;
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Nothing to undo");
    EXPECT_EQ(zero.cells, start0);
    EXPECT_EQ(one.cells, start1);

    for (int i = 0; i < 3; ++i)
        h().press(SDLK_y, Ctrl);
    EXPECT_EQ(zero.getCell(0, 0, LayerTiles), TileSave);
    EXPECT_EQ(one.getCell(4, 4, LayerTiles), TileNone);
    EXPECT_EQ(one.getCell(1, 2, LayerItems), ItemJump);
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Nothing to redo");

    // A new change after an undo: what was undone cannot come back.
    h().press(SDLK_z, Ctrl);
    click(6, 6, Left);
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Nothing to redo");
    EXPECT_EQ(one.getCell(1, 2, LayerItems), ItemNone);
    EXPECT_EQ(one.getCell(6, 6, LayerItems), ItemJump);
}

TEST_F(EditorUndo, AnUndoneSaveIsAnUnsavedEditAndTheHistoryEndsWithAReload)
{
    paint(3, 3);
    h().press(SDLK_s, Ctrl);
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    h().press(SDLK_z, Ctrl);
    EXPECT_TRUE(game().world->level(0)->unsavedEdits);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().press(SDLK_y, Ctrl);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);

    reach(StateEditor);
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Nothing to undo");
    EXPECT_EQ(game().world->level(0)->getCell(3, 3, LayerTiles), TileSave);
}

// --- Play from the cursor ---

TEST_F(EditorGuard, F5StartsANewGameAboveTheCellUnderTheMouseWithTheSavePointThere)
{
    constexpr int Level = 3;
    constexpr int X = 2, Z = 3; // plain floor in the pattern
    ASSERT_EQ(tileOf(X, Z), TileBase);
    editLevel(Level);
    pointAt(X, Z);
    h().frame();
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateGetReady);
    const Vector3 spot = cellCentre(X, Z, Level);
    const Vector3 above{spot.x, spot.y + 300.0f, spot.z};
    EXPECT_EQ(game().player->position.x, above.x);
    EXPECT_EQ(game().player->position.y, above.y);
    EXPECT_EQ(game().player->position.z, above.z);
    EXPECT_EQ(game().respawnPosition.x, above.x);
    EXPECT_EQ(game().respawnPosition.y, above.y);
    EXPECT_EQ(game().respawnPosition.z, above.z);
    EXPECT_EQ(game().respawnLevel, Level);
    // Enemies are back, as when the editor is left with Escape.
    EXPECT_EQ(game().world->level(MarkerLevel)->enemies.size(), 1u);

    ASSERT_TRUE(h().runUntil([&] { return game().state == StatePlaying; }, WaitFrames, CoarseStep));
    EXPECT_EQ(game().player->position.y, spot.y);
    EXPECT_NEAR(game().player->position.x, spot.x, CellSize / 2);
    EXPECT_NEAR(game().player->position.z, spot.z, CellSize / 2);

    // A death brings the player back there.
    game().placePlayer(Vector3{0.0f, FallLimit - FloorHeight, 0.0f});
    h().frame();
    ASSERT_EQ(game().state, StateDead);
    h().press(SDLK_SPACE);
    EXPECT_EQ(game().player->position.x, above.x);
    EXPECT_EQ(game().player->position.y, above.y);
    EXPECT_EQ(game().player->position.z, above.z);
}

TEST_F(EditorGuard, F5AsksAboutUnsavedEditsAndNeedsACellUnderTheMouse)
{
    pointAtWorld(HighOutside, RowZ);
    h().frame();
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "Point the mouse at a cell of this level to play from it");

    paint(4, 4);
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(game().player->position.x, cellCentre(4, 4, 0).x);
    EXPECT_EQ(Map(RecoveryCopy, 0, nullptr).getCell(4, 4, LayerTiles), TileSave);
}

} // namespace
