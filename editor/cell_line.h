#pragma once

#include <cstdint>
#include <vector>

struct GridCell {
    int32_t x = 0;
    int32_t z = 0;

    bool operator==(const GridCell& other) const { return x == other.x && z == other.z; }
};

// The cells a straight stroke from one cell to another passes, both ends included, each
// next to the one before (sides or corners), so that a drag paints without gaps however
// far the mouse moved between two frames.
std::vector<GridCell> cellsAlong(GridCell from, GridCell to);
