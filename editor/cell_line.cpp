/*
 * Walks the grid from one cell to the other with Bresenham's integer line: each turn moves x, z or
 * both by one, so consecutive cells touch by a side or a corner.
 */
#include "editor/cell_line.h"

#include <cstdlib>

std::vector<GridCell> cellsAlong(GridCell from, GridCell to)
{
    // Integer steps along the longer axis, the shorter one following by its error term.
    const int64_t dx = std::llabs(static_cast<int64_t>(to.x) - from.x);
    // dz is negated so that the sign of the error term picks which axis moves.
    const int64_t dz = -std::llabs(static_cast<int64_t>(to.z) - from.z);
    const int32_t sx = from.x < to.x ? 1 : -1;
    const int32_t sz = from.z < to.z ? 1 : -1;
    int64_t error = dx + dz;
    std::vector<GridCell> cells;
    GridCell at = from;
    for (;;) {
        cells.push_back(at);
        // The end is checked after each push, so equal ends give a single cell.
        if (at == to)
            return cells;
        const int64_t twice = 2 * error;
        if (twice >= dz) {
            error += dz;
            at.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            at.z += sz;
        }
    }
}
