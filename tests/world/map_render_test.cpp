#include "app/game.h"
#include "assets/resource_cache.h"
#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "support/temp_data.h"
#include "tower_view.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;
using namespace tower_view;

namespace {

// Half the width of a tile quad in the standard content, and a little less and more.
constexpr double InsideTile = 45.0;
constexpr double OutsideTile = 55.0;

// A World of real meshes drawn with real OpenGL and looked at from above. The tower
// section is left empty so that it hides nothing of the levels.
class LevelDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        writeStandardContent(dir);
        dir.write("data/towersection.msh", "0\n");
        game = std::make_unique<Game>(PresetWindowedBasic);
        theGame = game.get();
    }
    void TearDown() override
    {
        game.reset();
        theGame = nullptr;
    }

    // Builds the World with the game in `stateAtLoad` (the editor keeps enemy markers in the grid).
    World& build(const std::vector<std::string>& levels, int32_t stateAtLoad = StateEditor)
    {
        writeTower(dir, levels);
        game->state = stateAtLoad;
        game->world = std::make_unique<World>(WorldFile, WorldForPlay, game->resources.get());
        game->play.refreshLevels(0);
        return *game->world;
    }

    void drawFromAbove()
    {
        lookFromAbove();
        RenderContext ctx = game->renderContext(nullptr);
        game->world->render(&ctx);
        glFinish();
    }

    // The pixel over a point at (dx, dz) from the centre of cell (x, z) of a level.
    static WindowPixel over(const Map& m, int x, int z, double dx = 0.0, double dz = 0.0)
    {
        return pixelOver((x - m.width * 0.5) * m.cellWidth + dx, 0.0, (z - m.depth * 0.5) * m.cellDepth + dz);
    }

    TempDataDir dir;
    std::unique_ptr<Game> game;
};

TEST_F(LevelDrawing, EachCellShowsItsMeshCentredOnItsCellOnItsLevelsFloor)
{
    // Three 3 x 3 levels with their content on different cells, so the top view sees all of it.
    World& world = build({
        levelText(3, 3, {TileBase, 0, 0, 0, 0, 0, 0, 0, TileIce}, {0, 0, 0, 0, 0, 0, 0, 0, ItemJump}),
        levelText(3, 3, {0, 0, TileMagnet}, {}),
        levelText(3, 3, {0, 0, 0, 0, TileBase, 0, TileSave}, {0, 0, 0, 0, ItemSavePoint}),
    });
    game->state = StatePlaying;
    drawFromAbove();
    const Map& grid = *world.level(0);

    struct Tile {
        int level, x, z;
        Colour colour;
    };
    const Tile tiles[] = {
        {0, 0, 0, BaseGrey}, {0, 2, 2, IceBlue}, {1, 2, 0, MagnetRed}, {2, 0, 2, SaveTileGreen}, {2, 1, 1, BaseGrey},
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE(testing::Message() << "level " << t.level << " cell (" << t.x << ", " << t.z << ")");
        const double floor = FloorHeight * t.level;
        // The quad reaches just short of every side of its cell and not past it: centred on the cell.
        const double sides[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& side : sides) {
            const WindowPixel inside = over(grid, t.x, t.z, side[0] * InsideTile, side[1] * InsideTile);
            EXPECT_EQ(colourAt(inside), t.colour);
            EXPECT_NEAR(heightAt(inside), floor, 1.0);
            EXPECT_EQ(colourAt(over(grid, t.x, t.z, side[0] * OutsideTile, side[1] * OutsideTile)), Black);
        }
    }

    // Items stand on the same cell centres, on their level's floor.
    struct Item {
        int level, x, z;
        Colour colour;
        double top; // height of the item's mesh
    };
    const Item items[] = {{0, 2, 2, JumpOrange, 20.0}, {2, 1, 1, BeaconGreen, 150.0}};
    for (const Item& it : items) {
        SCOPED_TRACE(testing::Message() << "item on level " << it.level);
        const WindowPixel centre = over(grid, it.x, it.z);
        EXPECT_EQ(colourAt(centre), it.colour);
        EXPECT_NEAR(heightAt(centre), FloorHeight * it.level + it.top, 1.0);
    }

    for (const auto& empty : {std::make_pair(1, 0), std::make_pair(0, 1), std::make_pair(2, 1), std::make_pair(1, 2)})
        EXPECT_EQ(colourAt(over(grid, empty.first, empty.second)), Black);
}

TEST_F(LevelDrawing, OnlyCodesWithAMeshAreDrawn)
{
    // Row 0 holds tile codes -1 to 9; row 1 item codes -1 to 4 over no tiles.
    std::vector<int> tiles, items(11, 0);
    for (int code = -1; code <= 9; ++code)
        tiles.push_back(code);
    for (int code = -1; code <= 4; ++code)
        items.push_back(code);
    World& world = build({levelText(11, 2, tiles, items)});
    game->state = StatePlaying;
    drawFromAbove();
    const Map& level = *world.level(0);

    const Colour tileColours[] = {Black,          Black,          BaseGrey,  IceBlue,       ConveyorYellow, ConveyorYellow,
                                  ConveyorYellow, ConveyorYellow, MagnetRed, SaveTileGreen, Black};
    for (int x = 0; x < 11; ++x) {
        SCOPED_TRACE(testing::Message() << "tile code " << x - 1);
        EXPECT_EQ(colourAt(over(level, x, 0)), tileColours[x]);
    }
    const Colour itemColours[] = {Black, Black, JumpOrange, EnemyRed, BeaconGreen, Black};
    for (int x = 0; x < 6; ++x) {
        SCOPED_TRACE(testing::Message() << "item code " << x - 1);
        EXPECT_EQ(colourAt(over(level, x, 1)), itemColours[x]);
    }
}

TEST_F(LevelDrawing, EditorCanShowTheEditedLevelAlone)
{
    // Level 0: a tile and, loaded outside the editor, a live enemy; level 1: one ice tile.
    World& world = build({levelText(3, 3, {TileBase, 0, 0, 0, 0, 0, 0, 0, TileBase}, {0, 0, 0, 0, 0, 0, 0, 0, ItemEnemy}),
                          levelText(3, 3, {0, 0, TileIce}, {})},
                         StateGetReady);
    ASSERT_EQ(world.children.size(), 1u);
    const Map& grid = *world.level(0);

    struct Case {
        const char* name;
        int32_t state;
        bool hide;
        int32_t edited;
        bool level0, level1, enemy;
    };
    const Case cases[] = {
        {"editor, hidden, editing level 1", StateEditor, true, 1, false, true, false},
        {"editor, hidden, editing level 0", StateEditor, true, 0, true, false, false},
        {"editor, all levels shown", StateEditor, false, 1, true, true, true},
        {"playing: the flag means nothing", StatePlaying, true, 1, true, true, true},
        {"paused: the flag means nothing", StatePaused, true, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state = c.state;
        game->hideInactiveLevels = c.hide;
        game->editedLevel = c.edited;
        drawFromAbove();
        const WindowPixel level0Tile = over(grid, 0, 0);
        const WindowPixel level1Tile = over(grid, 2, 0);
        EXPECT_EQ(colourAt(level0Tile), c.level0 ? BaseGrey : Black);
        EXPECT_EQ(colourAt(level1Tile), c.level1 ? IceBlue : Black);
        if (c.level1) {
            EXPECT_NEAR(heightAt(level1Tile), FloorHeight, 1.0);
        }
        // The enemy stands on its cell; its tile shows around it.
        EXPECT_EQ(colourAt(over(grid, 2, 2)), c.enemy ? EnemyRed : (c.level0 ? BaseGrey : Black));
    }
}

TEST_F(LevelDrawing, EditorCursorPreviewsWhatAClickWouldPaint)
{
    // A base tile with a jump booster on cell (0, 0); cell (2, 2) empty.
    World& world = build({levelText(3, 3, {TileBase}, {ItemJump})});
    Map& level = *world.level(0);
    game->hideInactiveLevels = true;
    game->editedLevel = 0;

    // Around the booster the tile shows; the booster covers the cell's centre.
    const WindowPixel tileRing = over(level, 0, 0, 40.0, 0.0);
    const WindowPixel cellCentre = over(level, 0, 0);
    const WindowPixel emptyCell = over(level, 2, 2);

    struct Case {
        const char* name;
        int32_t state;
        int32_t cursorX, cursorZ, layer, code;
        Colour ring, centre, empty;
    };
    const Case cases[] = {
        {"cursor not yet placed", StateEditor, -1, -1, -1, 0, BaseGrey, JumpOrange, Black},
        {"painting no tile hides the tile, not the item", StateEditor, 0, 0, LayerTiles, TileNone, Black, JumpOrange,
         Black},
        {"painting ice shows ice", StateEditor, 0, 0, LayerTiles, TileIce, IceBlue, JumpOrange, Black},
        {"painting no item hides the item, not the tile", StateEditor, 0, 0, LayerItems, ItemNone, BaseGrey, BaseGrey,
         Black},
        {"a save point previewed on an empty cell", StateEditor, 2, 2, LayerItems, ItemSavePoint, BaseGrey, JumpOrange,
         BeaconGreen},
        {"a code without a mesh previews nothing", StateEditor, 2, 2, LayerTiles, 9, BaseGrey, JumpOrange, Black},
        {"outside the editor the cursor is ignored", StatePlaying, 0, 0, LayerTiles, TileNone, BaseGrey, JumpOrange,
         Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state = c.state;
        game->editor->cursorCell = CellCursor{c.cursorX, c.cursorZ, c.layer, c.code};
        drawFromAbove();
        EXPECT_EQ(colourAt(tileRing), c.ring);
        EXPECT_EQ(colourAt(cellCentre), c.centre);
        EXPECT_EQ(colourAt(emptyCell), c.empty);
    }
    // The preview only draws: the grid keeps what it had.
    EXPECT_EQ(level.getCell(0, 0, LayerTiles), TileBase);
    EXPECT_EQ(level.getCell(2, 2, LayerItems), ItemNone);
}

TEST_F(LevelDrawing, OnlyTheEditedLevelPreviewsTheCursor)
{
    // Level 0: a base tile on (0, 0), nothing on (1, 1). Level 1 is wider and empty, so that
    // in the top view its cells (0, 0) and (1, 1) lie beside those of level 0.
    World& world = build({levelText(3, 3, {TileBase}, {}), levelText(5, 5, {}, {})});
    const Map& lower = *world.level(0);
    const Map& upper = *world.level(1);
    game->hideInactiveLevels = false;
    for (const int32_t edited : {0, 1}) {
        game->editedLevel = edited;
        for (const int32_t cell : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "editing level " << edited << ", cursor on cell " << cell);
            game->editor->cursorCell = CellCursor{cell, cell, LayerTiles, TileIce};
            drawFromAbove();
            const WindowPixel previewed = over(edited == 0 ? lower : upper, cell, cell);
            EXPECT_EQ(colourAt(previewed), IceBlue);
            EXPECT_NEAR(heightAt(previewed), FloorHeight * edited, 1.0);
            // The level not edited draws its own cell there.
            if (edited == 1) {
                EXPECT_EQ(colourAt(over(lower, cell, cell)), cell == 0 ? BaseGrey : Black);
            }
        }
    }
}

TEST_F(LevelDrawing, LevelWithoutCellsDrawsNothing)
{
    const char* const levels[] = {"0 3 2\n\n\n", "3 0 2\n\n\n", "0 0 0\n", "2147483647 0 2\n"};
    for (const char* text : levels) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        build({text});
        // Even a cursor on a cell that would exist draws nothing.
        game->editor->cursorCell = CellCursor{0, 0, LayerTiles, TileBase};
        drawFromAbove();
        EXPECT_FALSE(anyPixelInRect(0, 0, TestWindowWidth, TestWindowHeight,
                                    [](const Pixel& p) { return p.r + p.g + p.b > 0; }));
    }
}

TEST_F(LevelDrawing, OneLayerLevelDrawsItsTilesOnly)
{
    World& world = build({"2 1 1\n1 2 \n\n"});
    Map& level = *world.level(0);
    game->editor->cursorCell = CellCursor{0, 0, LayerItems, ItemSavePoint};
    drawFromAbove();
    EXPECT_EQ(colourAt(over(level, 0, 0)), BaseGrey);
    EXPECT_EQ(colourAt(over(level, 1, 0)), IceBlue);
}

} // namespace
