/*
 * Tests how Map reads, edits and saves a level's text file: a header of width, depth and layer
 * count followed by that many cells, stored layer by layer, then row by row, then column by
 * column. The LevelFile fixture makes a Game in editor state and points theGame at it before any
 * Map is built, and clears that pointer after the Game is destroyed. load and loadCapturing write
 * the text into a temporary data folder and then build a Map from the path. canonical writes the
 * expected saved text by hand, so round trips are checked against it and not against Map's own
 * output. FileSizeLimit lowers the process's file size limit so that a save fails part-way through
 * writing.
 */
#include "app/game.h"
#include "support/temp_data.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* LevelPath = "data/level000.map";

// The two-cell level of the file format: tiles 1 and 7, an enemy marker on the second cell.
constexpr const char* ExampleLevel = "2 1 2\n1 7 \n\n0 2 \n\n";
// The example's cells in storage order: layer 0 holds 1 and 7, layer 1 holds 0 and 2, so the enemy
// marker checked below sits at index 3.
const std::vector<int32_t> ExampleCells{1, 7, 0, 2};

// The canonical text of a grid, written out by hand: rows end with a space, layers with an empty line.
std::string canonical(int w, int d, int l, const std::vector<int32_t>& cells)
{
    // Expects at least w * d * l entries in cells; nothing checks the size. Example: canonical(2,
    // 1, 2, {1, 7, 0, 2}) gives "2 1 2\n1 7 \n\n0 2 \n\n", which is ExampleLevel.
    std::ostringstream out;
    out << w << ' ' << d << ' ' << l << '\n';
    size_t i = 0;
    for (int layer = 0; layer < l; ++layer) {
        for (int z = 0; z < d; ++z) {
            for (int x = 0; x < w; ++x)
                out << cells[i++] << ' ';
            // Written even when w is 0, so a grid with rows but no columns still gives one empty
            // line per row.
            out << '\n';
        }
        // Written even when d is 0. For example, canonical(4, 0, 2, {}) is "4 0 2\n\n\n".
        out << '\n';
    }
    return out.str();
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so the result can be compared with an expected vector whatever order the directory
    // listing uses.
    std::sort(names.begin(), names.end());
    return names;
}

// One line on standard error that names the file and says what was wrong.
void expectOneLineNaming(const std::string& err, const std::string& file, const std::string& what)
{
    // Exactly one newline, so the loader must give its complaint as a single line and nothing
    // more.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find(what), std::string::npos) << err;
}

// Levels loaded alone (no World) with the game in the editor, so enemy markers stay in
// the grid exactly as the file has them.
class LevelFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(PresetWindowedBasic);
        // Set before any Map is constructed, since the loader's handling of enemy markers depends
        // on the game state at load time.
        game->state = StateEditor;
        theGame = game.get();
    }
    void TearDown() override
    {
        game.reset();
        theGame = nullptr;
    }

    std::unique_ptr<Map> load(const std::string& text, const std::string& path = LevelPath)
    {
        dir.write(path, text);
        // The third argument is null, so these Maps are built without any resource cache. Nothing
        // captures standard error here, so any complaint appears in the test log.
        return std::make_unique<Map>(path, 0, nullptr);
    }
    // Loads and hands back what the loader wrote on standard error.
    std::unique_ptr<Map> loadCapturing(const std::string& text, std::string& err)
    {
        dir.write(LevelPath, text);
        // Capturing starts after the file is written, so err holds only what the Map constructor
        // printed.
        testing::internal::CaptureStderr();
        auto map = std::make_unique<Map>(LevelPath, 0, nullptr);
        err = testing::internal::GetCapturedStderr();
        return map;
    }

    TempDataDir dir;
    std::unique_ptr<Game> game;
};

TEST_F(LevelFile, ExampleLevelLoadsAndSavesByteForByte)
{
    std::string err;
    auto map = loadCapturing(ExampleLevel, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(map->width, 2);
    EXPECT_EQ(map->depth, 1);
    EXPECT_EQ(map->layerCount, 2);
    EXPECT_EQ(map->cells, ExampleCells);
    EXPECT_EQ(map->getCell(1, 0, LayerItems), ItemEnemy);
    // serialize must give back the exact input text, spaces and empty lines included.
    EXPECT_EQ(map->serialize(), ExampleLevel);

    ASSERT_TRUE(map->save());
    // save writes the same bytes to the file that serialize returned.
    EXPECT_EQ(dir.read(LevelPath), ExampleLevel);
}

TEST_F(LevelFile, AnyGridSurvivesSaveAndLoadUnchanged)
{
    struct Case {
        const char* name;
        int w, d, l;
        std::vector<int32_t> cells;
    };
    // Includes INT_MIN and INT_MAX and codes with no meaning, which must survive unchanged, and
    // grids with no rows or no layers, whose text is only the header and empty lines.
    const Case cases[] = {
        {"example", 2, 1, 2, ExampleCells},
        {"negative and unknown codes in three layers", 3, 2, 3,
         {-1, 0, 9, 100, -8, 8, INT_MIN, INT_MAX, 4, 17, -3, 2, 5, 6, 7, -100, 1000, 12}},
        {"one layer", 2, 2, 1, {1, 2, 3, 4}},
        {"no rows", 4, 0, 2, {}},
        {"no layers", 3, 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = canonical(c.w, c.d, c.l, c.cells);
        auto map = load(text);
        ASSERT_EQ(map->width, c.w);
        ASSERT_EQ(map->depth, c.d);
        ASSERT_EQ(map->layerCount, c.l);
        EXPECT_EQ(map->cells, c.cells);

        ASSERT_TRUE(map->save());
        EXPECT_EQ(dir.read(LevelPath), text);
        // reload reads the file just written, so this checks save followed by load as well as load
        // followed by save.
        map->reload();
        EXPECT_EQ(map->layerCount, c.l);
        EXPECT_EQ(map->cells, c.cells);
    }
}

TEST_F(LevelFile, NumbersMaySitInAnyWhitespaceLayout)
{
    // The reader accepts any whitespace between numbers (\t, \r, \v, \f, newlines), a leading '+',
    // and text with no final newline. serialize always returns the canonical form.
    const char* const layouts[] = {
        "2 1 2 1 7 0 2",
        "2\t1\t2\t1\t7\t0\t2\t",
        "2 1 2\r\n1 7 \r\n\r\n0 2 \r\n\r\n",
        "\n\n  2\n1\n\n2\r1\t\t7\v0\f+2\n",
        "2 1 2\n1 7 \n\n0 2",                // no end of line after the last cell
    };
    for (const char* text : layouts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        std::string err;
        auto map = loadCapturing(text, err);
        EXPECT_EQ(err, "");
        EXPECT_EQ(map->width, 2);
        EXPECT_EQ(map->depth, 1);
        EXPECT_EQ(map->layerCount, 2);
        EXPECT_EQ(map->cells, ExampleCells);
        EXPECT_EQ(map->serialize(), ExampleLevel);
    }
}

TEST_F(LevelFile, DamagedFileKeepsTheCellsReadAndZeroesTheRest)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<int32_t> cells;
        const char* complaint;
    };
    // In every case the header promises 8 cells. Reading stops at the first bad or missing number,
    // the cells read before it are kept, and the rest stay 0. For example, the 'x' stops reading
    // after 1 and 2. A lone '-' at the end counts as the file ending, not as a word.
    const Case cases[] = {
        {"cut off in the item layer", "2 2 2\n11 12 \n13 14 \n\n15 ", {11, 12, 13, 14, 15, 0, 0, 0}, "file ends"},
        {"cut off after a sign", "2 2 2\n11 12 \n13 14 \n\n15 -", {11, 12, 13, 14, 15, 0, 0, 0}, "file ends"},
        {"a word among the cells", "2 2 2\n1 2 \nx 4 \n\n5 6 \n7 8 \n\n", {1, 2, 0, 0, 0, 0, 0, 0}, "not a number"},
        {"a number beyond int32", "2 2 2\n1 2 \n99999999999 4 \n\n5 6 \n7 8 \n\n", {1, 2, 0, 0, 0, 0, 0, 0},
         "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        auto map = loadCapturing(c.text, err);
        EXPECT_EQ(map->width, 2);
        EXPECT_EQ(map->depth, 2);
        EXPECT_EQ(map->layerCount, 2);
        EXPECT_EQ(map->cells, c.cells);
        expectOneLineNaming(err, LevelPath, c.complaint);
    }
}

TEST_F(LevelFile, ImpossibleSizesGiveAnEmptyLevelWithoutAllocating)
{
    struct Case {
        const char* name;
        const char* text;
        const char* complaint;
    };
    // "-2 -2 2" has a positive product of 8 and still fails, so each size is checked on its own.
    // 100000 x 100000 x 2 is 2e10 cells against three numbers. The last four cases have no cells,
    // but need so many row or layer lines, or exceed the size or layer limits, that they are
    // refused anyway.
    const Case cases[] = {
        {"negative width", "-1 2 2\n1 1 1 1\n", "negative"},
        {"negative depth", "2 -1 2\n1 1 1 1\n", "negative"},
        {"negative layer count", "2 2 -1\n1 1 1 1\n", "negative"},
        {"two negatives make a positive count", "-2 -2 2\n1 1 1 1 1 1 1 1\n", "negative"},
        {"ten billion cells in a tiny file", "100000 100000 2\n1 2 3\n", "more cells than the file holds"},
        {"every size at the int limit", "2147483647 2147483647 2147483647\n0\n", "more cells than the file holds"},
        {"a header and no cells", "3 3 1", "more cells than the file holds"},
        // Without cells a grid still has rows and layers to write, one line each.
        {"two hundred million empty rows", "0 200000000 2", "beyond the largest level"},
        {"a row wider than the widest level", "1025 0 2\n\n\n", "beyond the largest level"},
        {"more layers than a level may have", "0 0 17\n", "beyond the largest level"},
        {"a deep grid without layers", "3 1025 0\n", "beyond the largest level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        auto map = loadCapturing(c.text, err);
        EXPECT_EQ(map->width, 0);
        EXPECT_EQ(map->depth, 0);
        EXPECT_EQ(map->layerCount, 0);
        // Capacity 0 shows the grid was never allocated for the size the header claimed.
        EXPECT_EQ(map->cells.capacity(), 0u);
        // On an empty grid getCell returns 0 and does not index into cells.
        EXPECT_EQ(map->getCell(0, 0, 0), 0);
        expectOneLineNaming(err, LevelPath, c.complaint);
    }
}

TEST_F(LevelFile, GridsWithoutCellsUpToTheLargestLevelKeepTheirSizes)
{
    // The largest side with the largest layer count and no cells, and a 0 x 0 x 0 grid, load
    // without complaint.
    const int32_t sizes[][3] = {{MaxLevelSide, 0, MaxLevelLayers}, {0, MaxLevelSide, MaxLevelLayers}, {0, 0, 0}};
    for (const auto& size : sizes) {
        const std::string text = canonical(size[0], size[1], size[2], {});
        SCOPED_TRACE(text.substr(0, text.find('\n')));
        std::string err;
        auto map = loadCapturing(text, err);
        EXPECT_EQ(err, "");
        EXPECT_EQ(map->loadProblem, LoadProblemNone);
        EXPECT_EQ(map->width, size[0]);
        EXPECT_EQ(map->depth, size[1]);
        EXPECT_EQ(map->layerCount, size[2]);
        EXPECT_EQ(map->serialize(), text);
    }
}

TEST_F(LevelFile, EveryKindOfDamageIsNamedSoThatASaveCanSpareTheFile)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        int32_t problem;
    };
    // "more cells than the file holds" and "cut short" are told apart. Here 20 x 20 x 2 is 800
    // cells against four numbers, which counts as an impossible size, while three of four cells
    // counts as cut short. A letter O in place of 0 and a number past int32 both count as not a
    // number. Shrinking the header to 1 x 1 x 2 leaves two surplus numbers.
    const Case cases[] = {
        {"sound", ExampleLevel, LoadProblemNone},
        {"missing", nullptr, LoadProblemMissing},
        {"no header", "two 1 2", LoadProblemNoHeader},
        {"negative size", "2 -1 2 1 7 0 2", LoadProblemImpossibleSize},
        {"more cells than the file holds", "20 20 2 1 7 0 2", LoadProblemImpossibleSize},
        {"beyond the largest level", "0 5000 2", LoadProblemImpossibleSize},
        {"cut short", "2 1 2\n1 7 \n\n0 ", LoadProblemCutShort},
        {"a typo", "2 1 2 1 7 O 2", LoadProblemNotANumber},
        {"out of range", "2 1 2 1 7 0 99999999999 ", LoadProblemNotANumber},
        {"a row appended", "2 1 2\n1 7 \n\n0 2 \n\n5 6 \n", LoadProblemExtraNumbers},
        {"a header shrunk by hand", "1 1 2\n1 7 \n\n0 2 \n\n", LoadProblemExtraNumbers},
        {"words after the last cell", "2 1 2 1 7 0 2 left over", LoadProblemExtraNumbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the missing case really has no file and no earlier case's file is left
        // behind.
        fs::remove(LevelPath);
        if (c.text != nullptr)
            dir.write(LevelPath, c.text);
        testing::internal::CaptureStderr();
        Map map(LevelPath, 0, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.loadProblem, c.problem);
        // The reason kept for the save's report is the one the load gave.
        EXPECT_EQ(map.loadProblemText.empty(), c.problem == LoadProblemNone);
        // When the load is sound the text is empty, and find("") returns 0, so this check passes
        // without looking at err.
        EXPECT_NE(err.find(map.loadProblemText), std::string::npos) << err;
        // Read again once sound, the problem is gone.
        dir.write(LevelPath, ExampleLevel);
        testing::internal::CaptureStderr();
        // reload must reset loadProblem and loadProblemText when the file is sound again, not keep
        // the earlier problem.
        map.reload();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(map.loadProblem, LoadProblemNone);
        EXPECT_EQ(map.loadProblemText, "");
    }
}

TEST_F(LevelFile, NumbersAfterTheLastCellAreCountedAndOnlyTheHeadersCellsRead)
{
    std::string err;
    // The header promises 2 x 1 x 2 = 4 cells. The numbers 5, 6 and 4 follow them, so 3 are
    // counted as extra and never stored.
    auto map = loadCapturing("2 1 2\n1 7 \n\n0 2 \n\n5 6 \n4\n", err);
    EXPECT_EQ(map->loadProblem, LoadProblemExtraNumbers);
    EXPECT_EQ(map->cells, ExampleCells);
    expectOneLineNaming(err, LevelPath, "3 numbers after the last of 4 cells: the size 2 x 1 x 2 does not match the grid");
}

TEST_F(LevelFile, OnlyARealChangeOfACellCountsAsAnUnsavedEdit)
{
    auto map = load(ExampleLevel);
    EXPECT_FALSE(map->unsavedEdits);
    // editCell returns true only when it changes a cell inside the grid. The same code, a column
    // past the width and a layer past the count all return false.
    EXPECT_FALSE(map->editCell(0, 0, LayerTiles, TileBase)); // the code it has
    EXPECT_FALSE(map->editCell(2, 0, LayerTiles, TileIce));  // off the grid
    EXPECT_FALSE(map->editCell(0, 0, 2, TileIce));           // no such layer
    EXPECT_FALSE(map->unsavedEdits);
    EXPECT_EQ(map->cells, ExampleCells);

    EXPECT_TRUE(map->editCell(1, 0, LayerItems, ItemJump));
    EXPECT_TRUE(map->unsavedEdits);
    EXPECT_EQ(map->getCell(1, 0, LayerItems), ItemJump);
    ASSERT_TRUE(map->save());
    EXPECT_FALSE(map->unsavedEdits);
    // The edit is made but not saved. reload then drops it and clears unsavedEdits, and the item
    // goes back to the saved ItemJump.
    map->editCell(1, 0, LayerItems, ItemEnemy);
    map->reload();
    EXPECT_FALSE(map->unsavedEdits);
    EXPECT_EQ(map->getCell(1, 0, LayerItems), ItemJump);

    // Painted back to what the file holds, the level has nothing left to save.
    EXPECT_TRUE(map->editCell(0, 0, LayerTiles, TileIce));
    EXPECT_TRUE(map->editCell(1, 0, LayerItems, ItemNone));
    EXPECT_TRUE(map->editCell(0, 0, LayerTiles, TileBase));
    EXPECT_TRUE(map->unsavedEdits);
    EXPECT_TRUE(map->editCell(1, 0, LayerItems, ItemJump));
    EXPECT_FALSE(map->unsavedEdits);
}

TEST_F(LevelFile, MissingOrHeaderlessFileGivesAnEmptyLevel)
{
    struct Case {
        const char* name;
        const char* text; // null: no file at all
        const char* complaint;
    };
    // Reading the header needs three numbers: "2 1" and words fail the same way an empty file
    // does.
    const Case cases[] = {
        {"missing", nullptr, "cannot open"},
        {"empty", "", "no width, depth and layer count"},
        {"words", "two one two\n1 7 0 2\n", "no width, depth and layer count"},
        {"header cut short", "2 1", "no width, depth and layer count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(LevelPath);
        if (c.text != nullptr)
            dir.write(LevelPath, c.text);
        testing::internal::CaptureStderr();
        Map map(LevelPath, 0, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.depth, 0);
        EXPECT_EQ(map.layerCount, 0);
        EXPECT_TRUE(map.cells.empty());
        expectOneLineNaming(err, LevelPath, c.complaint);
    }
}

TEST_F(LevelFile, ReloadRestoresTheGridAsStoredInTheFile)
{
    auto map = load(canonical(2, 1, 2, {1, 1, ItemSavePoint, ItemEnemy}));
    // setCell changes only memory. reload brings back the save point and the tile from the file.
    map->setCell(0, 0, LayerItems, ItemNone); // a consumed save point
    map->setCell(1, 0, LayerTiles, TileIce);  // an unsaved edit
    map->reload();
    EXPECT_EQ(map->cells, (std::vector<int32_t>{1, 1, ItemSavePoint, ItemEnemy}));

    // The file is read again, not remembered: once it is gone the level is empty.
    fs::remove(LevelPath);
    testing::internal::CaptureStderr();
    map->reload();
    expectOneLineNaming(testing::internal::GetCapturedStderr(), LevelPath, "cannot open");
    EXPECT_EQ(map->width, 0);
    EXPECT_TRUE(map->cells.empty());
}

// A 5 x 4 grid whose cell (x, z, l) holds 100 l + 10 z + x.
std::string numberedLevel()
{
    // For example, cell (3, 2, 1) holds 123, so any value read back shows which cell it came from.
    std::vector<int32_t> cells;
    for (int l = 0; l < 2; ++l)
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 5; ++x)
                cells.push_back(100 * l + 10 * z + x);
    return canonical(5, 4, 2, cells);
}

TEST_F(LevelFile, GetCellClampsEachCoordinateIntoTheGrid)
{
    auto map = load(numberedLevel());
    struct Case {
        int32_t x, z, layer;
        int32_t expected;
    };
    // Each coordinate is clamped on its own. For example, (INT_MIN, INT_MAX, INT_MAX) becomes (0,
    // 3, 1), which holds 130, and (15, 14, 0) becomes (4, 3, 0), which holds 34. The extreme
    // values show the clamping does not overflow.
    const Case cases[] = {
        {2, 1, 1, 112},                // inside
        {-5, 3, 0, 30},                // left of the grid: column 0
        {1, 2, 7, 121},                // a layer above the last: the item layer
        {5 + 10, 4 + 10, 0, 34},       // beyond the far corner: the corner cell
        {3, -1, -2, 3},                // below row 0 and layer 0
        {INT_MIN, INT_MAX, INT_MAX, 130},
        {INT_MAX, INT_MIN, INT_MIN, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ", " << c.layer << ")");
        EXPECT_EQ(map->getCell(c.x, c.z, c.layer), c.expected);
    }
}

TEST_F(LevelFile, SetCellOutsideTheGridChangesNothing)
{
    auto map = load(numberedLevel());
    const std::vector<int32_t> before = map->cells;
    struct Case {
        int32_t x, z, layer;
    };
    const Case outside[] = {
        {5, 0, 0}, {0, -1, 0}, {0, 0, 2}, {-1, 0, 0}, {0, 4, 0}, {0, 0, -1}, {INT_MIN, 0, 0}, {0, INT_MAX, 1},
    };
    for (const Case& c : outside) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ", " << c.layer << ")");
        // Writes outside the grid, including coordinates one past each edge and at INT_MIN or
        // INT_MAX, leave every cell unchanged.
        map->setCell(c.x, c.z, c.layer, 999);
        EXPECT_EQ(map->cells, before);
    }

    // Inside, exactly the addressed cell changes: layer-major, then row, then column.
    map->setCell(4, 3, 1, -7);
    std::vector<int32_t> expected = before;
    // The index is (layer * depth + z) * width + x = (1 * 4 + 3) * 5 + 4 = 39, the last of the 40
    // cells.
    expected[(1 * 4 + 3) * 5 + 4] = -7;
    EXPECT_EQ(map->cells, expected);
    map->setCell(0, 0, 0, 8);
    expected[0] = 8;
    EXPECT_EQ(map->cells, expected);
}

TEST_F(LevelFile, EditorCursorStartsOnNoCell)
{
    auto map = load(numberedLevel());
    const CellCursor cursor;
    // A default CellCursor must fall outside any grid, so the editor selects no cell and no layer
    // until the cursor is placed.
    const bool cellSelected = cursor.x >= 0 && cursor.x < map->width && cursor.z >= 0 && cursor.z < map->depth;
    const bool layerSelected = cursor.layer >= 0 && cursor.layer < map->layerCount;
    EXPECT_FALSE(cellSelected);
    EXPECT_FALSE(layerSelected);
}

// Saving: the old file is replaced only by a complete new one.
using LevelSave = LevelFile;

TEST_F(LevelSave, WritesTheCanonicalLayoutAndLeavesNoTemporaryFile)
{
    auto map = load("3 1 2 1 2 3 0 0 -4");
    map->setCell(1, 0, LayerItems, ItemJump);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(map->save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The input had no line breaks. The file is written in the canonical layout, and the item set
    // to ItemJump shows as 1 between 0 and -4.
    EXPECT_EQ(dir.read(LevelPath), "3 1 2\n1 2 3 \n\n0 1 -4 \n\n");
    // Only the level file is left in the folder, so save left no other file behind.
    EXPECT_EQ(filesIn("data"), std::vector<std::string>{"level000.map"});
}

TEST_F(LevelSave, ReplacesTheFileInsteadOfRewritingItInPlace)
{
    auto map = load(ExampleLevel);
    // A second name for the old file's contents: an in-place rewrite would change it too.
    fs::create_hard_link(LevelPath, "data/old.map");
    map->setCell(0, 0, LayerTiles, TileSave);
    ASSERT_TRUE(map->save());
    EXPECT_EQ(dir.read("data/old.map"), ExampleLevel);
    EXPECT_EQ(dir.read(LevelPath), "2 1 2\n8 7 \n\n0 2 \n\n");
}

TEST_F(LevelSave, KeepsTheFilePermissions)
{
    auto map = load(ExampleLevel);
    // Each mode is set on the existing file, and the file that replaces it must carry the same
    // mode.
    for (const mode_t mode : {0640u, 0604u, 0600u}) {
        ASSERT_EQ(::chmod(LevelPath, mode), 0);
        ASSERT_TRUE(map->save());
        struct stat info {};
        ASSERT_EQ(::stat(LevelPath, &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }

    // A level saved for the first time gets the usual mode for a new file.
    const mode_t mask = ::umask(022);
    map->fileName = "data/level001.map";
    ASSERT_TRUE(map->save());
    struct stat info {};
    ASSERT_EQ(::stat("data/level001.map", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ::umask(mask);
}

// Lowers the largest file this process may write (root included) for its lifetime.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Ignoring SIGXFSZ means that writing past the limit makes the write fail with "File too
        // large" instead of ending the process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        // ok is false if the limit could not be lowered, and the test that uses it then stops.
        ok = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool ok = false;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(LevelSave, FailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    // Ways to fail that hold for root as well as for anyone else.
    enum Failure { WriteTooLarge, FolderMissing, PathIsAFolder };
    struct Case {
        const char* name;
        Failure failure;
        const char* target;
        const char* complaint;
        const char* reason; // the system's words for the error
    };
    // Only the first case saves to LevelPath. The other two point fileName elsewhere, and
    // LevelPath must still hold the old text afterwards.
    const Case cases[] = {
        {"the disk refuses the data part-way", WriteTooLarge, LevelPath, "writing failed", "File too large"},
        {"the level's folder does not exist", FolderMissing, "data/gone/level000.map", "cannot create",
         "No such file or directory"},
        {"a folder stands at the level's path", PathIsAFolder, "data/blocked.map", "cannot be opened for writing",
         "Is a directory"},
    };
    // Large enough that the limit below cuts the new file short.
    std::vector<int32_t> cells(20 * 20 * 2, TileBase);
    const std::string oldText = canonical(20, 20, 2, cells);
    constexpr rlim_t SmallFileLimit = 256;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, so "before" lists only this case's files, and the
        // folder made at blocked.map is removed.
        fs::remove_all("data");
        fs::create_directory("data");
        auto map = load(oldText);
        // One changed cell, so the text to be saved differs from the old file.
        map->setCell(3, 3, LayerTiles, TileMagnet);
        map->fileName = c.target;
        if (c.failure == PathIsAFolder)
            dir.write("data/blocked.map/inside.txt", "kept");
        const std::vector<std::string> before = filesIn("data");

        testing::internal::CaptureStderr();
        bool saved = true;
        if (c.failure == WriteTooLarge) {
            // The limit holds only for the save, so files written before it and reads after it are
            // not limited.
            FileSizeLimit limit(SmallFileLimit);
            ASSERT_TRUE(limit.ok);
            saved = map->save();
        } else {
            saved = map->save();
        }
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(saved);
        expectOneLineNaming(err, c.target, c.complaint);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // A failed save leaves no temporary or partial file and does not change the folder's
        // contents.
        EXPECT_EQ(filesIn("data"), before);
        EXPECT_EQ(dir.read(LevelPath), oldText);
        if (c.failure == PathIsAFolder) {
            EXPECT_EQ(dir.read("data/blocked.map/inside.txt"), "kept");
        }
        if (c.failure == FolderMissing) {
            // A missing folder is not created by the save.
            EXPECT_FALSE(fs::exists("data/gone"));
        }
    }
}

} // namespace
