// Level grids, their ".map" text and the checks every level set must pass.
#pragma once

#include <string>
#include <vector>

namespace content {

// Layer 0 codes.
enum TileCode : int {
    tileNone = 0,
    tileBase = 1,
    tileIce = 2,
    tileConveyorUp = 3,     // carries toward -z
    tileConveyorDown = 4,   // carries toward +z
    tileConveyorLeft = 5,   // carries toward -x
    tileConveyorRight = 6,  // carries toward +x
    tileMagnet = 7,
    tileSave = 8,
};
constexpr int tileCodeCount = 9;

// Layer 1 codes.
enum ItemCode : int {
    itemNone = 0,
    itemBooster = 1,
    itemEnemy = 2,
    itemSavePoint = 3,
};
constexpr int itemCodeCount = 4;

constexpr int levelLayerCount = 2;
constexpr float cellSize = 100.0f;
constexpr float levelHeight = 500.0f;

struct Cell {
    int x;
    int z;
};

// Row by row, for ordered sets of cells.
inline bool operator<(Cell a, Cell b) { return a.z != b.z ? a.z < b.z : a.x < b.x; }

class Level {
public:
    // One string per row (row z = 0 first, column x = 0 leftmost), which is
    // how the level looks from the follow camera: -z is up the screen.
    //   .  hole            #  base floor      ~  ice          M  magnet
    //   ^  conveyor -z     v  conveyor +z     <  conveyor -x  >  conveyor +x
    //   S  save tile with its save point
    //   J  jump booster    E  enemy           P  save point
    // J, E and P stand on base floor.
    static Level fromRows(const std::string& name, const std::vector<std::string>& rows);

    const std::string& name() const { return title; }
    int width() const { return columns; }
    int depth() const { return rowCount; }
    bool contains(Cell c) const { return c.x >= 0 && c.z >= 0 && c.x < columns && c.z < rowCount; }
    int tileAt(Cell c) const { return contains(c) ? tiles[index(c)] : tileNone; }
    int itemAt(Cell c) const { return contains(c) ? items[index(c)] : itemNone; }

    // World x, z of a cell's centre.
    float centreX(int x) const { return (x - columns / 2) * cellSize; }
    float centreZ(int z) const { return (z - rowCount / 2) * cellSize; }
    // The cell under a world point (may lie outside the grid).
    Cell cellAt(float worldX, float worldZ) const;

    // The level file: "W D L", then every layer row by row.
    std::string toMapText() const;

private:
    size_t index(Cell c) const { return static_cast<size_t>(c.z) * columns + c.x; }

    std::string title;
    int columns = 0;
    int rowCount = 0;
    std::vector<int> tiles;
    std::vector<int> items;
};

// The level the player falls onto at the start, and where it lands.
constexpr int startLevel = 7;
Cell startCell(const Level& level);

// Aborts with a list of problems when the levels break a design rule:
// boosters land on floor above, the start is safe, every landing spot leads
// on to a booster, every save tile holds its save point, enemies keep clear
// of landing spots but guard the way up on the levels above the start, the
// climb from the start level shows every tile and item kind, and so on.
void validateLevels(const std::vector<Level>& levels);

// Writes levelNNN.map for each level and world.txt with their count.
void writeLevels(const std::string& folder, const std::vector<Level>& levels);

}  // namespace content
