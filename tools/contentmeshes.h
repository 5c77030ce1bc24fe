// The game's meshes: floor tiles, items, characters and the tower.
#pragma once

#include <string>

namespace content {

// Builds, checks and writes every mesh with its attribute file.
void writeAllMeshes(const std::string& folder);

}  // namespace content
