#pragma once

#include "scene/box.h"
#include "world/map.h"

#include <cstdint>

// The box that holds every cell of the level that can draw anything (a code in its tile or
// item layer, or the editor's cursor when the level previews it) with any of the contents
// of `cell` (a box around a cell centre) drawn at it. The bigger the box, the more it costs
// to test, so empty rows and columns at the edges are left out. A level with nothing to
// draw gives an empty box (low above high).
Box levelBox(const Map& map, const Box& cell, const CellCursor* cursor = nullptr);

// Asks OpenGL whether anything inside a box, in the current model space, could still be
// seen over what is drawn so far: the box's front faces go through the depth test alone,
// no colour or depth written, under an occlusion query, and the answer is waited for.
class OcclusionTest {
public:
    OcclusionTest() = default;
    OcclusionTest(const OcclusionTest&) = delete;
    OcclusionTest& operator=(const OcclusionTest&) = delete;

    // True when no fragment of the box passes the depth test, so nothing inside it would
    // show. False when one does, for an empty box (nothing to spare), when the eye is near
    // or inside the box (the near plane would cut its front faces away), or when the
    // driver has no occlusion queries.
    bool boxHidden(const Box& box);

private:
    uint32_t query = 0; // created on first use and kept for the run
};
