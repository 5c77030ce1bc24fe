// The game's own tower check as a design rule of the generator.
#pragma once

#include "levelbuilder.h"

#include <vector>

namespace content {

// Writes the levels, with the meshes the game loads beside them, into a scratch folder
// and reads them back with the game's tower check (the same one vertigon-check runs).
// Aborts with the check's problems when the tower it finds is not sound.
void checkTowerAsTheGameReadsIt(const std::vector<Level>& levels);

}  // namespace content
