#pragma once

#include <cstdint>
#include <vector>

// The cells of one level apart from the level: what the editor keeps to put a level back
// as it was, and what it hands a new level.
struct LevelGrid {
    int32_t width = 0;      // cells along x
    int32_t depth = 0;      // cells along z
    int32_t layerCount = 0;
    std::vector<int32_t> cells; // layer-major, then row, then column, as in a Map

    bool operator==(const LevelGrid& other) const
    {
        return width == other.width && depth == other.depth && layerCount == other.layerCount && cells == other.cells;
    }
};

// The layers a new level has: tiles and items.
constexpr int32_t NewLevelLayers = 2;

// A level of holes and no items, width x depth cells.
LevelGrid emptyGrid(int32_t width, int32_t depth, int32_t layerCount = NewLevelLayers);

// The grid with `edgeColumns` columns added on both its low and high x edges and `edgeRows`
// rows on both z edges (negative numbers take them away). Every other cell keeps its place
// in the world, since a level's cell centres are laid out around its middle.
LevelGrid grownGrid(const LevelGrid& grid, int32_t edgeColumns, int32_t edgeRows);

// The code of cell (x, z) of the layer, or 0 outside the grid.
int32_t gridCell(const LevelGrid& grid, int32_t x, int32_t z, int32_t layer);
