// The twelve levels of the tower, bottom (0) to top (11).
#pragma once

#include "levelbuilder.h"

#include <vector>

namespace content {

std::vector<Level> designLevels();

}  // namespace content
