#pragma once

#include <cstdint>

// Tiles reach this far below their floor's plane: the floor's slab.
constexpr float FloorSlabDepth = 20.0f;
// A camera keeps this far from a slab, so its near plane never cuts into the tiles.
constexpr float SlabClearance = 25.0f;

// A camera height for a camera that looks at a subject (the player) at height `subject`, in
// a tower of `levels` floors: never inside a floor's slab, and on the subject's side of
// every floor it would otherwise look through. It stays under the underside of the first
// floor above the subject; one inside a slab moves out to the subject's side, so a camera
// following a subject up through a floor goes past it in one frame once the subject has.
float heightClearOfFloors(float y, float subject, int32_t levels);
