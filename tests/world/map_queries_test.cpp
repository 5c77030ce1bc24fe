#include "app/game.h"
#include "support/fixtures.h"
#include "support/new_counter.h"
#include "support/temp_data.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr const char* LevelPath = "data/level000.map";

// Levels standing alone (no World, no game): the queries need nothing else. Item code 2
// is left out, since outside the editor it would turn into an enemy at load.
class GridQueries : public ::testing::Test {
protected:
    void SetUp() override { theGame = nullptr; }

    std::unique_ptr<Map> load(const std::string& text)
    {
        dir.write(LevelPath, text);
        return std::make_unique<Map>(LevelPath, 0, nullptr);
    }

    // World position of the centre of column x / row z.
    static float centreX(const Map& m, int x) { return static_cast<float>((x - m.width * 0.5) * m.cellWidth); }
    static float centreZ(const Map& m, int z) { return static_cast<float>((z - m.depth * 0.5) * m.cellDepth); }

    TempDataDir dir;
};

TEST_F(GridQueries, CellOfTruncatesTowardZeroWithoutClamping)
{
    // Width 4 spans x from -250 to 150; depth 2 spans z from -150 to 50.
    auto map = load(filledLevelText(4, 2, TileBase));
    struct Case {
        float p;
        int32_t cell;
    };
    const Case columns[] = {
        {-250.0f, 0}, {-151.0f, 0}, {-150.0f, 1}, {-50.0f, 2}, {49.99f, 2}, {50.0f, 3}, {149.0f, 3},
        {150.0f, 4},  {-320.0f, 0}, {-349.0f, 0}, {-350.0f, -1}, {-370.0f, -1}, {-450.0f, -2},
        {1.0e6f, 10002}, {-1.0e6f, -9997},
    };
    for (const Case& c : columns) {
        SCOPED_TRACE(testing::Message() << "x = " << c.p);
        int32_t column = 99, row = 99;
        map->cellOf(c.p, -100.0f, column, row);
        EXPECT_EQ(column, c.cell);
        EXPECT_EQ(row, 0);
    }
    const Case rows[] = {
        {-150.0f, 0}, {-51.0f, 0}, {-50.0f, 1}, {49.0f, 1}, {50.0f, 2}, {-220.0f, 0}, {-250.0f, -1},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(testing::Message() << "z = " << c.p);
        int32_t column = 99, row = 99;
        map->cellOf(-200.0f, c.p, column, row);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, c.cell);
    }
}

TEST_F(GridQueries, CellOfPointsBeyondTheIntRangeLandFarOutside)
{
    auto map = load(filledLevelText(4, 2, TileBase));
    int32_t column = 0, row = 0;
    map->cellOf(3.0e30f, -3.0e30f, column, row);
    EXPECT_EQ(column, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(row, std::numeric_limits<int32_t>::min());
    map->cellOf(std::nanf(""), std::numeric_limits<float>::infinity(), column, row);
    EXPECT_FALSE(column >= 0 && column < map->width);
    EXPECT_EQ(row, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(map->tileAt(std::nanf(""), 0.0f, 43.0f), 0);
}

TEST_F(GridQueries, EveryQueryReadsTheCellItsPointConvertsTo)
{
    // One row of four cells along x; the row spans z from -100 to 0.
    auto map = load(levelText(4, 1, {1, 2, 3, 4}, {ItemSavePoint, -1, ItemJump, 99}));
    struct Case {
        float x, z;
        int32_t tile;
        int32_t item;
    };
    const Case cases[] = {
        {-250.0f, -50.0f, 1, ItemSavePoint},
        {-151.0f, -50.0f, 1, ItemSavePoint},
        {-320.0f, -50.0f, 1, ItemSavePoint}, // within one cell of the low edge: still column 0
        {-350.0f, -50.0f, 0, 0},
        {-150.0f, -50.0f, 2, 0},             // a negative item code reads as none
        {-50.0f, -50.0f, 3, ItemJump},
        {149.0f, -50.0f, 4, 99},             // a positive code outside the table still counts
        {150.0f, -50.0f, 0, 0},              // the high edge belongs to the next column, outside
        {-50.0f, -100.0f, 3, ItemJump},
        {-50.0f, -199.0f, 3, ItemJump},
        {-50.0f, -200.0f, 0, 0},
        {-50.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ")");
        EXPECT_EQ(map->tileAt(c.x, c.z, 0.0f), c.tile);
        EXPECT_EQ(map->groundAt(c.x, c.z, 0.0f), c.tile != 0);
        EXPECT_EQ(map->itemAt(c.x, c.z), c.item);
    }
}

TEST_F(GridQueries, ZeroAndNegativeTilesAreNoFloor)
{
    auto map = load(levelText(3, 1, {-3, 0, 9}, {}));
    const int32_t expected[] = {0, 0, 9};
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(map->tileAt(centreX(*map, x), centreZ(*map, 0), 0.0f), expected[x]);
        EXPECT_EQ(map->groundAt(centreX(*map, x), centreZ(*map, 0), 0.0f), expected[x] != 0);
    }
}

// A 3 x 3 level with `centre` in the middle cell and the given tiles on its four sides.
std::string plusLevel(int centre, int plusX, int plusZ, int minusX, int minusZ)
{
    return levelText(3, 3, {0, minusZ, 0, minusX, centre, plusX, 0, plusZ, 0}, {});
}

TEST_F(GridQueries, TileAtTakesTheCentreThenTheFirstRimPointCounterClockwiseFromPlusX)
{
    constexpr float Radius = 60.0f; // reaches the four side cells, never the corners
    struct Case {
        const char* name;
        int centre, plusX, plusZ, minusX, minusZ;
        int32_t expected;
    };
    const Case cases[] = {
        {"the centre decides over any rim tile", TileMagnet, TileIce, TileUp, TileDown, TileLeft, TileMagnet},
        {"rim point 0 lies on +x", 0, TileRight, TileDown, TileLeft, TileUp, TileRight},
        {"next comes the +z side", 0, 0, TileDown, TileLeft, TileUp, TileDown},
        {"then -x", 0, 0, 0, TileLeft, TileUp, TileLeft},
        {"-z comes last", 0, 0, 0, 0, TileUp, TileUp},
        {"nothing under the disc", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = load(plusLevel(c.centre, c.plusX, c.plusZ, c.minusX, c.minusZ));
        const float x = centreX(*map, 1), z = centreZ(*map, 1);
        EXPECT_EQ(map->tileAt(x, z, Radius), c.expected);
        EXPECT_EQ(map->groundAt(x, z, Radius), c.plusX + c.plusZ + c.minusX + c.minusZ != 0);
    }
}

TEST_F(GridQueries, DiscWiderThanItsOnlyTileHasATileButNoGround)
{
    auto map = load(plusLevel(TileBase, 0, 0, 0, 0));
    const float x = centreX(*map, 1), z = centreZ(*map, 1);
    // Every rim point of radius 75 lies outside the middle cell; the centre does not count for ground.
    EXPECT_EQ(map->tileAt(x, z, 75.0f), TileBase);
    EXPECT_FALSE(map->groundAt(x, z, 75.0f));
    EXPECT_EQ(map->tileAt(x, z, 43.0f), TileBase);
    EXPECT_TRUE(map->groundAt(x, z, 43.0f));
}

TEST_F(GridQueries, RadiusZeroAnswersForTheCentreAlone)
{
    auto map = load(plusLevel(TileIce, TileBase, TileBase, TileBase, TileBase));
    struct Case {
        float dx, dz; // from the middle cell's centre
        int32_t tile;
    };
    const Case cases[] = {{0.0f, 0.0f, TileIce}, {49.0f, 0.0f, TileIce}, {50.0f, 0.0f, TileBase},
                          {-51.0f, 0.0f, TileBase}, {60.0f, 60.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.dx << ", " << c.dz << ")");
        const float x = centreX(*map, 1) + c.dx, z = centreZ(*map, 1) + c.dz;
        EXPECT_EQ(map->tileAt(x, z, 0.0f), c.tile);
        EXPECT_EQ(map->groundAt(x, z, 0.0f), c.tile != 0);
    }
}

TEST_F(GridQueries, RimPointOnACellBorderStandsOnTheHigherCell)
{
    // A single tile in the middle; discs of radius 50 centred on the neighbouring cells
    // reach exactly to its border with one rim point.
    auto map = load(plusLevel(TileBase, 0, 0, 0, 0));
    struct Case {
        const char* name;
        int column, row;
        bool ground;
    };
    const Case cases[] = {
        {"from -x, rim point 0 touches the tile's low x edge", 0, 1, true},
        {"from +x, rim point 8 touches the tile's high x edge", 2, 1, false},
        {"from -z, rim point 4 touches the tile's low z edge", 1, 0, true},
        {"from +z, rim point 12 touches the tile's high z edge", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = centreX(*map, c.column), z = centreZ(*map, c.row);
        EXPECT_EQ(map->groundAt(x, z, 50.0f), c.ground);
        EXPECT_EQ(map->tileAt(x, z, 50.0f), c.ground ? TileBase : TileNone);
    }
}

TEST_F(GridQueries, RimAnglesAreRoundedToFloatSoBorderResultsRepeat)
{
    // Rim point 8's angle, rounded to float, lies just past pi: from a centre on the border
    // between rows 0 and 1 the point dips into row 0. It is the only rim point that reaches column 0.
    auto map = load(levelText(3, 3, {TileIce, 0, 0, TileMagnet, 0, 0, 0, 0, 0}, {}));
    const float x = centreX(*map, 1);
    const float borderZ = -100.0f;
    EXPECT_EQ(map->tileAt(x, borderZ, 52.0f), TileIce);
}

// The queries answer as if every rim point were asked in turn, however they save the
// asking: a reference walks the centre and the 16 rim points, rounded as the physics
// rounds them, over points on and beside cell borders, in holes, on tiles and off the grid.
TEST_F(GridQueries, AnswersAreThoseOfAskingEveryRimPoint)
{
    // Holes, tiles of several codes, a negative code and an edge of holes around the grid.
    auto map = load(levelText(4, 4,
                              {TileBase, 0, TileIce, TileIce, 0, 0, -3, TileUp, TileMagnet, 0, 0, 0, TileBase,
                               TileDown, 0, TileSave},
                              {}));
    constexpr double Pi = 3.141592653589793;
    constexpr int RimPoints = 16;
    auto tileOf = [&](float x, float z) {
        int32_t column = 0, row = 0;
        map->cellOf(x, z, column, row);
        const int32_t code = map->contains(column, row, LayerTiles) ? map->getCell(column, row, LayerTiles) : 0;
        return code > 0 ? code : 0;
    };
    auto rim = [](float centre, float radius, double angle, bool sine) {
        const float theta = static_cast<float>(angle);
        const float direction = static_cast<float>(sine ? std::sin(static_cast<double>(theta))
                                                        : std::cos(static_cast<double>(theta)));
        const float offset = static_cast<float>(static_cast<double>(radius) * direction);
        return static_cast<float>(static_cast<double>(centre) + offset);
    };
    auto reference = [&](float x, float z, float radius, bool ground) {
        if (!ground && tileOf(x, z) != 0)
            return tileOf(x, z);
        for (int i = 0; i < RimPoints; ++i) {
            const double angle = i * Pi * 0.125;
            if (const int32_t code = tileOf(rim(x, radius, angle, false), rim(z, radius, angle, true)))
                return ground ? 1 : code;
        }
        return 0;
    };
    constexpr float Step = 12.5f; // eight points a cell, on its borders among them
    constexpr float Reach = 300.0f; // beyond the grid's edges on every side
    int compared = 0;
    for (const float radius : {0.0f, 10.0f, 43.0f, 50.0f, 75.0f, 130.0f, -43.0f}) {
        for (float x = -Reach; x <= Reach; x += Step) {
            for (float z = -Reach; z <= Reach; z += Step) {
                for (const float nudge : {0.0f, -0.001f, 0.001f}) {
                    const float px = x + nudge, pz = z - nudge;
                    SCOPED_TRACE(testing::Message() << "(" << px << ", " << pz << ") radius " << radius);
                    ASSERT_EQ(map->tileAt(px, pz, radius), reference(px, pz, radius, false));
                    ASSERT_EQ(map->groundAt(px, pz, radius), reference(px, pz, radius, true) != 0);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(GridQueries, LevelsWithoutCellsOrItemsAnswerNothing)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        int32_t tile;
    };
    const Case cases[] = {
        {"missing file", nullptr, 0},
        {"zero sizes", "0 0 0\n", 0},
        {"widest row with no rows", "2147483647 0 2\n", 0},
        {"one layer: tiles but no items", "1 1 1\n5 \n\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Map> map;
        testing::internal::CaptureStderr();
        if (c.text != nullptr) {
            map = load(c.text);
        } else {
            map = std::make_unique<Map>("data/none.map", 0, nullptr);
        }
        testing::internal::GetCapturedStderr();
        // A one-cell level spans x and z from -100 to 0.
        for (const float x : {-250.0f, -50.0f, 50.0f, 1.0e9f}) {
            EXPECT_EQ(map->tileAt(x, -50.0f, 43.0f), x == -50.0f ? c.tile : 0);
            EXPECT_EQ(map->groundAt(x, -50.0f, 10.0f), x == -50.0f && c.tile != 0);
            EXPECT_EQ(map->itemAt(x, -50.0f), 0);
        }
    }
}

TEST_F(GridQueries, QueriesAllocateNothing)
{
    auto map = load(levelText(4, 4, {1, 0, 2, 0, 0, 3, 0, 4}, {1, 0, 3}));
    long answers = 0;
    const long long before = newCallCount();
    for (int i = 0; i < 1000; ++i) {
        const float x = -400.0f + static_cast<float>(i % 97) * 7.0f;
        const float z = -300.0f + static_cast<float>(i % 89) * 6.0f;
        int32_t column = 0, row = 0;
        map->cellOf(x, z, column, row);
        answers += map->tileAt(x, z, 43.0f) + map->itemAt(x, z) + (map->groundAt(x, z, 43.0f) ? 1 : 0) + column + row;
    }
    EXPECT_EQ(newCallCount() - before, 0);
    EXPECT_NE(answers, 0);
}

} // namespace
