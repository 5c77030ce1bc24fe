/*
 * Builds, reads and resizes LevelGrid values, whose cells lie in one flat vector. gridCell answers
 * 0 for any coordinate outside the grid, and grownGrid leans on that: it reads each new cell from
 * the old grid one edge offset back, so added edges come out as 0 and removed ones are never read.
 */
#include "world/level_grid.h"

#include <algorithm>

namespace {
size_t cellIndex(const LevelGrid& grid, int32_t x, int32_t z, int32_t layer)
{
    // Width 4 and depth 3: layer 1, z 2, x 3 lands at (1*3+2)*4+3 = 23.
    return (static_cast<size_t>(layer) * grid.depth + z) * grid.width + x;
}
}

LevelGrid emptyGrid(int32_t width, int32_t depth, int32_t layerCount)
{
    LevelGrid grid;
    grid.width = std::max(width, 0);
    grid.depth = std::max(depth, 0);
    grid.layerCount = std::max(layerCount, 0);
    grid.cells.assign(static_cast<size_t>(grid.width) * grid.depth * grid.layerCount, 0);
    return grid;
}

int32_t gridCell(const LevelGrid& grid, int32_t x, int32_t z, int32_t layer)
{
    if (x < 0 || x >= grid.width || z < 0 || z >= grid.depth || layer < 0 || layer >= grid.layerCount)
        return 0;
    return grid.cells[cellIndex(grid, x, z, layer)];
}

LevelGrid grownGrid(const LevelGrid& grid, int32_t edgeColumns, int32_t edgeRows)
{
    LevelGrid grown = emptyGrid(grid.width + 2 * edgeColumns, grid.depth + 2 * edgeRows, grid.layerCount);
    for (int32_t layer = 0; layer < grown.layerCount; ++layer) {
        for (int32_t z = 0; z < grown.depth; ++z) {
            for (int32_t x = 0; x < grown.width; ++x)
                grown.cells[cellIndex(grown, x, z, layer)] = gridCell(grid, x - edgeColumns, z - edgeRows, layer);
        }
    }
    return grown;
}
