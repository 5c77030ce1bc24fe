/*
 * Drives the level editor through a test harness: each fixture writes a tower into a temporary
 * data folder, starts the game and reaches the editor state, then feeds key presses, mouse
 * positions with button masks, and frames. Results are read back from the game's state, from the
 * level files and recovery copies on disk, and from pixels of the window. Most cases start from
 * patternTower, whose tiles follow tileOf and whose jump, save and enemy markers sit on known
 * cells, so a pick or a paint shows up as a known code. GameEditorTest moves to level 0 before
 * each case, while the other fixtures leave the editor on the start's level. The last pair of
 * tests runs this same binary as a child process and stops it with SIGHUP to check that unsaved
 * edits are kept.
 */
#include "app/frame_timer.h"
#include "app/stop_signals.h"
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"
#include "climb/summit.h"
#include "support/recovery_names.h"
#include "world/level_count.h"

#include <SDL.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ostream>

#include <GL/freeglut.h>

using namespace shell_test;

namespace {

// Every cell of every level has its own tile pattern, so a pick tells cells apart.
int tileOf(int x, int z)
{
    // Codes run from 1 to TileSave and are never 0, so no pattern cell is a hole. Neighbours along
    // a row differ by one, so a pick one column off shows a different code. With TileSave at 8
    // (the "tile 8" the tests paint), cell (2, 5) gets (2 + 10) % 8 + 1 = 5.
    return (x + 2 * z) % TileSave + 1;
}

// Row-major, with z outer and x inner, so cell (x, z) sits at index z * LevelSide + x;
// levelZeroPaintedAt relies on this order.
std::vector<Cell> patternTiles()
{
    std::vector<Cell> tiles;
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x)
            tiles.push_back({x, z, tileOf(x, z)});
    }
    return tiles;
}

// The markers are fixed cells: a jump booster and the save point on level 0, and the one enemy on
// MarkerLevel.
constexpr Cell JumpCell{1, 1, ItemJump};
constexpr Cell EnemyCell{2, 5, ItemEnemy};
constexpr Cell SaveCell{6, 2, ItemSavePoint};
// Level 2 holds the enemy marker; tests that count enemies or read the marker look here.
constexpr int MarkerLevel = 2;

// Every one of the TowerLevels levels gets the pattern, and level 0 and MarkerLevel also get their
// items.
std::vector<std::string> patternTower()
{
    std::vector<std::string> levels(TowerLevels, levelWith({}, patternTiles()));
    levels[0] = levelWith({JumpCell, SaveCell}, patternTiles());
    levels[MarkerLevel] = levelWith({EnemyCell}, patternTiles());
    return levels;
}

// Its SetUp is replaced by fixtures that derive from it without calling it, such as EditorOpening,
// so those open on the start's level and not on level 0.
class GameEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        // Writes the tower and starts the game, then drives it to the editor before any case runs.
        start(patternTower());
        reach(StateEditor);
        // The editor opens on the start's level; the cases below begin on level 0.
        editLevel(0);
    }

    // Returns a reference into the world, and tests keep it across undo and redo, which change the
    // cells of this same Map.
    Map& edited() { return *game().world->level(game().editedLevel); }

    // Puts the mouse over a world point of the edited level's floor.
    void pointAtWorld(float x, float z, uint8_t buttons = 0)
    {
        // The point lies on the floor plane of the edited level, at a height of FloorHeight per
        // level. It is projected through the editor camera into window coordinates, and the
        // buttons are held as given until the next setMouse.
        const Vector3 p{x, static_cast<float>(FloorHeight * game().editedLevel), z};
        const MousePosition mouse = mouseOver(*game().editorCamera, p);
        h().setMouse(mouse.x, mouse.y, buttons);
    }
    // Aims at the centre of cell (x, z) on the level being edited, whichever level that is.
    void pointAt(int x, int z, uint8_t buttons = 0)
    {
        const Vector3 c = cellCentre(x, z, game().editedLevel);
        pointAtWorld(c.x, c.z, buttons);
    }
    void editLevel(int k)
    {
        // Page Up moves one level up and wraps from TopLevel to 0, so this loop reaches any
        // existing level. A level outside the tower is never reached, and the loop would then not
        // end.
        while (game().editedLevel != k)
            h().press(SDLK_PAGEUP);
    }
};

// One cursor probe: the level to edit, the cell to point at, and whether inactive levels stay
// hidden.
struct CursorCase {
    int level;
    int x, z;
    bool hideInactive;
};

class CursorCell : public GameEditorTest, public ::testing::WithParamInterface<CursorCase> {};

// The cursor must land on the edited level's cell even when other levels are drawn over or under
// it. Its height must match the floor within 0.01, while x and z only need to be within 3 units of
// the cell centre.
TEST_P(CursorCell, IsTheCellOfTheEditedLevelUnderTheMouse)
{
    const CursorCase& c = GetParam();
    editLevel(c.level);
    // Return turns hiding of inactive levels off, since it starts on; every level is then drawn
    // around the one being edited.
    if (!c.hideInactive)
        h().press(SDLK_RETURN);
    pointAt(c.x, c.z);
    h().frame();
    EXPECT_EQ(game().editor->cursorCell.x, c.x);
    EXPECT_EQ(game().editor->cursorCell.z, c.z);
    EXPECT_EQ(game().editor->cursorCell.layer, LayerTiles);
    // On the tile layer the cursor shows the tile currently chosen, which is 0 here because no
    // choice was made.
    EXPECT_EQ(game().editor->cursorCell.code, game().currentTile);
    const Vector3 centre = cellCentre(c.x, c.z, c.level);
    EXPECT_NEAR(game().editor->cursor.x, centre.x, 3.0f);
    EXPECT_NEAR(game().editor->cursor.y, centre.y, 0.01f);
    EXPECT_NEAR(game().editor->cursor.z, centre.z, 3.0f);
}

// Corners and edges of level 0, two middle levels, and the top level with every level drawn.
const CursorCase CursorCases[] = {
    {0, 3, 3, true}, {0, 0, 7, true}, {0, 7, 0, true}, {3, 6, 1, true}, {5, 1, 5, false}, {TopLevel, 4, 6, false},
};

// gtest uses this to print a failing parameter in words instead of as raw bytes.
void PrintTo(const CursorCase& c, std::ostream* os)
{
    *os << "level " << c.level << " cell (" << c.x << ", " << c.z << ")"
        << (c.hideInactive ? "" : " with every level drawn");
}

// Case names may hold only letters, digits and underscores, so the name is built from numbers, for
// example Level5Cell1x5AllLevelsDrawn.
std::string cursorCaseName(const ::testing::TestParamInfo<CursorCase>& info)
{
    const CursorCase& c = info.param;
    return "Level" + std::to_string(c.level) + "Cell" + std::to_string(c.x) + "x" + std::to_string(c.z) +
           (c.hideInactive ? "" : "AllLevelsDrawn");
}

INSTANTIATE_TEST_SUITE_P(Cells, CursorCell, ::testing::ValuesIn(CursorCases), cursorCaseName);

// A button mask, the layer being edited, and what the enemy cell's two layers and the two current
// choices must be afterwards.
struct ButtonCase {
    const char* name;
    uint8_t buttons;
    bool editItems;
    int tileAfter, itemAfter;
    int currentTileAfter, currentItemAfter;
};

// Each case runs on the enemy cell of MarkerLevel, where both layers hold something.
class MouseButtons : public GameEditorTest, public ::testing::WithParamInterface<ButtonCase> {};

// On the marker level's enemy cell, with tile 3 and item 1 chosen.
TEST_P(MouseButtons, PaintPickOrClearTheCellUnderTheCursor)
{
    // Three presses of Insert take the tile choice from 0 to 3 (TileUp). One press of Home takes
    // the item choice from 0 to 1 (ItemJump). Space then moves editing to the item layer when the
    // case asks for it.
    const ButtonCase& c = GetParam();
    editLevel(MarkerLevel);
    for (int i = 0; i < 3; ++i)
        h().press(SDLK_INSERT);
    h().press(SDLK_HOME);
    if (c.editItems)
        h().press(SDLK_SPACE);
    // Snapshot of every cell of both layers, to prove afterwards that only the enemy cell changed.
    const std::vector<int32_t> before = edited().cells;
    pointAt(EnemyCell.x, EnemyCell.z, c.buttons);
    h().frame();
    EXPECT_EQ(edited().getCell(EnemyCell.x, EnemyCell.z, LayerTiles), c.tileAfter);
    EXPECT_EQ(edited().getCell(EnemyCell.x, EnemyCell.z, LayerItems), c.itemAfter);
    EXPECT_EQ(game().currentTile, c.currentTileAfter);
    EXPECT_EQ(game().currentItem, c.currentItemAfter);
    // No other cell changes.
    std::vector<int32_t> after = edited().cells;
    // Cells hold the tile layer first and then the item layer, each LevelSide * LevelSide long.
    // With LevelSide 8, cell (2, 5) is index 42 in the tiles and 64 + 42 = 106 in the items.
    const size_t cell = static_cast<size_t>(EnemyCell.z * LevelSide + EnemyCell.x);
    const size_t layerSize = LevelSide * LevelSide;
    // The enemy cell's two entries are copied back from the snapshot, so the comparison below
    // covers every other cell.
    after[cell] = before[cell];
    after[layerSize + cell] = before[layerSize + cell];
    EXPECT_EQ(after, before);
}

// SDL button masks, which combine with | for the cases that hold two buttons.
constexpr uint8_t Left = SDL_BUTTON_LMASK, Right = SDL_BUTTON_RMASK, Middle = SDL_BUTTON_MMASK;
// tileOf is not constexpr, so its formula is repeated here for the enemy cell: (2 + 2 * 5) % 8 + 1
// = 5.
constexpr int EnemyCellTile = (EnemyCell.x + 2 * EnemyCell.z) % TileSave + 1;

// Left paints the current choice onto the active layer, Right copies the cell's code into the
// current choice, and Middle clears the cell to code 0. When buttons are combined, Left wins over
// the others and Right wins over Middle. The layer that is not being edited never changes.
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

// Each frame with Left held paints the cell under the mouse, so five frames along row 3 paint
// columns 1 to 5, and every other column keeps its pattern tile.
TEST_F(GameEditorTest, HoldingTheLeftButtonPaintsEveryCellTheCursorPasses)
{
    // Delete steps the tile choice down and wraps from 0 to TileSave.
    h().press(SDLK_DELETE); // tile 8
    for (int x = 1; x <= 5; ++x) {
        pointAt(x, 3, Left);
        h().frame();
    }
    for (int x = 0; x < LevelSide; ++x)
        EXPECT_EQ(edited().getCell(x, 3, LayerTiles), x >= 1 && x <= 5 ? TileSave : tileOf(x, 3)) << "column " << x;
}

// No tile has been chosen yet, so the current tile is 0 and painting it erases only the tile
// layer. After Space, the button is still held from the earlier setMouse, so the next frame clears
// the save point from the item layer with item 0.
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
// Cell c has its centre at (c - LevelSide / 2) * CellSize, as RowZ uses for row 4. With LevelSide
// 8, column 0 is centred at -4 cells and its edge is at -4.5, so LowInside is -4.8 cells and
// LowOutside is -5.6 cells.
constexpr float LowInside = -(LevelSide / 2 + 0.5f + 0.3f) * CellSize;
constexpr float LowOutside = -(LevelSide / 2 + 0.5f + 1.1f) * CellSize;
constexpr int Row = 4;
// The centre of row 4 along z, which is the row used by the edge tests below.
constexpr float RowZ = (Row - LevelSide / 2) * CellSize;

// For a point past either x edge, Left and Middle change no cell, and the cursor reports a column
// outside 0 to LevelSide - 1. Right still picks the tile of the nearest edge cell in that row.
TEST_F(GameEditorTest, ClicksOffTheGridChangeNothingButAPickTakesTheNearestEdgeCell)
{
    h().press(SDLK_INSERT);
    // Checks the high side first and then the low side, each from a fresh snapshot of the cells.
    for (const float x : {HighOutside, LowOutside}) {
        const std::vector<int32_t> before = edited().cells;
        for (const uint8_t buttons : {Left, Middle}) {
            pointAtWorld(x, RowZ, buttons);
            h().frame();
            EXPECT_EQ(edited().cells, before) << "buttons " << int(buttons) << " at x " << x;
        }
        const CellCursor& cursor = game().editor->cursorCell;
        // Off the grid the cursor keeps its out-of-range column instead of clamping it; only a
        // pick clamps.
        EXPECT_TRUE(cursor.x < 0 || cursor.x >= LevelSide) << cursor.x;
        EXPECT_EQ(game().editor->cursorCell.z, Row);
        pointAtWorld(x, RowZ, Right);
        h().frame();
        // A point past the high edge picks column LevelSide - 1, and a point past the low edge
        // picks column 0.
        EXPECT_EQ(game().currentTile, tileOf(x > 0 ? LevelSide - 1 : 0, Row)) << "pick at x " << x;
        h().press(SDLK_INSERT);
    }
}

// At 0.3 of a cell beyond the low edge the point still counts as column 0, and it is painted.
TEST_F(GameEditorTest, APointLessThanACellBeyondTheLowEdgeStillPaintsTheEdgeCell)
{
    h().press(SDLK_DELETE); // tile 8
    pointAtWorld(LowInside, RowZ, Left);
    h().frame();
    EXPECT_EQ(game().editor->cursorCell.x, 0);
    EXPECT_EQ(edited().getCell(0, Row, LayerTiles), TileSave);
}

// Insert counts the tile choice up from 1 to TileSave and then wraps to 0, and Delete wraps back
// from 0. End goes from item 0 to ItemSavePoint, and Home counts up and wraps to 0. Changing level
// keeps the camera's x and z and sets its height to (level + 2) * 500 - 10, which is 990 on level
// 0 and 1490 on level 1.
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
    // For TopLevel the same formula gives (TopLevel + 2) * 500 - 10.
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

// --- Where the editor opens ---

TEST_F(GameEditorTest, EveryOpeningIsOnTheStartsLevelWithTheCameraOverTheStartCell)
{
    // The start level is found from the start position's height and not from the level being
    // edited when the editor was left.
    constexpr int StartLevel = 7; // the start position's y of 3800 lies over floor 7
    // Left on level 0 with the camera flown aside.
    game().editorCamera->position.x = 1321.0f;
    game().editorCamera->position.z = -977.0f;
    // With no unsaved edits Escape leaves at once, for the get-ready state.
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    // Reopening ignores the level 0 and the camera offset left behind, and goes back to the
    // start's level.
    reach(StateEditor);
    EXPECT_EQ(game().editedLevel, StartLevel);
    EXPECT_EQ(game().editorCamera->position.y, (StartLevel + 2) * 500 - 10.0f);
    // The start cell is in the middle half of the window, clear of the overlay down the left.
    const MousePosition start = mouseOver(*game().editorCamera, cellCentre(CentreCell, CentreCell, StartLevel));
    // Each bound is a quarter of the window in from an edge, so the start cell projects into the
    // middle half in both directions.
    EXPECT_GT(start.x, TestWindowWidth / 4);
    EXPECT_LT(start.x, TestWindowWidth * 3 / 4);
    EXPECT_GT(start.y, TestWindowHeight / 4);
    EXPECT_LT(start.y, TestWindowHeight * 3 / 4);
    h().setMouse(start.x, start.y);
    h().frame();
    EXPECT_EQ(game().editor->cursorCell.x, CentreCell);
    EXPECT_EQ(game().editor->cursorCell.z, CentreCell);
}

using ShortTowerEditor = ShellTest;

// The start's level 7 does not exist in a tower of three levels, so the editor falls back to the
// highest one, level 2.
TEST_F(ShortTowerEditor, ATowerBelowTheStartOpensOnItsTopLevel)
{
    constexpr int ShortTower = 3;
    start(std::vector<std::string>(ShortTower, levelWith({})));
    reach(StateEditor);
    EXPECT_EQ(game().editedLevel, ShortTower - 1);
}

// Return toggles whether inactive levels are hidden, starting from hidden. Space toggles between
// the tile and item layers, and the cursor then reports that layer's current choice: ItemJump
// after one Home on items, and tile 0 on tiles.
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
    EXPECT_EQ(game().editor->cursorCell.layer, LayerItems);
    EXPECT_EQ(game().editor->cursorCell.code, ItemJump);
    h().press(SDLK_SPACE);
    h().frame();
    EXPECT_EQ(game().editor->cursorCell.layer, LayerTiles);
    EXPECT_EQ(game().editor->cursorCell.code, 0);
}

// The keys held down and the unit direction that the camera's speed must follow.
struct FlightCase {
    const char* name;
    std::vector<SDLKey> held;
    Vector3 direction;
};

class Flight : public GameEditorTest, public ::testing::WithParamInterface<FlightCase> {};

// The speed moves toward 600 by rate 10 times the step. One CoarseStep of 0.05 covers half the
// gap, giving 300, and the camera moves 300 * 0.05 = 15 with that new speed. One frame of
// MaxFrameStep then reaches 600 exactly, since the checks use equality, and a frame with no keys
// held stops the camera.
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
    // EXPECT_EQ and not EXPECT_NEAR: the speed must reach exactly 600 after this step.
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

// When two opposite keys are held, the first of each pair wins: Up over Down, Left over Right, Q
// over A. AllAtOnce holds one key from each axis.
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

// Flying with Down for ten coarse frames (half a second) must not move the player or the follow
// camera. Space is held too, a key the play states read, and the state must stay the editor.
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
    // The editor camera flies toward +z, and after half a second of speeding up it has gone past
    // 100.
    EXPECT_GT(game().editorCamera->position.z, 100.0f);
}

// --- Saving ---

// The same grid as the canonical text, laid out loosely: the loader reads it all the same.
std::string loosely(const std::string& canonical)
{
    // Two leading spaces, each space replaced by tab-space-tab, and a trailing blank line. A file
    // in this layout loads to the same cells, but its text differs from what a save writes.
    std::string loose = "  ";
    for (const char c : canonical)
        loose += c == ' ' ? std::string("\t \t") : std::string(1, c);
    return loose + "\n\n";
}

// The tower is written in the loose layout, so a test can tell a level file that was saved
// (canonical text) from one left untouched (loose text).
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

    // The current text of level k's file in the temporary data folder.
    std::string file(int k) { return dir.read(World::levelFileName(k)); }

    // Paints level 0's corner cell with TileIce using one frame with Left held, then releases the
    // button so later frames paint nothing. The ASSERT here returns only from this helper, and the
    // calling test goes on.
    void paintCorner()
    {
        // The editor opens on the start's level; the corner painted is level 0's.
        while (game().editedLevel != 0)
            h().press(SDLK_PAGEUP);
        // Insert steps the tile choice up until it reaches TileIce.
        while (game().currentTile != TileIce)
            h().press(SDLK_INSERT);
        const Vector3 c = cellCentre(0, 0, 0);
        const MousePosition mouse = mouseOver(*game().editorCamera, c);
        h().setMouse(mouse.x, mouse.y, SDL_BUTTON_LMASK);
        h().frame();
        h().setMouse(mouse.x, mouse.y, 0);
        ASSERT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
    }

    // Expected file texts in canonical layout, updated by a test once it has edited a level.
    std::vector<std::string> canonical;
};

// A save writes only the edited level 0, and in canonical layout. The other levels keep their
// loose text, and a second save finds nothing to do.
TEST_F(EditorSaving, CtrlSWritesTheEditedLevelInItsCanonicalLayoutAndNoOther)
{
    paintCorner();
    std::vector<Cell> edited = patternTiles();
    edited[0].code = TileIce;
    canonical[0] = levelWith({JumpCell, SaveCell}, edited);

    // S alone, or with Shift or Alt, writes nothing.
    const std::string untouched = file(0);
    // Neither S alone nor S with Shift or Alt saves.
    for (const int32_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LALT})
        h().press(SDLK_s, modifiers);
    EXPECT_EQ(file(0), untouched);

    // The right Control key saves as well as Ctrl does.
    h().press(SDLK_s, KMOD_RCTRL);
    EXPECT_EQ(game().editor->notice.text(), "SAVED: 1 level");
    EXPECT_EQ(file(0), canonical[0]);
    // The levels not edited keep their files as they were, loose layout and all.
    for (int k = 1; k < TowerLevels; ++k)
        EXPECT_EQ(file(k), loosely(canonical[static_cast<size_t>(k)])) << "level " << k;
    // Nothing is unsaved after the first save, so this one reports that instead of writing.
    h().press(SDLK_s, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "NOTHING TO SAVE: no level has unsaved edits");
    // The enemy marker was saved as a marker, and the game goes on editing.
    EXPECT_EQ(game().state, StateEditor);
    // One more frame checks that the editor goes on running after the saves.
    h().frame();
}

// The first Escape warns and the second leaves without saving. Ctrl-E in play reopens the editor,
// which loads the levels from their files, so the unsaved corner is gone and the enemy marker is
// back.
TEST_F(EditorSaving, EditsLeftUnsavedAreGoneAfterLeavingAndComingBack)
{
    paintCorner();
    h().press(SDLK_ESCAPE);
    h().frame();
    h().press(SDLK_ESCAPE); // past the unsaved-edits warning
    h().frame();
    // Ctrl-E opens the editor from play, and from the editor it leaves without a warning when
    // nothing is unsaved.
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
    // After a save, the same leave-and-return cycle keeps the painted tile, because it is now in
    // the file.
    EXPECT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
}

// Overlay heights from 95 down to 55 in steps of 5 give nine lines. Each must have white ink that
// starts within 2 pixels of the window's left edge, searched in the left half of the window.
TEST_F(GameEditorTest, TheOverlayShowsItsNineLinesDownTheLeftEdge)
{
    h().frame();
    for (float y = 95; y >= 55; y -= 5) {
        // overlayRow turns an overlay height into a window row, and the band from 2 to 10 rows
        // below it holds that line's letters.
        const int row = overlayRow(y);
        // Above the base line and below the descenders of the line above.
        const Ink ink = inkIn(0, row + 2, TestWindowWidth / 2, row + 10, isWhite);
        ASSERT_TRUE(ink.found) << "line at " << y;
        EXPECT_LE(ink.left, 2) << "line at " << y;
    }
}

// --- The notice line, the unsaved-edits guard and the recovery copies ---

constexpr const char* UnsavedWarning = "UNSAVED CHANGES: Ctrl-S saves, Esc again leaves without saving";

// The recovery copies of level 0, oldest first.
std::vector<std::string> recoveryCopies(const std::string& level = "level000.map")
{
    // A missing recovery folder gives an empty list and not an error.
    std::vector<std::string> copies;
    if (!std::filesystem::is_directory("data/recovery"))
        return copies;
    for (const auto& entry : std::filesystem::directory_iterator("data/recovery")) {
        // Only names that isRecoveryCopyName accepts for this level are kept, so copies of other
        // levels are ignored.
        if (isRecoveryCopyName(entry.path().filename().string(), level))
            copies.push_back("data/recovery/" + entry.path().filename().string());
    }
    // Sorted by name length and then by name, not by file time.
    std::sort(copies.begin(), copies.end(), [](const std::string& a, const std::string& b) {
        return std::make_pair(a.size(), a) < std::make_pair(b.size(), b);
    });
    return copies;
}

// The one recovery copy of level 0; fails the test when there is not exactly one.
std::string onlyRecoveryCopy()
{
    // When there is no copy, the path returned names no file, so a read of it fails the test
    // instead of reading from an empty list.
    const std::vector<std::string> copies = recoveryCopies();
    EXPECT_EQ(copies.size(), 1u);
    return copies.empty() ? std::string("data/recovery/none") : copies.front();
}

// Every line of the notice fits the 1024-pixel window from the overlay's left edge.
void expectNoticeFits(const std::string& notice)
{
    // Splits on newlines and measures each line in GLUT's 18-point Helvetica bitmap font. When no
    // newline is left, find returns npos, the min turns that into the text's end, and the loop
    // ends once from passes it. For "a\nb" it measures "a" and then "b"; an empty notice measures
    // one empty line.
    size_t from = 0;
    while (from <= notice.size()) {
        const size_t end = std::min(notice.find('\n', from), notice.size());
        const std::string line = notice.substr(from, end - from);
        const int width = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(line.c_str()));
        EXPECT_LE(width, TestWindowWidth) << line;
        from = end + 1;
    }
}

// Helpers that edit by clicks, for the tests of the unsaved-edits guard, recovery copies and undo.
class EditorGuard : public GameEditorTest {
protected:
    // One press of a button over cell (x, z) of the edited level: down for a frame, then up.
    void click(int x, int z, uint8_t button)
    {
        // The button is down for one frame and up for the next, so each click ends its stroke;
        // undo groups one held button as one change.
        pointAt(x, z, button);
        h().frame();
        pointAt(x, z, 0);
        h().frame();
    }
    // Tile 8 painted on cell (x, z) of the edited level.
    void paint(int x, int z)
    {
        // Delete steps the tile choice down until it is TileSave.
        while (game().currentTile != TileSave)
            h().press(SDLK_DELETE);
        click(x, z, Left);
        ASSERT_EQ(edited().getCell(x, z, LayerTiles), TileSave);
    }
    // Level 0 as its file has it, with tile 8 on cell (x, z).
    std::string levelZeroPaintedAt(int x, int z) const
    {
        std::vector<Cell> tiles = patternTiles();
        // The same row-major index as patternTiles, so this is the file text level 0 must have
        // after that one cell is painted.
        tiles[static_cast<size_t>(z * LevelSide + x)].code = TileSave;
        return levelWith({JumpCell, SaveCell}, tiles);
    }
    // Escape leaves without a modifier, and E leaves only with Ctrl.
    void pressLeave(SDLKey key) { h().press(key, key == SDLK_e ? Ctrl : KMOD_NONE); }
};

// Covers all four pairs of leave keys. The first key warns and writes nothing, and the second key
// leaves and keeps the edit in one recovery copy. The level file stays as it was, and the world is
// reloaded from the files.
TEST_F(EditorGuard, LeavingWithUnsavedEditsWarnsFirstAndKeepsTheEditsBeforeTheSecondPressLeaves)
{
    const std::string original = dir.read("data/level000.map");
    const SDLKey leaveKeys[] = {SDLK_ESCAPE, SDLK_e};
    for (const SDLKey first : leaveKeys) {
        for (const SDLKey second : leaveKeys) {
            SCOPED_TRACE(testing::Message() << "keys " << first << " then " << second);
            // Each round starts without a recovery folder, so exactly one copy can be counted.
            std::filesystem::remove_all("data/recovery");
            // Rounds after the first begin in play, since the round before left the editor.
            if (game().state != StateEditor) {
                reach(StateEditor);
                editLevel(0);
            }
            paint(3, 4);
            pressLeave(first);
            EXPECT_EQ(game().state, StateEditor);
            EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
            EXPECT_TRUE(recoveryCopies().empty());
            // One frame passes between the presses; the warning alone must not leave.
            h().frame();
            EXPECT_EQ(game().state, StateEditor);

            // Standard error is captured around the leave, because the message there must name the
            // copy's path.
            testing::internal::CaptureStderr();
            pressLeave(second);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(game().state, StateGetReady);
            const std::string copy = onlyRecoveryCopy();
            EXPECT_EQ(dir.read(copy), levelZeroPaintedAt(3, 4));
            EXPECT_NE(err.find(copy), std::string::npos) << err;
            // The notice line says so in play, over the status line.
            EXPECT_EQ(game().editor->notice.text(), "KEPT: 1 recovery copy of unsaved edits in data/recovery\n"
                                                     "F3 in the editor brings them back");
            // Only the edited level has a copy, and the level file is as it was.
            EXPECT_EQ(dir.read("data/level000.map"), original);
            // Counts every entry in the folder, not only names of level 0, so no copy of another
            // level was written.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/recovery"),
                                    std::filesystem::directory_iterator()),
                      1);
            // After leaving, the world holds level 0 as its file has it, without the painted cell.
            EXPECT_EQ(game().world->level(0)->getCell(3, 4, LayerTiles), tileOf(3, 4));
            h().frame();
        }
    }
}

// Picking, changing level and changing the display leave nothing unsaved. A paint followed by
// Ctrl-S also leaves nothing unsaved, so Escape leaves at once and no recovery folder is made.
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

// A save after the warning clears the unsaved state, so the next Escape leaves without a recovery
// copy. The left Control key saves too.
TEST_F(EditorGuard, CtrlSAfterTheWarningSavesSaysSoAndLetsEscapeLeave)
{
    paint(5, 6);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().press(SDLK_s, KMOD_LCTRL);
    EXPECT_EQ(game().editor->notice.text(), "SAVED: 1 level");
    EXPECT_EQ(dir.read("data/level000.map"), levelZeroPaintedAt(5, 6));
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(dir.exists("data/recovery"));
}

// The warning stays on screen for as long as no new edit is made. A new paint withdraws it and
// re-arms the guard, so the next Escape warns again instead of leaving.
TEST_F(EditorGuard, TheWarningStaysUntilANewEditWithdrawsIt)
{
    paint(5, 6);
    h().press(SDLK_ESCAPE);
    h().frames(40, MaxFrameStep); // eight seconds
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);

    // The notice line is empty after this edit, so the warning was withdrawn and not just covered.
    paint(6, 6);
    EXPECT_EQ(game().editor->notice.text(), "");
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().frames(40, MaxFrameStep);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    // Both painted cells are in the copy.
    Map copy(onlyRecoveryCopy(), 0, nullptr);
    EXPECT_EQ(copy.getCell(5, 6, LayerTiles), TileSave);
    EXPECT_EQ(copy.getCell(6, 6, LayerTiles), TileSave);
}

// A plain file stands in the recovery folder's place, so the copy cannot be written. The second
// Escape then stays in the editor with a warning that carries the system's reason, and only a
// third Escape discards the edits.
TEST_F(EditorGuard, WhenTheRecoveryCopyCannotBeWrittenLeavingWarnsOnceMore)
{
    // A file stands where the recovery folder would be.
    dir.write("data/recovery", "in the way");
    paint(3, 4);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateEditor);
    const std::string& notice = game().editor->notice.text();
    EXPECT_EQ(notice.rfind("NOT KEPT: your unsaved edits - Esc or closing again DISCARDS them\n"
                           "cannot write data/recovery/level000.map.",
                           0),
              0u)
        << notice;
    // The text in brackets is the operating system's error message for a path through a file.
    EXPECT_NE(notice.find("(Not a directory)"), std::string::npos) << notice;
    expectNoticeFits(notice);
    EXPECT_EQ(game().world->level(0)->getCell(3, 4, LayerTiles), TileSave);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    // The file in the way is left as it was.
    EXPECT_EQ(dir.read("data/recovery"), "in the way");
}

// Closing the window asks the game to quit, and writes a recovery copy of level 0 first. Standard
// error tells how to put the copy back in place.
TEST_F(EditorGuard, ClosingTheWindowInTheEditorKeepsTheUnsavedEdits)
{
    paint(2, 7);
    testing::internal::CaptureStderr();
    game().closeWindow();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game().quitRequested);
    EXPECT_EQ(dir.read(onlyRecoveryCopy()), levelZeroPaintedAt(2, 7));
    EXPECT_NE(err.find("copy it over data/level000.map"), std::string::npos) << err;
}

// A notice that reports success is drawn green, about (128, 255, 128), and one that reports
// failure is drawn yellow (255, 255, 0). It sits on overlay height 50, one step below the ninth
// line at 55, and the band searched runs from 5 rows above that line to 14 rows below it.
TEST_F(EditorGuard, TheNoticeLineShowsUnderTheNineLinesInItsOwnColour)
{
    auto isNoticeGreen = [](const Pixel& p) { return std::abs(p.r - 128) <= 1 && p.g == 255 && std::abs(p.b - 128) <= 1; };
    auto isNoticeYellow = [](const Pixel& p) { return p.r == 255 && p.g == 255 && p.b == 0; };
    const int lastLine = overlayRow(55.0f);
    const int noticeLine = overlayRow(50.0f);
    auto inNoticeLine = [&](auto match) { return inkIn(0, noticeLine - 5, TestWindowWidth, noticeLine + 14, match); };

    h().frame();
    EXPECT_FALSE(inNoticeLine(isNoticeGreen).found);
    // A save with no edits still shows a notice, and in green.
    h().press(SDLK_s, Ctrl);
    h().frame();
    const Ink saved = inNoticeLine(isNoticeGreen);
    ASSERT_TRUE(saved.found);
    EXPECT_LE(saved.left, 2);
    EXPECT_LT(saved.top, lastLine);
    // No white ink in the band, so the notice line is drawn in its own colour only.
    EXPECT_FALSE(inNoticeLine(isWhite).found);

    // Two edited levels whose files something else took the place of: nothing is written,
    // the edits are kept in recovery copies, and the notice names the first and counts the rest.
    for (const int k : {3, 5}) {
        editLevel(k);
        paint(1, 1);
        std::filesystem::remove(World::levelFileName(k));
        dir.write(World::levelFileName(k) + "/keep", "kept");
    }
    h().press(SDLK_s, Ctrl);
    // Only level 3's copies are counted, since the names are filtered per level.
    const std::vector<std::string> copies = recoveryCopies("level003.map");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(game().editor->notice.text(), "NOT SAVED: data/level003.map changed on disk since it was read (and 1 "
                                            "more)\nnothing was written; your edits are kept in data/recovery (F3)");
    expectNoticeFits(game().editor->notice.text());
    h().frame();
    // Drawn after a frame, the failure notice is yellow.
    EXPECT_TRUE(inNoticeLine(isNoticeYellow).found);
    // The folder that took the level file's place is left untouched.
    EXPECT_EQ(dir.read("data/level003.map/keep"), "kept");
    // A few seconds later it is gone.
    h().frames(30, MaxFrameStep);
    EXPECT_FALSE(inNoticeLine(isNoticeYellow).found);
    EXPECT_FALSE(inNoticeLine(isNoticeGreen).found);
}

// --- Undo and redo ---

using EditorUndo = EditorGuard;

// Five frames with Left held over five cells are undone by one Ctrl-Z and redone by one Ctrl-Y.
// Ctrl-Z with the right Control key followed by Ctrl-Shift-Z is another undo and redo pair.
TEST_F(EditorUndo, OneHeldButtonIsOneChangeAcrossEveryCellItPassed)
{
    h().press(SDLK_DELETE); // tile 8
    for (int x = 1; x <= 5; ++x) {
        pointAt(x, 3, Left);
        h().frame();
    }
    // The button is released before undoing, which ends the stroke.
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
    // With Shift held, Ctrl-Z redoes instead of undoing.
    h().press(SDLK_z, CtrlShift);
    EXPECT_EQ(row(), painted);
}

// Three changes on two levels are undone newest first, whatever level is in view. A fourth undo
// only shows a notice, and the same is true of redo. A new change after an undo drops what could
// have been redone.
TEST_F(EditorUndo, ChangesOnTwoLevelsComeBackInTurnAndUndoPastTheStartDoesNothing)
{
    paint(0, 0);                       // level 0
    h().press(SDLK_PAGEUP);            // level 1
    // Middle clears the tile of level 1's cell (4, 4).
    click(4, 4, Middle);               // cleared
    // Space moves editing to items, and Home chooses ItemJump for the left click that follows.
    h().press(SDLK_SPACE);
    h().press(SDLK_HOME);
    click(1, 2, Left);                 // a jump booster
    // These references stay in use through undo and redo below, which change these same Map
    // objects.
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
    // Snapshots of both levels at the start of the history, so an undo past it must change
    // neither.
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
    // The change is made on the item layer with ItemJump, which is still the current choice.
    click(6, 6, Left);
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Nothing to redo");
    EXPECT_EQ(one.getCell(1, 2, LayerItems), ItemNone);
    EXPECT_EQ(one.getCell(6, 6, LayerItems), ItemJump);
}

// Undoing a save brings back an unsaved edit, so Escape warns. Redo returns to the saved cells.
// The history does not survive leaving, since reopening the editor reloads the levels, and the
// saved tile comes back with them.
TEST_F(EditorUndo, AnUndoneSaveIsAnUnsavedEditAndTheHistoryEndsWithAReload)
{
    paint(3, 3);
    h().press(SDLK_s, Ctrl);
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    h().press(SDLK_z, Ctrl);
    EXPECT_TRUE(game().world->level(0)->unsavedEdits);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    // After the redo the cells match the file again, so the Escape that follows may leave without
    // a warning.
    h().press(SDLK_y, Ctrl);
    h().press(SDLK_ESCAPE);
    // Past the warning, should it show; a second Escape in play would open the pause menu.
    if (game().state == StateEditor)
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
    // F5 starts play 300 units above the centre of the cell under the mouse, and makes that point
    // the respawn point on that level. The player then falls onto the cell, and a death brings the
    // player back to the same point.
    constexpr int Level = 3;
    // Cell (2, 3) has pattern code (2 + 6) % 8 + 1 = 1, a plain floor tile, as the ASSERT that
    // follows checks.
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

    // Runs coarse frames, up to WaitFrames of them, until the player has landed and play has
    // begun.
    ASSERT_TRUE(h().runUntil([&] { return game().state == StatePlaying; }, WaitFrames, CoarseStep));
    EXPECT_EQ(game().player->position.y, spot.y);
    // Landing may settle anywhere within half a cell of the centre in x and z, while the height
    // must be the floor's.
    EXPECT_NEAR(game().player->position.x, spot.x, CellSize / 2);
    EXPECT_NEAR(game().player->position.z, spot.z, CellSize / 2);

    // A death brings the player back there.
    game().placePlayer(Vector3{0.0f, FallLimit - FloorHeight, 0.0f});
    // One frame below FallLimit - FloorHeight is enough to kill the player.
    h().frame();
    ASSERT_EQ(game().state, StateDead);
    // Space in the dead state restarts at the respawn point set by F5.
    h().press(SDLK_SPACE);
    EXPECT_EQ(game().player->position.x, above.x);
    EXPECT_EQ(game().player->position.y, above.y);
    EXPECT_EQ(game().player->position.z, above.z);
}

// F5 with the mouse off the grid stays in the editor with a notice. With a cell under the mouse it
// plays unsaved edits at once, without the guard's warning, writes no recovery copy, and marks the
// game as a try-out.
TEST_F(EditorGuard, F5NeedsACellUnderTheMouseAndTriesOutUnsavedEditsWithoutAsking)
{
    pointAtWorld(HighOutside, RowZ);
    h().frame();
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "Point the mouse at a cell of this level to play from it");

    paint(4, 4);
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(game().player->position.x, cellCentre(4, 4, game().editedLevel).x);
    // The levels in memory are played, the painted cell included; nothing is written.
    EXPECT_EQ(edited().getCell(4, 4, LayerTiles), TileSave);
    EXPECT_TRUE(game().editor->tryOut.active());
    // During a try-out the summit does not count, while a real leave back to play turns counting
    // on again, as the way-back test shows.
    EXPECT_FALSE(game().summit->counting());
    EXPECT_TRUE(recoveryCopies().empty());
}

// --- A try-out and the way back ---

// Every file of the tower's data folder, by name, with its bytes.
std::map<std::string, std::string> towerFiles()
{
    // Walks data recursively and keeps regular files only, read in binary, so a comparison of two
    // walks shows any byte written anywhere in the folder.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

// The way back from a try-out: by Escape or Ctrl-E, either in play or after a death.
struct WayBackCase {
    const char* name;
    bool dieFirst; // the player falls off the tower before the key
    SDLKey key;
    int32_t modifiers;
};

class TryOutWayBack : public EditorGuard, public ::testing::WithParamInterface<WayBackCase> {};

// A try-out ends back in the editor with the same level, camera, cursor and undo history. The
// unsaved edit is still there and still undoable, enemies are markers again, and no file in data
// has changed. A real leave afterwards still warns, then plays the files.
TEST_P(TryOutWayBack, ComesBackToTheEditsTheLevelTheCameraAndTheUndoHistoryAsTheyWere)
{
    const WayBackCase& c = GetParam();
    constexpr int Level = 3;
    constexpr int X = 2, Z = 3;
    const std::map<std::string, std::string> before = towerFiles();
    editLevel(Level);
    paint(5, 4);
    const Vector3 camera = game().editorCamera->position;
    pointAt(X, Z);
    h().frame();
    h().press(SDLK_F5);
    ASSERT_EQ(game().state, StateGetReady);
    // The try-out's world has its enemies, and the painted cell is under the player's feet.
    EXPECT_EQ(game().world->level(MarkerLevel)->enemies.size(), 1u);
    // land runs frames until the player stands on the floor, so the painted cell is in play under
    // the player's feet.
    land();
    EXPECT_EQ(game().world->level(Level)->getCell(5, 4, LayerTiles), TileSave);
    // A death and a restart with Space keep the game in the try-out, with the painted cell still
    // in place.
    if (c.dieFirst) {
        game().placePlayer(Vector3{0.0f, FallLimit - FloorHeight, 0.0f});
        h().frame();
        ASSERT_EQ(game().state, StateDead);
        // Space starts the try-out again where it began, and it is still a try-out.
        h().press(SDLK_SPACE);
        EXPECT_EQ(game().state, StateGetReady);
        EXPECT_EQ(game().world->level(Level)->getCell(5, 4, LayerTiles), TileSave);
        game().placePlayer(Vector3{0.0f, FallLimit - FloorHeight, 0.0f});
        h().frame();
        ASSERT_EQ(game().state, StateDead);
    }
    h().press(c.key, c.modifiers);
    ASSERT_EQ(game().state, StateEditor);
    EXPECT_FALSE(game().editor->tryOut.active());
    EXPECT_EQ(game().editedLevel, Level);
    EXPECT_EQ(game().editorCamera->position.x, camera.x);
    EXPECT_EQ(game().editorCamera->position.y, camera.y);
    EXPECT_EQ(game().editorCamera->position.z, camera.z);
    // The editor's world holds the enemy as a marker in the item layer, not as a live enemy.
    EXPECT_EQ(game().world->level(MarkerLevel)->enemies.size(), 0u);
    EXPECT_EQ(game().world->level(MarkerLevel)->getCell(EnemyCell.x, EnemyCell.z, LayerItems), ItemEnemy);
    h().frame();
    // The mouse has not moved, so one frame puts the cursor back on the cell F5 was pressed over.
    EXPECT_EQ(game().editor->cursorCell.x, X);
    EXPECT_EQ(game().editor->cursorCell.z, Z);

    // The edit is there, unsaved, and undo takes it back.
    EXPECT_EQ(edited().getCell(5, 4, LayerTiles), TileSave);
    EXPECT_TRUE(game().world->hasUnsavedEdits());
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(edited().getCell(5, 4, LayerTiles), tileOf(5, 4));
    // Undoing the only edit returns the cells to their saved state, which clears the unsaved flag.
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(edited().getCell(5, 4, LayerTiles), TileSave);
    // Not a byte of the tower was written, recovery copies included.
    EXPECT_EQ(towerFiles(), before);

    // Leaving for real still asks, and then plays the files.
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().editor->notice.text(), UnsavedWarning);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    // Leaving for real reloads the levels from their files, without the unsaved paint.
    EXPECT_EQ(game().world->level(Level)->getCell(5, 4, LayerTiles), tileOf(5, 4));
    EXPECT_TRUE(game().summit->counting());
}

std::string wayBackCaseName(const ::testing::TestParamInfo<WayBackCase>& info)
{
    return info.param.name;
}

// The four ways back, each run as its own case.
INSTANTIATE_TEST_SUITE_P(Keys, TryOutWayBack,
                         ::testing::Values(WayBackCase{"EscapeInPlay", false, SDLK_ESCAPE, KMOD_NONE},
                                           WayBackCase{"CtrlEInPlay", false, SDLK_e, Ctrl},
                                           WayBackCase{"CtrlEAfterDeath", true, SDLK_e, Ctrl},
                                           WayBackCase{"EscapeAfterDeath", true, SDLK_ESCAPE, KMOD_NONE}),
                         wayBackCaseName);

// Closing the window in a try-out keeps the unsaved edits exactly as closing it in the editor
// does.
TEST_F(EditorGuard, ClosingTheWindowDuringATryOutKeepsTheUnsavedEdits)
{
    paint(2, 7);
    pointAt(4, 4);
    h().frame();
    h().press(SDLK_F5);
    ASSERT_EQ(game().state, StateGetReady);
    game().closeWindow();
    EXPECT_TRUE(game().quitRequested);
    EXPECT_EQ(dir.read(onlyRecoveryCopy()), levelZeroPaintedAt(2, 7));
}

// --- Play from the cursor refuses a start that cannot be played ---

TEST_F(EditorGuard, F5RefusesAHoleAndAnEnemyWithANotice)
{
    // Insert counts up from TileSave and wraps to 0 (TileNone), which paints a hole.
    while (game().currentTile != TileNone)
        h().press(SDLK_INSERT);
    click(4, 4, Left);
    ASSERT_EQ(edited().getCell(4, 4, LayerTiles), TileNone);
    // A hole has no floor to land on, so F5 refuses to play from it.
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "NOT PLAYED: cell (4, 4) of level 0 is a hole");

    editLevel(MarkerLevel);
    pointAt(EnemyCell.x, EnemyCell.z);
    h().frame();
    // A start on a cell where an enemy stands is refused too, and neither refusal writes a
    // recovery copy.
    h().press(SDLK_F5);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "NOT PLAYED: an enemy stands on cell (2, 5) of level 2");
    EXPECT_TRUE(recoveryCopies().empty());
}

// --- Undo back to the file, and undo out of view ---

TEST_F(EditorUndo, UndoingBackToTheSavedStateLeavesNothingUnsaved)
{
    // After two paints, one undo still leaves an edit unsaved, and the second undo matches the
    // file again. Nothing is then unsaved, so Escape leaves with no warning and no recovery
    // folder.
    paint(3, 3);
    paint(4, 4);
    h().press(SDLK_z, Ctrl);
    EXPECT_TRUE(game().world->hasUnsavedEdits());
    h().press(SDLK_z, Ctrl);
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    // No warning, and no recovery copy identical to the file.
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(dir.exists("data/recovery"));
}

// Undo and redo of a change on another level move the view to that level and name it and the cell
// in the notice. On the level in view, the notice is just the verb.
TEST_F(EditorUndo, UndoAndRedoOnAnotherLevelGoThereAndSayWhere)
{
    paint(6, 2); // level 0
    for (int i = 0; i < 3; ++i)
        h().press(SDLK_PAGEUP);
    ASSERT_EQ(game().editedLevel, 3);
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(game().editedLevel, 0);
    // The camera height follows the level's formula, (0 + 2) * 500 - 10 = 990.
    EXPECT_EQ(game().editorCamera->position.y, 990.0f);
    EXPECT_EQ(game().editor->notice.text(), "Undone on level 0, cell (6, 2)");
    EXPECT_EQ(game().world->level(0)->getCell(6, 2, LayerTiles), tileOf(6, 2));

    // Page Down from level 0 wraps to TopLevel, so the redo must bring the view back to level 0.
    h().press(SDLK_PAGEDOWN);
    h().press(SDLK_y, Ctrl);
    EXPECT_EQ(game().editedLevel, 0);
    EXPECT_EQ(game().editor->notice.text(), "Redone on level 0, cell (6, 2)");
    EXPECT_EQ(game().world->level(0)->getCell(6, 2, LayerTiles), TileSave);
    // On the level in view, the short word is enough.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "Undone");
}

// --- Recovery copies: one per leave, never replacing another, and news of them ---

TEST_F(EditorGuard, EachLeaveKeepsANewCopyAndTheEditorSaysWhenItOpens)
{
    // Each leave with unsaved edits writes a new copy and keeps the older one. When the editor
    // opens, it counts the copies newer than the tower. After a save, the level file is newer than
    // its copies and the notice is empty.
    paint(3, 4);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    ASSERT_EQ(recoveryCopies().size(), 1u);
    const std::string first = recoveryCopies()[0];
    // The notice shows in play, then goes.
    h().frame();
    EXPECT_FALSE(game().editor->notice.empty());
    expectNoticeFits(game().editor->notice.text());
    // Thirty updates of MaxFrameStep are six seconds, after which the notice has faded out.
    updateFrames(30, MaxFrameStep);
    EXPECT_TRUE(game().editor->notice.empty());

    reach(StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "RECOVERY: 1 kept edit in data/recovery is newer than the tower\n"
                                           "F3 lists them to bring edits back");
    // The editor reopened on the start's level, so it is moved back to level 0 for the second
    // edit.
    editLevel(0);
    paint(5, 6);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    const std::vector<std::string> copies = recoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], first);
    EXPECT_EQ(dir.read(copies[0]), levelZeroPaintedAt(3, 4));
    EXPECT_EQ(dir.read(copies[1]), levelZeroPaintedAt(5, 6));
    reach(StateEditor);
    EXPECT_EQ(game().editor->notice.text().rfind("RECOVERY: 2 kept edits in data/recovery are newer than the tower", 0),
              0u);
    // Saved, the level is newer than its copies: nothing to tell.
    editLevel(0);
    paint(1, 1);
    h().press(SDLK_s, Ctrl);
    h().press(SDLK_ESCAPE);
    reach(StateEditor);
    EXPECT_EQ(game().editor->notice.text(), "");
}

// An edit left unsaved is copied to data/recovery once AutosaveSeconds of editing have passed, and
// the level file is not touched. Time without a new edit writes nothing more, and a later edit
// gets its own copy.
TEST_F(EditorGuard, UnsavedEditsAreAutosavedAfterTwentySecondsOfEditing)
{
    paint(3, 4);
    const std::string level = dir.read("data/level000.map");
    // Steps of MaxFrameStep are added until they reach the given seconds, so three seconds take
    // fifteen steps of 0.2, with one more if rounding falls short.
    auto editFor = [&](float seconds) {
        for (float t = 0.0f; t < seconds; t += MaxFrameStep)
            h().update(MaxFrameStep);
    };
    // Two seconds short of the autosave, no copy exists yet.
    editFor(AutosaveSeconds - 2.0f);
    EXPECT_TRUE(recoveryCopies().empty());
    editFor(3.0f);
    ASSERT_EQ(recoveryCopies().size(), 1u);
    EXPECT_EQ(dir.read(recoveryCopies()[0]), levelZeroPaintedAt(3, 4));
    EXPECT_EQ(dir.read("data/level000.map"), level);
    // Another minute without a new edit writes nothing new.
    editFor(AutosaveSeconds + 1.0f);
    EXPECT_EQ(recoveryCopies().size(), 1u);
    paint(5, 6);
    editFor(AutosaveSeconds + 1.0f);
    const std::vector<std::string> copies = recoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    // The newer copy, which sorts last, holds the second paint.
    EXPECT_EQ(Map(copies[1], 0, nullptr).getCell(5, 6, LayerTiles), TileSave);
    EXPECT_EQ(dir.read("data/level000.map"), level);
    // Leaving after the autosave names the copy there already instead of writing it again.
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    // Leaving after an autosave reuses the copy already written, so the count stays at two.
    EXPECT_EQ(recoveryCopies().size(), 2u);
}

// With a file where the recovery folder should be, the first close of the window neither quits nor
// drops the edits, and shows a warning that stays. A second close quits.
TEST_F(EditorGuard, AWindowCloseThatCannotKeepTheEditsLeavesTheGameOpenUntilTheNextOne)
{
    dir.write("data/recovery", "in the way");
    paint(3, 4);
    game().closeWindow();
    EXPECT_FALSE(game().quitRequested);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(game().editor->notice.text().rfind("NOT KEPT: your unsaved edits - Esc or closing again DISCARDS them\n",
                                                 0),
              0u);
    h().frames(40, MaxFrameStep); // the warning stays
    EXPECT_FALSE(game().editor->notice.empty());
    game().closeWindow();
    EXPECT_TRUE(game().quitRequested);
}

// --- Levels that did not load whole, and a level of tiles alone ---

class EditorOpening : public EditorGuard {
protected:
    // Level 1 is a valid level with one layer, every cell tile 1. The marker level has a row added
    // by hand, three numbers too many. Standard error is captured during loading to read the
    // complaint, and nothing moves to level 0, so the editor opens on the start's level.
    void SetUp() override
    {
        std::vector<std::string> levels = patternTower();
        // The header "8 8 1\n" is six characters, and each of the 64 cells is a digit followed by
        // a space.
        levels[1] = "8 8 1\n" + std::string(64 * 2, ' ');
        // Writes '1' at character 6 + 2 * i, the digit position of cell i, so the first cell is at
        // 6 and the last at 132.
        for (size_t i = 0; i < 64; ++i)
            levels[1][6 + 2 * i] = '1';
        levels[MarkerLevel] += "7 7 7\n"; // a row appended by hand
        // The damaged text as written, which must come back byte for byte from the untouched file
        // and from a recovery copy.
        damaged = levels[MarkerLevel];
        testing::internal::CaptureStderr();
        start(levels);
        loadErrors = testing::internal::GetCapturedStderr();
        reach(StateEditor);
    }
    std::string damaged;
    std::string loadErrors;
};

// A level that did not load whole is named when the editor opens, and a save leaves its file alone
// while it is unpainted. Once painted, a save writes it in canonical form and keeps its damaged
// text in a recovery copy.
TEST_F(EditorOpening, LevelsThatDidNotLoadWholeAreCountedAndKeptUntilPainted)
{
    EXPECT_NE(loadErrors.find("data/level002.map: 3 numbers after the last of 128 cells"), std::string::npos)
        << loadErrors;
    EXPECT_EQ(game().editor->notice.text(),
              "DID NOT LOAD WHOLE: level 2 (standard error says why); saved only once painted");
    expectNoticeFits(game().editor->notice.text());
    // This paint lands on the start's level, not level 2, so the save below must not write level
    // 2.
    paint(1, 1);
    h().press(SDLK_s, Ctrl);
    EXPECT_EQ(dir.read("data/level002.map"), damaged);

    editLevel(MarkerLevel);
    paint(0, 0);
    testing::internal::CaptureStderr();
    h().press(SDLK_s, Ctrl);
    // The save's output on standard error is captured and discarded.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game().editor->notice.text(), "SAVED: 1 level");
    std::vector<Cell> tiles = patternTiles();
    tiles[0].code = TileSave;
    EXPECT_EQ(dir.read("data/level002.map"), levelWith({EnemyCell}, tiles));
    // The recovery copy's name is not known, so every file in the folder is read to find the
    // damaged text.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator("data/recovery"))
        kept = kept || dir.read("data/recovery/" + entry.path().filename().string()) == damaged;
    EXPECT_TRUE(kept);
}

// A tower of towerLevels whose damagedCount levels from firstDamaged on did not load whole.
struct DamagedLevelsCase {
    const char* name;
    int towerLevels;
    int firstDamaged;
    int damagedCount;
    const char* notice;
};

// Up to four level numbers are listed, and the rest are counted as "and N more". The last case
// adds levels up to 41 so that 40 are damaged.
const DamagedLevelsCase DamagedLevelsCases[] = {
    {"Two", TowerLevels, 3, 2, "DID NOT LOAD WHOLE: levels 3, 4 (standard error says why); saved only once painted"},
    {"Four", TowerLevels, 1, 4,
     "DID NOT LOAD WHOLE: levels 1, 2, 3, 4 (standard error says why); saved only once painted"},
    {"Five", TowerLevels, 2, 5,
     "DID NOT LOAD WHOLE: levels 2, 3, 4, 5 and 1 more (standard error says why); saved only once painted"},
    {"Forty", 41, 1, 40,
     "DID NOT LOAD WHOLE: levels 1, 2, 3, 4 and 36 more (standard error says why); saved only once painted"},
};

class DamagedLevels : public ShellTest, public ::testing::WithParamInterface<DamagedLevelsCase> {};

TEST_P(DamagedLevels, AreNamedUpToFourThenCountedOnALineThatFitsTheWindow)
{
    const DamagedLevelsCase& c = GetParam();
    std::vector<std::string> levels = patternTower();
    // Pads the tower with pattern levels up to the case's size; for a tower of TowerLevels it
    // changes nothing.
    levels.resize(c.towerLevels, levelWith({}, patternTiles()));
    for (int k = c.firstDamaged; k < c.firstDamaged + c.damagedCount; ++k)
        levels[k] += "7 7 7\n"; // a row appended by hand
    testing::internal::CaptureStderr();
    start(levels);
    reach(StateEditor);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game().editor->notice.text(), c.notice);
    expectNoticeFits(game().editor->notice.text());
}

void PrintTo(const DamagedLevelsCase& c, std::ostream* os)
{
    *os << c.damagedCount << " of " << c.towerLevels << " levels from level " << c.firstDamaged;
}

std::string damagedLevelsCaseName(const ::testing::TestParamInfo<DamagedLevelsCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Opening, DamagedLevels, ::testing::ValuesIn(DamagedLevelsCases), damagedLevelsCaseName);

// The widest the line can be: indices of four digits, the most a tower holds, and a count
// of four digits after them.
TEST_F(GameEditorTest, TheLineOfDamagedLevelsFitsTheWindowWithTheLongestIndices)
{
    // Levels from 1000 to MaxLevels - 1 are 9000 of them, so the line lists four and counts 8996
    // more, which puts MaxLevels at 10000.
    constexpr int32_t FirstFourDigitLevel = 1000;
    constexpr size_t Named = 4;
    std::vector<int32_t> fourDigits;
    for (int32_t k = FirstFourDigitLevel; k < MaxLevels; ++k)
        fourDigits.push_back(k);
    const std::string many = damagedLevelsLine(fourDigits);
    EXPECT_EQ(many, "DID NOT LOAD WHOLE: levels 1000, 1001, 1002, 1003 and 8996 more (standard error says why); "
                    "saved only once painted");
    expectNoticeFits(many);
    // The last four indices alone are all listed, with no count after them.
    const std::string lastFew = damagedLevelsLine(std::vector<int32_t>(fourDigits.end() - Named, fourDigits.end()));
    EXPECT_EQ(lastFew, "DID NOT LOAD WHOLE: levels 9996, 9997, 9998, 9999 (standard error says why); saved only "
                       "once painted");
    expectNoticeFits(lastFew);
    // An empty list gives an empty line, so no notice is shown.
    EXPECT_EQ(damagedLevelsLine({}), "");
}

// Painting an item on level 1, whose file has only the tile layer, is refused with a notice and
// leaves nothing unsaved.
TEST_F(EditorOpening, AnItemOnALevelOfTilesAloneIsRefusedWithAReason)
{
    editLevel(1);
    h().press(SDLK_HOME);
    h().press(SDLK_SPACE);
    click(2, 2, Left);
    EXPECT_EQ(game().editor->notice.text(), "NOT PAINTED: level 1 has no item layer (its file holds 1 layer)");
    EXPECT_FALSE(game().world->hasUnsavedEdits());
}

// --- A stop signal keeps the edits, in a game of its own ---

constexpr const char* SignalChildFolder = "VERTIGON_SIGNAL_CHILD_FOLDER";

// Run by the test below as a child process in a folder the test prepared: paints a cell
// in the editor, says it is ready, then runs the game's own main loop until a signal stops it.
TEST(EditorSignalChild, DISABLED_EditsUntilStopped)
{
    // The parent passes the prepared folder in this variable. Without it the test fails at once,
    // since running it alone has no folder to work in.
    const char* folder = std::getenv(SignalChildFolder);
    ASSERT_NE(folder, nullptr) << "run by EditorSignals.SighupKeepsTheUnsavedEditsInARecoveryCopy";
    ASSERT_EQ(::chdir(folder), 0);
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    // Ctrl-E opens the editor from play.
    h.press(SDLK_e, Ctrl);
    h.frame();
    while (game.editedLevel != 0)
        h.press(SDLK_PAGEUP);
    while (game.currentTile != TileSave)
        h.press(SDLK_DELETE);
    const MousePosition mouse = mouseOver(*game.editorCamera, cellCentre(3, 4, 0));
    h.setMouse(mouse.x, mouse.y, SDL_BUTTON_LMASK);
    h.frame();
    h.setMouse(mouse.x, mouse.y, 0);
    h.frame();
    ASSERT_TRUE(game.world->hasUnsavedEdits());
    // Stop signals are caught before "ready" is written, so the parent's SIGHUP arrives only once
    // it is handled.
    catchStopSignals();
    std::ofstream("ready") << "ready\n";
    // The game's own loop runs until the signal ends it, and its return value is written for the
    // parent to check.
    const int status = game.loop();
    std::ofstream("loop-status") << status << "\n";
}

// Runs this binary again as a child that edits and then waits, sends it SIGHUP, and checks that
// the unsaved paint is kept in one recovery copy while the level file stays as it was.
TEST(EditorSignals, SighupKeepsTheUnsavedEditsInARecoveryCopy)
{
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, patternTower());
    const std::string level = dir.read("data/level000.map");

    // The path of the running executable as Linux's /proc gives it, so the child is this same test
    // binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The disabled child test runs only with this flag and this filter, which pick it out of the
    // whole suite.
    std::vector<std::string> args = {self, "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=EditorSignalChild.DISABLED_EditsUntilStopped"};
    std::vector<std::string> env;
    // The child inherits this process's environment, with the folder variable added at the end.
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(SignalChildFolder) + "=" + dir.path());
    // Makes a null-terminated array of pointers into the strings, which must stay alive and
    // unchanged until the spawn has happened.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (std::string& text : strings)
            p.push_back(text.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = dir.path() + "/child-output.txt";
    // The child's standard output goes to a file in the folder, and its standard error is joined
    // to it, so a failure message can show both.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Generous bounds: the child opens a window and runs under the sanitizers.
    constexpr int WaitTenths = 1200;
    int tenths = 0;
    int status = 0;
    bool ended = false;
    // Polls every tenth of a second for up to 120 seconds until the child writes "ready", and
    // stops early if the child has already ended.
    for (; tenths < WaitTenths && !dir.exists("ready"); ++tenths) {
        // WNOHANG returns at once while the child is still running.
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(100000);
    }
    // A child that ended before it was ready failed; its output says why.
    ASSERT_FALSE(ended) << dir.read("child-output.txt");
    ASSERT_TRUE(dir.exists("ready")) << dir.read("child-output.txt");
    ASSERT_EQ(::kill(child, SIGHUP), 0);
    // Another 120 seconds at most for the child to end after the signal.
    for (tenths = 0; tenths < WaitTenths && !ended; ++tenths) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(100000);
    }
    // A child still running is killed and reaped, so no process outlives the test.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child did not stop on SIGHUP\n" << dir.read("child-output.txt");
    }
    // The child must exit with status 0, meaning its gtest run passed, and its loop must have
    // returned 0 after the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("child-output.txt");
    EXPECT_EQ(dir.read("loop-status"), "0\n");
    // Every entry of the recovery folder, without a name filter, so exactly one file of any kind
    // may be there.
    const std::vector<std::string> copies = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data/recovery"))
            found.push_back(entry.path().string());
        return found;
    }();
    ASSERT_EQ(copies.size(), 1u);
    Map copy(copies[0], 0, nullptr);
    EXPECT_EQ(copy.getCell(3, 4, LayerTiles), TileSave);
    EXPECT_EQ(dir.read("data/level000.map"), level);
    // The child's output names the copy it wrote.
    EXPECT_NE(dir.read("child-output.txt").find("unsaved edits kept in data/recovery/level000.map."), std::string::npos);
}

} // namespace
