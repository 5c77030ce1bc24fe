/*
 * Drives the game's level editor through the shell harness and checks its effects on the game
 * state. The tower gives every cell a patterned tile and puts a few items on levels 0 and
 * MarkerLevel; the game is started on it and switched into the editor. Each test presses keys or
 * sets the mouse (a world point projected through the editor camera) and runs a frame. It then
 * checks the edited level's cells and cursor, the current tile and item, and the editor camera.
 * The saving tests start from a loosely spaced copy of the same files and compare what Ctrl+S
 * writes with the canonical text.
 */
#include "app/frame_timer.h"
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include <SDL.h>

#include <ostream>
#include <regex>

using namespace shell_test;

namespace {

// Every cell of every level has its own tile pattern, so a pick tells cells apart.
int tileOf(int x, int z)
{
    // Codes run from 1 to TileSave and are never zero, so painting code zero or clearing a tile
    // always shows. Neighbouring columns always differ. EnemyCellTile repeats this formula as a
    // constant.
    return (x + 2 * z) % TileSave + 1;
}

// Row-major, z outer and x inner, so entry z * LevelSide + x is cell (x, z); entry 0 is cell (0,
// 0), which the saving tests edit.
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

// Level 0, where the editor starts, holds the jump and save items. MarkerLevel holds the one enemy
// marker, so a test of it must move there first.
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
        // The height of the edited level's floor plane, so the projected mouse lands on that
        // level's grid and not on another level's.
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
        // PAGEUP steps the edited level up by one and wraps from TopLevel to 0, so k must lie in
        // 0..TopLevel or the loop never ends.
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
    // The editor starts with inactive levels hidden; Return shows them, so these cases check the
    // pick with every level drawn.
    if (!c.hideInactive)
        h().press(SDLK_RETURN);
    // Records each level's cursor column before the pick, so a pick that moved another level's
    // cursor as well would be caught below.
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
    // The 3-unit margin allows for the mouse being a whole pixel; the height must match the floor
    // plane almost exactly.
    EXPECT_NEAR(game().editorCursor.x, centre.x, 3.0f);
    EXPECT_NEAR(game().editorCursor.y, centre.y, 0.01f);
    EXPECT_NEAR(game().editorCursor.z, centre.z, 3.0f);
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
    // INSERT steps the tile choice up from 0 and HOME steps the item choice up from 0, giving
    // TileUp and ItemJump, the codes the cases expect.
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
    // cells holds the tile layer first and the item layer right after it, layerSize entries
    // further on. Copying back both of this cell's old entries lets one comparison cover every
    // other cell of both layers.
    const size_t cell = static_cast<size_t>(EnemyCell.z * LevelSide + EnemyCell.x);
    const size_t layerSize = LevelSide * LevelSide;
    after[cell] = before[cell];
    after[layerSize + cell] = before[layerSize + cell];
    EXPECT_EQ(after, before);
}

constexpr uint8_t Left = SDL_BUTTON_LMASK, Right = SDL_BUTTON_RMASK, Middle = SDL_BUTTON_MMASK;
// tileOf is not constexpr, so its formula is written out again here for cell (2, 5).
constexpr int EnemyCellTile = (EnemyCell.x + 2 * EnemyCell.z) % TileSave + 1;

// Left paints the current code on the active layer, right copies the cell's code into the current
// choice, and middle clears it. Left wins over the others and right over middle. The choice for
// the inactive layer never changes.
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
    // DELETE steps back from 0 and wraps to TileSave.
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
    // The current tile is still 0, so painting writes TileNone; the item layer is untouched. The
    // button stays held, so after Space switches to items the next frame clears the item with item
    // 0.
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
// RowZ puts a row (Row - LevelSide / 2) cells from the origin. With that spacing, column 0 is
// centred at -LevelSide / 2 cells and its outer edge lies half a cell further out, so LowInside is
// 0.3 of a cell past that edge.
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
        // The cursor column falls off the grid while the row is still found, which is what lets
        // the right-button pick clamp to an edge cell.
        EXPECT_TRUE(edited().cursorX < 0 || edited().cursorX >= LevelSide) << edited().cursorX;
        EXPECT_EQ(edited().cursorZ, Row);
        pointAtWorld(x, RowZ, Right);
        h().frame();
        // Positive x is past the last column and negative x is past column 0; the pick takes that
        // edge cell's tile in the same row.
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
    // INSERT counts the tile up through 1..TileSave and then wraps to 0; DELETE steps back from 0
    // to TileSave. END and HOME do the same for items, backward and forward.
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

    // Paging moves the editor camera only in height, to (level + 2) * 500 - 10: 990 for level 0,
    // 1490 for level 1. The odd x and z must stay as set.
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

    // HOME chooses ItemJump, so the cursor code on the item layer is 1. Switching back shows the
    // tile choice, still 0.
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
    // At rate 10, a step of MaxFrameStep takes the speed the rest of the way to exactly 600. After
    // release, another such step brings it to exactly 0.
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

// With opposite keys held together, Up wins over Down, Left over Right and Q over A. Down, Right
// and A together fly along all three positive axes at once.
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
    // Down and Space would move and jump the player in play; in the editor only the editor camera
    // moves, ten coarse steps toward +z.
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
    // Every space becomes tab, space, tab; two spaces go in front and two newlines at the end. The
    // loader must still read the same grid.
    return "  " + std::regex_replace(canonical, std::regex(" "), "\t \t") + "\n\n";
}

class EditorSaving : public ShellTest {
protected:
    void SetUp() override
    {
        // The canonical texts are kept so that the saved files can be compared with them exactly.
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
        // Cycles the tile choice to ice; the loop ends only if TileIce lies in the INSERT cycle.
        while (game().currentTile != TileIce)
            h().press(SDLK_INSERT);
        const Vector3 c = cellCentre(0, 0, 0);
        const MousePosition mouse = mouseOver(*game().editorCamera, c);
        h().setMouse(mouse.x, mouse.y, SDL_BUTTON_LMASK);
        h().frame();
        // The button is let go at once, so later frames in the test paint nothing more.
        h().setMouse(mouse.x, mouse.y, 0);
        ASSERT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
    }

    std::vector<std::string> canonical;
};

TEST_F(EditorSaving, CtrlSWritesEveryLevelInItsCanonicalLayout)
{
    paintCorner();
    // The expected save differs from the start only in cell (0, 0) of level 0; the rest must come
    // back canonical, although the files were loaded loose.
    std::vector<Cell> edited = patternTiles();
    edited[0].code = TileIce;
    canonical[0] = levelWith({JumpCell, SaveCell}, edited);

    // S alone, or with Shift or Alt, writes nothing.
    const std::string untouched = file(0);
    // None of these modifiers includes Ctrl, so S must write nothing with any of them.
    for (const int32_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LALT})
        h().press(SDLK_s, modifiers);
    EXPECT_EQ(file(0), untouched);

    h().press(SDLK_s, KMOD_RCTRL);
    for (int k = 0; k < TowerLevels; ++k)
        EXPECT_EQ(file(k), canonical[static_cast<size_t>(k)]) << "level " << k;
    // The enemy marker was saved as a marker, and the game goes on editing.
    EXPECT_EQ(game().state, StateEditor);
    // One more frame runs after the save, so the game must still be able to run a frame in the
    // editor.
    h().frame();
}

TEST_F(EditorSaving, EditsLeftUnsavedAreGoneAfterLeavingAndComingBack)
{
    paintCorner();
    // Escape leaves the editor and Ctrl+E comes back to it; coming back rereads the level files,
    // which drops the unsaved ice.
    h().press(SDLK_ESCAPE);
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    EXPECT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), tileOf(0, 0));
    EXPECT_EQ(game().world->level(MarkerLevel)->getCell(EnemyCell.x, EnemyCell.z, LayerItems), ItemEnemy);

    // Saved, the edit survives the same round trip.
    paintCorner();
    h().press(SDLK_s, Ctrl);
    // Ctrl+E here leaves the editor and the next Ctrl+E enters it again, so the files are read
    // back after the save.
    h().press(SDLK_e, Ctrl);
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    EXPECT_EQ(game().world->level(0)->getCell(0, 0, LayerTiles), TileIce);
}

TEST_F(GameEditorTest, TheOverlayShowsItsNineLinesDownTheLeftEdge)
{
    h().frame();
    // Nine lines, at y = 95, 90, … 55, five units apart. overlayRow turns each one into a window
    // row.
    for (float y = 95; y >= 55; y -= 5) {
        const int row = overlayRow(y);
        // Above the base line and below the descenders of the line above.
        const Ink ink = inkIn(0, row + 2, TestWindowWidth / 2, row + 10, isWhite);
        ASSERT_TRUE(ink.found) << "line at " << y;
        // A line whose first white pixel lies within two pixels of column 0 starts at the left
        // edge.
        EXPECT_LE(ink.left, 2) << "line at " << y;
    }
}

} // namespace
