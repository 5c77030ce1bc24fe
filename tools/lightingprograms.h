// The per-pixel lighting programs (ARB assembly) the game loads.
#pragma once

#include <string>

namespace content {

// Writes vtxLight.txt (!!ARBvp1.0) and frgLight.txt (!!ARBfp1.0).
void writeLightingPrograms(const std::string& folder);

}  // namespace content
