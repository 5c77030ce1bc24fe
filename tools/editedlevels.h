// Levels made or changed in the game's editor, kept beside the designs so that
// regenerating the content does not overwrite them.
#pragma once

#include "levelbuilder.h"

#include <string>
#include <vector>

namespace content {

// The folder of edited levels in the source: a world.txt and levelNNN.map files
// exactly as the editor saves them.
std::string editedLevelsFolder();

// After the designs are written to folder: every edited level file replaces the
// designed one, the edited world.txt replaces the designed count, and designed
// level files past that count are removed. Returns how many level files it took.
int applyEditedLevels(const std::string& folder, const std::string& edited);

// Takes the levels the editor saved in data (world.txt and levelNNN.map) back into
// the edited folder: each level file that differs from its design is copied there,
// and one that matches its design again is removed from there. Returns how many
// edited level files the folder holds afterwards, or -1 when data cannot be read.
int takeEditedLevels(const std::string& data, const std::vector<Level>& designs, const std::string& edited);

}  // namespace content
