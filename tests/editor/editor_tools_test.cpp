/*
 * Drives the level editor through a test shell with simulated key presses, mouse positions and
 * frames, then checks the world, the files under data and the pixels drawn. The EditorTools
 * fixture starts a three-level tower whose tiles follow a per-level pattern, so shifted, copied or
 * resized cells can be recognised. Its helpers turn cell coordinates into mouse positions and
 * repeat keys until a wanted level or code is reached. h() feeds input and runs frames, and game()
 * exposes the state read afterwards; tests run a frame after moving the mouse before relying on
 * it. EditorCheck and EditorRoute swap in towers built to give known check findings, a route and a
 * guard, and read pixels back from the GL back buffer.
 */
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"
#include "check/tower_reader.h"
#include "check/tower_rules.h"
#include "editor/cell_line.h"
#include "editor/check_markers.h"
#include "editor/editor_help.h"
#include "editor/level_tools.h"
#include "editor/palette_strip.h"
#include "editor/recovery_list.h"
#include "world/recovery_set.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>

using namespace shell_test;

namespace {

// SDL button bit masks, passed as the buttons argument of setMouse and pointAt; 0 means every
// button is up.
constexpr uint8_t Left = SDL_BUTTON_LMASK, Right = SDL_BUTTON_RMASK, Middle = SDL_BUTTON_MMASK;

// Every cell of level k has a code of its own, so moved cells are told apart.
int tileOf(int k, int x, int z)
{
    // The result always lies in 1..TileSave, so no cell is 0. A step of one in x adds one to the
    // code and a step in z adds three, both modulo TileSave. Each level k shifts the whole pattern
    // by k, so the same cell differs between levels.
    return (x + 3 * z + k) % TileSave + 1;
}

// Builds the text of a full LevelSide-square level, with every tile set by tileOf, plus the given
// items, through levelWith.
std::string patternLevel(int k, const std::vector<Cell>& items = {})
{
    std::vector<Cell> tiles;
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x)
            tiles.push_back({x, z, tileOf(k, x, z)});
    }
    return levelWith(items, tiles);
}

// The number of levels the EditorTools tower starts with; the tests count added and removed levels
// against it.
constexpr int SmallTower = 3;

// Fixture for the editor cases: a patterned tower of SmallTower levels, each holding one jump item
// at (k, 1), opened in the editor on level 0.
class EditorTools : public ShellTest {
protected:
    void SetUp() override
    {
        for (int k = 0; k < SmallTower; ++k)
            original.push_back(patternLevel(k, {{k, 1, ItemJump}}));
        start(original);
        reach(StateEditor);
        // The editor opens on the start's level; the cases below begin on level 0.
        editLevel(0);
    }

    Map& level(int k) { return *game().world->level(k); }
    Map& edited() { return level(game().editedLevel); }
    // Only PageUp is pressed, so the loop ends only once PageUp reaches level k; k must be a level
    // the tower has, or the loop never ends.
    void editLevel(int k)
    {
        while (game().editedLevel != k)
            h().press(SDLK_PAGEUP);
    }
    // Projects the centre of cell (x, z) of the edited level through the editor camera and puts
    // the mouse there. No frame runs here, so the editor sees the new position only on the
    // caller's next frame.
    void pointAt(int x, int z, uint8_t buttons = 0)
    {
        const Map& m = edited();
        const Vector3 c = m.cellCentre(x, z);
        const MousePosition mouse = mouseOver(*game().editorCamera, c);
        h().setMouse(mouse.x, mouse.y, buttons);
    }
    // The button held from one cell to another, one frame at each end, then let go.
    void drag(int x0, int z0, int x1, int z1, uint8_t button)
    {
        pointAt(x0, z0, button);
        h().frame();
        pointAt(x1, z1, button);
        h().frame();
        pointAt(x1, z1, 0);
        h().frame();
    }
    // current is a reference into the game, so each press is seen at once. The code must be one
    // that the key reaches, or the loop never ends.
    void choose(int32_t& current, int32_t code, SDLKey key)
    {
        while (current != code)
            h().press(key);
    }
    // Writes the text to a scratch file and loads it as a Map. Grids are then compared cell by
    // cell, whatever the text formatting of the file.
    LevelGrid gridOf(const std::string& text)
    {
        dir.write("data/scratch.map", text);
        Map scratch("data/scratch.map", 0, nullptr);
        return scratch.grid();
    }

    std::vector<std::string> original;
};

// Ctrl-N from level 1 inserts an empty level at index 2 and edits it. Ctrl-Right and Ctrl-Up each
// grow it by one cell on both sides, so each dimension gains 2.
TEST_F(EditorTools, LevelsAreAddedResizedAndRemovedAndEachChangeIsOneUndo)
{
    editLevel(1);
    h().press(SDLK_n, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);
    EXPECT_EQ(game().editedLevel, 2);
    EXPECT_EQ(level(2).grid(), emptyGrid(LevelSide, LevelSide));
    // The levels above moved up one, with their numbers and file names.
    EXPECT_EQ(level(3).grid(), gridOf(original[2]));
    EXPECT_EQ(level(3).levelIndex, 3);
    EXPECT_EQ(level(3).fileName, "data/level003.map");
    EXPECT_EQ(level(1).grid(), gridOf(original[1]));

    h().press(SDLK_RIGHT, Ctrl);
    h().press(SDLK_UP, Ctrl);
    EXPECT_EQ(level(2).width, LevelSide + 2);
    EXPECT_EQ(level(2).depth, LevelSide + 2);

    // Undo goes back one step at a time: the first takes back only Ctrl-Up, so the depth returns
    // while the width stays grown.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(level(2).depth, LevelSide);
    EXPECT_EQ(level(2).width, LevelSide + 2);
    // These two undos take back Ctrl-Right and then the added level, leaving the starting tower.
    h().press(SDLK_z, Ctrl);
    h().press(SDLK_z, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower);
    for (int k = 0; k < SmallTower; ++k)
        EXPECT_EQ(level(k).grid(), gridOf(original[static_cast<size_t>(k)])) << "level " << k;
    // After the edited level is removed by undo, the editor is only required to stay on a level
    // that exists.
    EXPECT_LT(game().editedLevel, SmallTower);

    // Two redos bring back the added level and then Ctrl-Right; Ctrl-Up stays undone.
    h().press(SDLK_y, Ctrl);
    h().press(SDLK_y, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);
    EXPECT_EQ(level(2).width, LevelSide + 2);

    // Ctrl-Delete warns first, and removes on the second press.
    editLevel(2);
    // The tile is kept to show that Delete with Ctrl does not also step the current tile.
    const int32_t tile = game().currentTile;
    h().press(SDLK_DELETE, Ctrl);
    EXPECT_EQ(game().world->levelCount(), SmallTower + 1);
    EXPECT_EQ(game().editor->notice.text(), LevelTools::removeWarning(2));
    h().press(SDLK_DELETE, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower);
    // Once the added level goes, the old level 2 drops back to index 2 and takes back its own file
    // name.
    EXPECT_EQ(level(2).grid(), gridOf(original[2]));
    EXPECT_EQ(level(2).fileName, "data/level002.map");
    // With Ctrl held, Delete does not also change the tile.
    EXPECT_EQ(game().currentTile, tile);
    // The removal is one undo step, and it brings back the added level with its grown width.
    h().press(SDLK_z, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);
    EXPECT_EQ(level(2).width, LevelSide + 2);
}

// The first Ctrl-Delete only warns. Ctrl-S in between withdraws the warning, so the press after it
// warns again instead of removing.
TEST_F(EditorTools, ARemoveWarningIsWithdrawnByAnythingElseAndTheLastLevelStays)
{
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_s, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    EXPECT_EQ(game().world->levelCount(), SmallTower);
    // Each pair of presses is a warning then a removal, so these four take the tower from 3 levels
    // to 1.
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    EXPECT_EQ(game().world->levelCount(), 1);
    // With one level left, neither a warning nor a removal takes it away.
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    EXPECT_EQ(game().world->levelCount(), 1);
}

// Right and Up stay held across both runs of 20 frames, so once Ctrl is released the same keys
// move the camera.
TEST_F(EditorTools, WithCtrlHeldTheArrowsDoNotFlyTheCamera)
{
    h().hold(SDLK_LCTRL);
    h().hold(SDLK_RIGHT);
    h().hold(SDLK_UP);
    const Vector3 before = game().editorCamera->position;
    h().frames(20);
    EXPECT_EQ(game().editorCamera->position.x, before.x);
    EXPECT_EQ(game().editorCamera->position.z, before.z);
    h().release(SDLK_LCTRL);
    h().frames(20);
    EXPECT_GT(game().editorCamera->position.x, before.x);
}

// One parameter of the Resize suite. edgeColumns and edgeRows give how far an old cell's index
// moves in the new grid, which is also how many cells each side gains (+1) or loses (-1).
struct ResizeCase {
    const char* name;
    SDLKey key;
    int edgeColumns, edgeRows;
};

// Runs the resize check once for each ResizeCase.
class Resize : public EditorTools, public ::testing::WithParamInterface<ResizeCase> {};

// For Right, old cell (0, 0) becomes (1, 0) and the width becomes LevelSide + 2. For Left, old
// column 0 maps to -1, falls outside the level and is skipped.
TEST_P(Resize, EveryCellThatStaysKeepsItsPlaceInTheWorld)
{
    const ResizeCase& c = GetParam();
    const LevelGrid before = edited().grid();
    // Keeps every cell's world centre before the resize, indexed z * LevelSide + x, so it can be
    // compared with the centre after the resize.
    std::vector<Vector3> centres;
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x)
            centres.push_back(edited().cellCentre(x, z));
    }
    h().press(c.key, Ctrl);
    EXPECT_EQ(edited().width, LevelSide + 2 * c.edgeColumns);
    EXPECT_EQ(edited().depth, LevelSide + 2 * c.edgeRows);
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x) {
            const int nx = x + c.edgeColumns, nz = z + c.edgeRows;
            // Cells that fall outside the shrunk level are not compared.
            const bool stays = edited().contains(nx, nz, LayerTiles);
            // Both layers, tiles and items, have to move with the cell.
            for (int layer = 0; layer < 2 && stays; ++layer)
                EXPECT_EQ(edited().getCell(nx, nz, layer), gridCell(before, x, z, layer)) << x << ", " << z;
            if (stays) {
                const Vector3 now = edited().cellCentre(nx, nz);
                const Vector3& was = centres[static_cast<size_t>(z * LevelSide + x)];
                // Only x and z are compared: a resize must not move a cell across the ground.
                EXPECT_EQ(now.x, was.x);
                EXPECT_EQ(now.z, was.z);
            }
        }
    }
    // The new edge cells are empty.
    if (c.edgeColumns > 0) {
        EXPECT_EQ(edited().getCell(0, 0, LayerTiles), TileNone);
    }
}

// Right and Up grow the level by one cell on each side, while Left and Down shrink it by one on
// each side.
const ResizeCase ResizeCases[] = {
    {"Right", SDLK_RIGHT, 1, 0}, {"Left", SDLK_LEFT, -1, 0}, {"Up", SDLK_UP, 0, 1}, {"Down", SDLK_DOWN, 0, -1},
};

// gtest calls this to print a case in failure messages, as in "Ctrl-Left", instead of dumping the
// struct's bytes.
void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << "Ctrl-" << c.name;
}

// Names each instantiated test after its case, so the suffixes read Right, Left, Up and Down.
std::string resizeCaseName(const ::testing::TestParamInfo<ResizeCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(CtrlArrows, Resize, ::testing::ValuesIn(ResizeCases), resizeCaseName);

// Removes level 2, then inserts a level above level 0 and paints ice at (3, 3) on it, which is the
// edited level after Ctrl-N.
TEST_F(EditorTools, CtrlSWritesTheNewShapeAndKeepsEveryFileItNoLongerUses)
{
    // [0, 1, 2] becomes [0, new, 1]: level 2 removed, a level added above level 0.
    editLevel(2);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    editLevel(0);
    h().press(SDLK_n, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower);
    choose(game().currentTile, TileIce, SDLK_INSERT);
    drag(3, 3, 3, 3, Left);
    EXPECT_TRUE(game().world->hasUnsavedEdits());

    h().press(SDLK_s, Ctrl);
    EXPECT_FALSE(game().world->hasUnsavedEdits()) << game().editor->notice.text();
    // world.txt holds the level count followed by a newline.
    EXPECT_EQ(dir.read("data/world.txt"), "3\n");
    // The expected new level: empty except for index 3 * LevelSide + 3, which is cell (3, 3) in
    // row-major z, x order.
    LevelGrid added = emptyGrid(LevelSide, LevelSide);
    added.cells[3 * LevelSide + 3] = TileIce;
    // The unchanged levels are compared as text, so their bytes are checked as well as their
    // cells; the new file is compared as a grid.
    EXPECT_EQ(dir.read("data/level000.map"), original[0]);
    EXPECT_EQ(gridOf(dir.read("data/level001.map")), added);
    EXPECT_EQ(dir.read("data/level002.map"), original[1]);
    // The removed level's file is kept, not deleted.
    EXPECT_EQ(dir.read("data/recovery/level002.map.retired"), original[2]);

    // One more level out: the file past the new count goes to the recovery folder too,
    // beside the earlier one.
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_s, Ctrl);
    EXPECT_EQ(dir.read("data/world.txt"), "2\n");
    EXPECT_FALSE(dir.exists("data/level002.map"));
    EXPECT_EQ(dir.read("data/recovery/level002.map.retired"), original[2]);
    // A second retired file with the same name gets a "-2" suffix, and the first one is left as it
    // was.
    EXPECT_TRUE(dir.exists("data/recovery/level002.map.retired-2"));

    // The game reads the tower back in its new shape.
    h().press(SDLK_ESCAPE);
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    ASSERT_EQ(game().world->levelCount(), 2);
    EXPECT_EQ(game().world->level(0)->grid(), gridOf(original[0]));
}

// The added level is never saved, so leaving has to restore the three levels and their file names
// from disk.
TEST_F(EditorTools, LeavingWithoutSavingBringsBackTheTowerTheFilesHold)
{
    h().press(SDLK_n, Ctrl);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateEditor) << "a new level is an unsaved edit";
    // The second Esc leaves despite unsaved edits, and the files still hold the original text.
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    ASSERT_EQ(game().world->levelCount(), SmallTower);
    for (int k = 0; k < SmallTower; ++k) {
        EXPECT_EQ(game().world->level(k)->fileName, World::levelFileName(k));
        EXPECT_EQ(dir.read(World::levelFileName(k)), original[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(dir.read("data/world.txt"), "3\n");
}

// cellsAlong has to give both ends and max(|dx|, |dz|) + 1 cells, each step moving at most one
// cell on each axis. For (0, 0) to (7, 5) that is 8 cells. The cases cover a reversed stroke, a
// single cell and negative coordinates.
TEST(CellLine, RunsFromEndToEndThroughNeighbouringCells)
{
    const std::pair<GridCell, GridCell> strokes[] = {
        {{0, 0}, {13, 0}}, {{0, 0}, {7, 5}}, {{7, 5}, {0, 0}}, {{3, 9}, {4, -2}}, {{2, 2}, {2, 2}}, {{-3, 4}, {9, 1}},
    };
    for (const auto& [from, to] : strokes) {
        const std::vector<GridCell> cells = cellsAlong(from, to);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), from);
        EXPECT_EQ(cells.back(), to);
        EXPECT_EQ(cells.size(), static_cast<size_t>(std::max(std::abs(to.x - from.x), std::abs(to.z - from.z)) + 1));
        for (size_t i = 1; i < cells.size(); ++i) {
            EXPECT_LE(std::abs(cells[i].x - cells[i - 1].x), 1);
            EXPECT_LE(std::abs(cells[i].z - cells[i - 1].z), 1);
        }
    }
}

// drag moves from (0, 0) to (7, 5) over a single frame, so every cell on the line between them has
// to be painted, not just the two ends.
TEST_F(EditorTools, AStrokeOfOneFramePaintsEveryCellOnItsLineAsOneChange)
{
    choose(game().currentTile, TileMagnet, SDLK_INSERT);
    const LevelGrid before = edited().grid();
    drag(0, 0, 7, 5, Left);
    std::set<std::pair<int, int>> line;
    for (const GridCell& c : cellsAlong({0, 0}, {7, 5}))
        line.insert({c.x, c.z});
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x) {
            const int want = line.count({x, z}) ? TileMagnet : gridCell(before, x, z, LayerTiles);
            EXPECT_EQ(edited().getCell(x, z, LayerTiles), want) << x << ", " << z;
        }
    }
    // One undo takes back the whole stroke.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(edited().grid(), before);
}

// Shift stays held for the whole test. The corners (4, 3) and (1, 1) are given in reverse order,
// and the fill still covers x 1..4 and z 1..3.
TEST_F(EditorTools, ShiftDragsFillAndClearRectanglesOfTheEditedLayer)
{
    choose(game().currentTile, TileIce, SDLK_INSERT);
    const LevelGrid before = edited().grid();
    h().hold(SDLK_LSHIFT);
    drag(4, 3, 1, 1, Left);
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x) {
            const bool inside = x >= 1 && x <= 4 && z >= 1 && z <= 3;
            EXPECT_EQ(edited().getCell(x, z, LayerTiles), inside ? TileIce : gridCell(before, x, z, LayerTiles))
                << x << ", " << z;
        }
    }
    // The middle button clears; on the item layer it leaves the tiles alone.
    h().press(SDLK_SPACE);
    drag(0, 0, 7, 7, Middle);
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x)
            EXPECT_EQ(edited().getCell(x, z, LayerItems), ItemNone);
    }
    EXPECT_EQ(edited().getCell(2, 2, LayerTiles), TileIce);
    // Two separate undo steps: the first brings back the items (level 0's jump at (0, 1)) and the
    // second removes the ice.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(edited().getCell(0, 1, LayerItems), ItemJump);
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(edited().grid(), before);
}

TEST_F(EditorTools, CopyAndPasteTakeBothLayersAndAreClippedToTheLevel)
{
    editLevel(1);
    const LevelGrid source = edited().grid();
    // Shift with the right button selects the rectangle from (0, 0) to (2, 1) without changing any
    // cell.
    h().hold(SDLK_LSHIFT);
    drag(0, 0, 2, 1, Right);
    h().release(SDLK_LSHIFT);
    EXPECT_EQ(edited().grid(), source) << "selecting changes nothing";
    h().press(SDLK_c, Ctrl);

    // Pasted on level 2 with its corner at (6, 7): only two cells of the 3 x 2 fit.
    editLevel(2);
    const LevelGrid before = edited().grid();
    // The paste goes to the cursor cell, which changes only once a frame has run with the mouse
    // over (6, 7).
    pointAt(6, 7);
    h().frame();
    h().press(SDLK_v, Ctrl);
    for (int layer = 0; layer < 2; ++layer) {
        for (int z = 0; z < LevelSide; ++z) {
            for (int x = 0; x < LevelSide; ++x) {
                const bool pasted = x >= 6 && z == 7;
                // A pasted cell at (x, z) comes from source cell (x - 6, z - 7), on both layers.
                const int want = pasted ? gridCell(source, x - 6, z - 7, layer) : gridCell(before, x, z, layer);
                EXPECT_EQ(edited().getCell(x, z, layer), want) << x << ", " << z << " layer " << layer;
            }
        }
    }
    // The paste is one undo step.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(edited().grid(), before);
}

TEST_F(EditorTools, F1ShowsEveryEditorKeyAndHidesThemAgain)
{
    // Every key the editor answers is named in the help.
    std::string help;
    for (int i = 0; i < EditorKeyLineCount; ++i)
        help += std::string(EditorKeyLines[i]) + "\n";
    for (const char* key : {"Arrows", "Q, A", "PgUp", "Insert", "Home", "Space", "Return", "Left button", "Right",
                            "Middle", "Shift + left", "Shift + middle", "Shift + right", "Ctrl-C", "Ctrl-V", "Ctrl-Z",
                            "Ctrl-Y", "Ctrl-N", "Ctrl-Delete", "Ctrl + Left", "Ctrl + Down", "Ctrl-S", "F7", "Tab",
                            "F5", "F9", "Esc", "F1"})
        EXPECT_NE(help.find(key), std::string::npos) << key;

    // Looks for white pixels in the help overlay's screen area; found is true when any are there.
    auto helpInk = [] { return inkIn(0, overlayRow(-60.0f), overlayColumn(-10.0f), overlayRow(36.0f), isWhite); };
    h().frame();
    EXPECT_FALSE(helpInk().found);
    h().press(SDLK_F1);
    h().frame();
    // F1 shows the editor's own help part, while the game's play help flag stays off.
    EXPECT_TRUE(game().editor->findPart<EditorHelp>()->shown);
    EXPECT_TRUE(helpInk().found);
    EXPECT_FALSE(game().showHelp) << "the play help stays off";
    h().press(SDLK_F1);
    h().frame();
    EXPECT_FALSE(helpInk().found);
}

// --- F7 and the markers ---

// Level 0 has a booster at (4, 4) under the hole that level 1 has around the tower's axis.
std::vector<std::string> boosterUnderHoleTower()
{
    // The holes fill x and z 2..5 on level 1, a 4 by 4 block that includes the booster's cell (4,
    // 4).
    std::vector<Cell> holes;
    for (int z = 2; z < 6; ++z) {
        for (int x = 2; x < 6; ++x)
            holes.push_back({x, z, TileNone});
    }
    return {levelWith({{4, 4, ItemJump}}), levelWith({}, holes), levelWith({})};
}

// Overrides SetUp and does not call the EditorTools setup, so this tower replaces the patterned
// one and original stays empty.
class EditorCheck : public EditorTools {
protected:
    void SetUp() override
    {
        start(boosterUnderHoleTower());
        reach(StateEditor);
        editLevel(0);
    }
    // The editor part that holds and draws the markers found by F7.
    CheckMarkers& markers() { return *game().editor->findPart<CheckMarkers>(); }
    // The window pixel (origin bottom-left) that shows cell (x, z) of the edited level.
    testing_support::Pixel pixelOver(int x, int z)
    {
        // Mouse y counts from the top of the window and GL rows from the bottom, so the row read
        // is TestWindowHeight - 1 - y. A pack alignment of 1 lets a single 3-byte pixel be read
        // without row padding.
        const MousePosition at = mouseOver(*game().editorCamera, edited().cellCentre(x, z));
        unsigned char rgb[3] = {0, 0, 0};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(at.x, TestWindowHeight - 1 - at.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return testing_support::Pixel{rgb[0], rgb[1], rgb[2]};
    }
};

// A linear search for a mark at the given level, column and row.
bool hasMark(const std::vector<CheckMark>& marks, int level, int column, int row)
{
    for (const CheckMark& m : marks) {
        if (m.level == level && m.column == column && m.row == row)
            return true;
    }
    return false;
}

TEST_F(EditorCheck, F7MarksWhatTheCheckFindsInTheLevelsAsEdited)
{
    h().press(SDLK_F7);
    // The markers are the check's own problems over the same levels.
    const TowerCheck files = checkWorld(*game().world);
    std::vector<CheckFinding> problems;
    for (const CheckFinding& f : files.findings) {
        if (f.problem)
            problems.push_back(f);
    }
    ASSERT_EQ(markers().marks.size(), problems.size());
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(markers().marks[i].level, problems[i].level);
        EXPECT_EQ(markers().marks[i].column, problems[i].column);
        EXPECT_EQ(markers().marks[i].row, problems[i].row);
        EXPECT_EQ(markers().marks[i].text, describeFinding(problems[i]));
    }
    EXPECT_TRUE(hasMark(markers().marks, 0, 4, 4));
    // The notice gives the problem count followed by " problem", for example "2 problem" inside "2
    // problems".
    EXPECT_NE(game().editor->notice.text().find(std::to_string(problems.size()) + " problem"), std::string::npos)
        << game().editor->notice.text();

    // A booster painted and not saved is checked as it stands in the editor.
    choose(game().currentItem, ItemJump, SDLK_HOME);
    h().press(SDLK_SPACE);
    drag(3, 2, 3, 2, Left);
    h().press(SDLK_F7);
    EXPECT_TRUE(hasMark(markers().marks, 0, 3, 2));
    // The file still holds the original level, so F7 checked the edited world and not the disk.
    EXPECT_EQ(dir.read("data/level000.map"), boosterUnderHoleTower()[0]);
}

TEST_F(EditorCheck, TheMarkerIsDrawnOnTheCellAndTabFliesToIt)
{
    // Findings as the check gives them: the drawing and Tab only need where and what.
    markers().show(*game().editor, {{0, 4, 4, "level 0 cell (4, 4): the booster's jump lands in a hole"},
                                    {-1, -1, -1, "about the tower as a whole"},
                                    {0, 1, 6, "level 0 cell (1, 6): another"}});
    // Moves the mouse to (0, 0), away from the marked cells, before the frame is drawn.
    pointAt(0, 0);
    h().frame();
    EXPECT_TRUE(isRed(pixelOver(4, 4)));
    EXPECT_TRUE(isRed(pixelOver(1, 6)));
    EXPECT_FALSE(isRed(pixelOver(2, 2)));

    // Each Tab steps to the next finding, shows it as "i/n text" and flies the camera so that the
    // finding's cell is in the middle of the window, within 2 pixels.
    h().press(SDLK_TAB);
    EXPECT_EQ(game().editor->notice.text(), "1/3 level 0 cell (4, 4): the booster's jump lands in a hole");
    const MousePosition middle = mouseOver(*game().editorCamera, edited().cellCentre(4, 4));
    EXPECT_NEAR(middle.x, TestWindowWidth / 2, 2);
    EXPECT_NEAR(middle.y, TestWindowHeight / 2, 2);
    h().press(SDLK_TAB);
    // A finding with level -1 has no cell; it is still shown in the sequence.
    EXPECT_EQ(game().editor->notice.text(), "2/3 about the tower as a whole");
    // Stepping back from 2/3 goes to 1/3 and then wraps round to 3/3.
    h().press(SDLK_TAB, KMOD_LSHIFT);
    h().press(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(game().editor->notice.text(), "3/3 level 0 cell (1, 6): another");
    h().frame();
    const testing_support::Pixel chosen = pixelOver(1, 6);
    // The chosen marker is drawn in full red plus blue, unlike the plain red of the others.
    EXPECT_TRUE(chosen.r == 255 && chosen.g == 0 && chosen.b == 255);
}

// --- F7's route and its guards ---

// Levels 0-6 are empty; the player lands on level 7 at (4, 4), walks to the booster at
// (4, 1) and rises to level 8, the top, where a guard waits at (4, 7). Level 7's save tile
// at (1, 6) has no save point: a problem comes first.
std::vector<std::string> guardedClimbTower()
{
    // Every level but the last two is filled with TileNone.
    std::vector<std::string> levels(TowerLevels - 1, levelWith({}, {}, TileNone));
    levels.push_back(levelWith({{4, 1, ItemJump}}, {{1, 6, TileSave}}));
    levels.push_back(levelWith({{4, 7, ItemEnemy}}));
    return levels;
}

// Fixture on the guarded-climb tower; the editor has to open on TopLevel, the level where the
// player lands.
class EditorRoute : public EditorCheck {
protected:
    void SetUp() override
    {
        start(guardedClimbTower());
        reach(StateEditor);
        // The editor opens on the start's level.
        ASSERT_EQ(game().editedLevel, TopLevel);
    }
    // Whether a pixel within two of the one that shows this world point matches.
    template <class Match> bool inkNear(const Vector3& point, Match match)
    {
        // Reads the 5 by 5 block of pixels centred on the projected point, with the same
        // bottom-origin row flip as pixelOver. For a point at (100, 50) it covers x 98..102. The
        // first pixel that matches ends the search.
        const MousePosition at = mouseOver(*game().editorCamera, point);
        constexpr int Reach = 2, Side = 2 * Reach + 1;
        unsigned char rgb[Side * Side * 3] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(at.x - Reach, TestWindowHeight - 1 - at.y - Reach, Side, Side, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        for (int i = 0; i < Side * Side; ++i) {
            if (match(testing_support::Pixel{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}))
                return true;
        }
        return false;
    }
    // Notices can span several lines; joining them with spaces lets a whole notice be compared
    // with one string.
    std::string noticeOnOneLine()
    {
        std::string text = game().editor->notice.text();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
};

TEST_F(EditorRoute, TabGoesThroughTheProblemsThenTheRouteStepsAndTheGuardsTimes)
{
    h().press(SDLK_F7);
    // The editor shows the check's own findings and times over the same levels.
    const TowerCheck check = checkWorld(*game().world);
    ASSERT_EQ(check.routeGuards.size(), 1u);
    ASSERT_EQ(check.guardTimes.size(), 1u);
    const std::string times = catchTimesText(check.guardTimes);
    // rfind with position 0 can only match at the start, so this checks that the times text begins
    // with the phrase.
    EXPECT_EQ(times.rfind("catches a player standing still ", 0), 0u) << times;
    std::vector<std::string> problems;
    for (const CheckFinding& f : check.findings) {
        if (f.problem)
            problems.push_back(describeFinding(f));
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("level 7 cell (1, 6): save tile"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("level 8 cell (4, 7): enemy catches the player"), std::string::npos) << problems[1];
    EXPECT_NE(noticeOnOneLine().find("2 problems marked in red; the route to the top drawn in blue"),
              std::string::npos)
        << noticeOnOneLine();

    struct Stop {
        std::string text;
        int32_t level, column, row; // where the camera flies
    };
    // The order Tab must follow: problems first, then the route's steps, then the guard's catch
    // times, each with the level and cell the camera flies to.
    const Stop round[] = {
        {"1/2 " + problems[0], 7, 1, 6},
        {"2/2 " + problems[1], 8, 4, 7},
        {"ROUTE 1/3: level 7 (4, 4) - lands here from the start", 7, 4, 4},
        {"ROUTE 2/3: level 7 (4, 4) - walk to (4, 1) over 3 moves", 7, 4, 4},
        {"ROUTE 3/3: level 7 (4, 1) - booster up to level 8 at (4, 1)", 7, 4, 1},
        {"guard at level 8 (4, 7): " + times, 8, 4, 7},
    };
    auto expectStop = [&](const Stop& stop) {
        EXPECT_EQ(noticeOnOneLine(), stop.text);
        EXPECT_EQ(game().editedLevel, stop.level) << stop.text;
        const MousePosition middle = mouseOver(*game().editorCamera, edited().cellCentre(stop.column, stop.row));
        EXPECT_NEAR(middle.x, TestWindowWidth / 2, 2) << stop.text;
        EXPECT_NEAR(middle.y, TestWindowHeight / 2, 2) << stop.text;
    };
    for (const Stop& stop : round) {
        h().press(SDLK_TAB);
        expectStop(stop);
    }
    // Round again, and back.
    h().press(SDLK_TAB);
    expectStop(round[0]);
    h().press(SDLK_TAB, KMOD_LSHIFT);
    expectStop(round[5]);
    h().press(SDLK_TAB, KMOD_LSHIFT);
    expectStop(round[4]);
}

bool isGuardOrange(const testing_support::Pixel& p)
{
    // Green may differ from 128 by one either way; red and blue have to match exactly.
    return p.r == 255 && std::abs(p.g - 128) <= 1 && p.b == 0;
}

// Only an exact colour counts as route blue.
bool isRouteBlue(const testing_support::Pixel& p)
{
    return p.r == 51 && p.g == 102 && p.b == 255;
}

TEST_F(EditorRoute, TheRouteAndItsGuardAreDrawnOverTheLevels)
{
    // The walk from the landing to the booster comes to rest on two cells between them,
    // which the line passes through; (6, 3) is off the route.
    const TowerCheck check = checkWorld(*game().world);
    // The route has four moves, and the second and third lie on the landing level, so the line is
    // drawn across their cells.
    ASSERT_EQ(check.route.size(), 4u);
    const RouteMove& second = check.route[1];
    const RouteMove& third = check.route[2];
    ASSERT_TRUE(second.level == TopLevel && third.level == TopLevel);
    for (const RouteMove& move : check.route)
        ASSERT_TRUE(move.column <= 4 && move.toColumn <= 4) << "the route keeps off (6, 3)";
    // The pixels are read before and after F7 from the same camera and mouse position, so a change
    // can only come from the route overlay.
    pointAt(0, 0);
    h().frame();
    const testing_support::Pixel before[3] = {pixelOver(second.column, second.row), pixelOver(third.column, third.row),
                                              pixelOver(6, 3)};
    h().press(SDLK_F7);
    pointAt(0, 0);
    h().frame();
    const testing_support::Pixel after[3] = {pixelOver(second.column, second.row), pixelOver(third.column, third.row),
                                             pixelOver(6, 3)};
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(isRouteBlue(before[i])) << i;
        EXPECT_TRUE(isRouteBlue(after[i])) << i << ": " << after[i].r << " " << after[i].g << " " << after[i].b;
    }
    // The off-route cell (6, 3) has to look exactly the same after F7.
    EXPECT_TRUE(after[2].r == before[2].r && after[2].g == before[2].g && after[2].b == before[2].b);

    // On the top level the guard: a diamond in an orange frame, over the red cross of its
    // problem (it catches too soon), which still shows in the middle.
    h().press(SDLK_PAGEUP);
    ASSERT_EQ(game().editedLevel, TopLevel + 1);
    pointAt(0, 0);
    h().frame();
    EXPECT_TRUE(isRed(pixelOver(4, 7)));
    const Vector3 centre = edited().cellCentre(4, 7);
    // A point 0.44 cell sizes left of the cell centre, where the guard's frame is drawn and the
    // red cross is not.
    const float frameInside = 0.44f * CellSize;
    EXPECT_TRUE(inkNear(Vector3{centre.x - frameInside, centre.y, centre.z}, isGuardOrange));
    EXPECT_FALSE(inkNear(Vector3{centre.x - frameInside, centre.y, centre.z}, isRed));
}

} // namespace

namespace {

// True when any finding has kind CheckFile.
bool hasFileFinding(const TowerCheck& check)
{
    for (const CheckFinding& finding : check.findings) {
        if (finding.kind == CheckFile)
            return true;
    }
    return false;
}

TEST_F(EditorTools, ARecoverySetWithANewLevelCountComesBackThroughTheListAndSaves)
{
    // A level added on top and painted, then left unsaved: the edits go to one set.
    editLevel(SmallTower - 1);
    h().press(SDLK_n, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);
    editLevel(SmallTower);
    choose(game().currentTile, TileIce, SDLK_INSERT);
    drag(2, 2, 2, 2, Left);
    // The grids of all four levels are kept, to compare once the recovery set is brought back.
    std::vector<LevelGrid> edits;
    for (int k = 0; k <= SmallTower; ++k)
        edits.push_back(level(k).grid());
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    ASSERT_EQ(game().state, StateGetReady);
    ASSERT_EQ(game().world->levelCount(), SmallTower);

    // Back in the editor, the opening notice points at the list.
    h().frame();
    h().press(SDLK_e, Ctrl);
    h().frame();
    ASSERT_EQ(game().state, StateEditor);
    // On reopening, the editor finds one recovery set in data/recovery that is newer than the
    // saved tower and says so in the notice.
    EXPECT_NE(game().editor->notice.text().find("RECOVERY: 1 kept edit in data/recovery is newer than the tower\n"
                                                "F3 lists them"),
              std::string::npos)
        << game().editor->notice.text();
    h().press(SDLK_F3);
    RecoveryList& list = *game().editor->findPart<RecoveryList>();
    ASSERT_TRUE(list.shown);
    ASSERT_EQ(list.sets.size(), 1u);
    // The set remembers the level count it was kept with, four, not the three the tower has now.
    EXPECT_EQ(list.sets[0].levelCount, SmallTower + 1);
    EXPECT_NE(RecoveryList::lineOf(list.sets[0]).find("4 levels, level 3"), std::string::npos)
        << RecoveryList::lineOf(list.sets[0]);
    // While the list is open its keys are its own: Return brings the set back.
    const bool hidden = game().hideInactiveLevels;
    h().press(SDLK_RETURN);
    EXPECT_FALSE(list.shown);
    EXPECT_EQ(game().hideInactiveLevels, hidden);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);
    for (int k = 0; k <= SmallTower; ++k)
        EXPECT_EQ(level(k).grid(), edits[static_cast<size_t>(k)]) << "level " << k;
    EXPECT_TRUE(game().world->hasUnsavedEdits());

    // One undo takes it back whole, leaving nothing to save; redo brings it again.
    h().press(SDLK_z, Ctrl);
    EXPECT_EQ(game().world->levelCount(), SmallTower);
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    h().press(SDLK_y, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower + 1);

    h().press(SDLK_s, Ctrl);
    EXPECT_FALSE(game().world->hasUnsavedEdits()) << game().editor->notice.text();
    EXPECT_EQ(dir.read("data/world.txt"), "4\n");
    EXPECT_EQ(gridOf(dir.read("data/level003.map")), edits[SmallTower]);
    // The folder check's messages on stderr are captured and thrown away; only its findings are
    // compared.
    testing::internal::CaptureStderr();
    const TowerCheck saved = checkTowerFolder("data");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(hasFileFinding(saved));
    // The saved folder must give no file finding and the same problem count as the in-memory
    // world.
    EXPECT_EQ(saved.problemCount(), checkWorld(*game().world).problemCount());

    // The list deletes a set on a second Delete.
    h().press(SDLK_F3);
    ASSERT_EQ(list.sets.size(), 1u);
    // Delete in the list first only asks; the second press removes the set from the list and from
    // disk.
    h().press(SDLK_DELETE);
    EXPECT_EQ(list.sets.size(), 1u);
    h().press(SDLK_DELETE);
    EXPECT_TRUE(list.sets.empty());
    EXPECT_TRUE(listRecoverySets("data/recovery").empty());
    // F3 toggles the list, so a second press hides it.
    h().press(SDLK_F3);
    EXPECT_FALSE(list.shown);
}

} // namespace

namespace {

TEST_F(EditorTools, AClickOnThePalettePicksItsRowAndPaintsNothingBehindIt)
{
    const int32_t width = game().windowWidth, height = game().windowHeight;
    struct Pick {
        bool items;
        int32_t code;
    };
    // Covers a tile row, an item row and a second tile row, so the pick has to switch layers in
    // both directions.
    for (const Pick pick : {Pick{false, TileMagnet}, Pick{true, ItemSavePoint}, Pick{false, TileIce}}) {
        SCOPED_TRACE(::testing::Message() << (pick.items ? "item " : "tile ") << pick.code);
        const PaletteRow row = paletteRow(width, height, pick.items, pick.code);
        // row.bottom is measured from the window's bottom and mouse y from its top, so the row's
        // centre is flipped with height - 1 - y.
        const int32_t x = row.left + row.size / 2, y = height - 1 - (row.bottom + row.size / 2);
        // The camera flies so that a cell of the edited level lies behind the picture.
        h().setMouse(x, y, 0);
        h().frame();
        const Vector3 behind = game().editor->cursor;
        // Moving the camera by minus the cursor's x and z moves the point under the mouse to x = z
        // = 0, which the assert below requires to be a cell of the edited level.
        game().editorCamera->position.x -= behind.x;
        game().editorCamera->position.z -= behind.z;
        h().frame();
        ASSERT_TRUE(edited().contains(game().editor->cursorCell.x, game().editor->cursorCell.z, LayerTiles));
        // A full click on the palette: press during one frame, release during the next.
        h().setMouse(x, y, Left);
        h().frame();
        h().setMouse(x, y, 0);
        h().frame();
        EXPECT_EQ(pick.items ? game().currentItem : game().currentTile, pick.code);
        EXPECT_EQ(game().editItems, pick.items);
        // Nothing is painted through the palette: there are no unsaved edits and no undo step.
        EXPECT_FALSE(game().world->hasUnsavedEdits());
        EXPECT_FALSE(game().editor->history.canUndo());
    }
}

} // namespace

namespace {

TEST_F(EditorTools, UndoingLevelsAddedAndRemovedLeavesNothingToSaveAndNothingMoved)
{
    editLevel(0);
    // Two Ctrl-Delete pairs remove two levels, and Ctrl-N adds one, leaving two levels over three
    // undo steps.
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_DELETE, Ctrl);
    h().press(SDLK_n, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower - 1);
    // Three undos take back the add and both removals, so the tower matches its files again.
    for (int undo = 0; undo < 3; ++undo)
        h().press(SDLK_z, Ctrl);
    ASSERT_EQ(game().world->levelCount(), SmallTower);
    EXPECT_FALSE(game().world->hasUnsavedEdits());
    h().press(SDLK_s, Ctrl);
    EXPECT_EQ(game().editor->notice.text(), "NOTHING TO SAVE: no level has unsaved edits");
    // Ctrl-S with nothing to save writes no files and creates no recovery folder.
    EXPECT_FALSE(dir.exists("data/recovery"));
    for (int k = 0; k < SmallTower; ++k)
        EXPECT_EQ(dir.read(World::levelFileName(k)), original[static_cast<size_t>(k)]);
    // Leaving needs no second Esc.
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StateGetReady);
}

} // namespace
