#pragma once

// The game program's tower file commands, run without a window:
//   --export-tower DIR FILE [--force]   the tower in DIR as the tower file FILE; a tower the
//                                       check finds problems in only with --force
//   --import FILE                       the tower file into the player's towers folder;
//                                       prints the new tower's folder, then the verdict

// What runTowerFileCommand gives when the command line holds no tower file command.
constexpr int NoTowerFileCommand = -1;
// Exit statuses: done, refused (or the tower has problems), a wrong command line.
constexpr int TowerFileDone = 0;
constexpr int TowerFileRefused = 1;
constexpr int TowerFileBadUsage = 2;

// Runs the tower file command of the command line; NoTowerFileCommand when there is none.
int runTowerFileCommand(int argc, const char* const* argv);
