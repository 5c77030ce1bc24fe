// The game's textures.
#pragma once

#include <string>

namespace content {

// Paints and saves every texture (PNG, and the tower as JPEG).
void writeAllTextures(const std::string& folder);

}  // namespace content
