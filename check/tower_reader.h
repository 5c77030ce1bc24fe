#pragma once

#include "check/check_report.h"
#include "check/tower_rules.h"

#include <string>

// Reads the tower in folder with the game's own level reader, as the game reads its data/
// folder: the world file, every level file (their enemy markers kept, as in the editor) and
// whether every mesh file the game loads can be opened; then checks its levels (see
// checkWorld). The folder is only ever used as a path; nothing is written (but for the
// finishing of a save of the tower that was cut off half way, as the game's start would
// finish it), the working folder is not changed, and the running game, if any, is left alone.
// lookSeconds is the time every landing and restart point gives before an enemy catches the
// player there.
TowerCheck checkTowerFolder(const std::string& folder, float lookSeconds = DefaultLookSeconds);
