#pragma once

#include "scene/vector3.h"

#include <cstdint>
#include <vector>

class Map;

// Lines the editor draws over the levels, in world coordinates, with the view's matrices
// and without lights or textures. They ignore the depth buffer, so nothing built on a
// level hides them.

constexpr Vector3 EdgeColour{0.6f, 0.6f, 0.6f};         // the edited level's outer edge
constexpr Vector3 CursorFrameColour{1.0f, 1.0f, 0.0f};  // the cell a click would change
constexpr Vector3 StartFrameColour{0.3f, 1.0f, 0.3f};   // the cell the player drops onto at the start
constexpr Vector3 TopEdgeColour{1.0f, 0.75f, 0.2f};     // the top level's edge: the summit
constexpr Vector3 SelectionColour{0.3f, 0.8f, 1.0f};    // the rectangle Ctrl-C copies
constexpr Vector3 FillFrameColour{1.0f, 0.6f, 0.0f};    // a rectangle being dragged
constexpr Vector3 MarkerColour{1.0f, 0.0f, 0.0f};       // a finding of the tower check
constexpr Vector3 ChosenMarkerColour{1.0f, 0.0f, 1.0f}; // the finding Tab went to
constexpr Vector3 RouteColour{0.2f, 0.4f, 1.0f};        // the route the check found to the top
constexpr Vector3 GuardMarkerColour{1.0f, 0.5f, 0.0f};  // an enemy that guards the route

// The line around the whole grid of the level.
void drawLevelEdge(const Map& level, const Vector3& colour);
// A square just inside cell (x, z) of the level.
void drawCellFrame(const Map& level, int32_t x, int32_t z, const Vector3& colour);
// The line around the cells from (x0, z0) to (x1, z1), both corners included, in any order.
void drawCellsFrame(const Map& level, int32_t x0, int32_t z0, int32_t x1, int32_t z1, const Vector3& colour);
// A cross over cell (x, z) with a frame around it.
void drawCellMarker(const Map& level, int32_t x, int32_t z, const Vector3& colour);
// A diamond inside cell (x, z): a step of the route.
void drawCellDiamond(const Map& level, int32_t x, int32_t z, const Vector3& colour);
// A line through points on the levels' floors (world coordinates), from one to the next.
void drawWorldLine(const std::vector<Vector3>& points, const Vector3& colour);
