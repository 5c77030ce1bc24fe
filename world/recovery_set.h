#pragma once

#include "world/level_grid.h"

#include <cstdint>
#include <string>
#include <vector>

// Unsaved edits of the whole tower kept as one: a folder in the recovery folder named after
// the time it was written (recovery/set-20261217-103015, -2, -3 ... within a second) that
// holds world.txt with the tower's level count and the level file of every level with
// unsaved edits, under the number it has in the edited tower. A set is written under a
// temporary name and renamed when whole, so a set is never seen half written.
//
// The older per-level copies (recovery/level007.map.20261217-103015) are read as sets too:
// the copies written in the same second are one set, of the tower's count.

struct RecoverySet {
    std::string path;        // the folder, or for per-level copies the first copy
    std::string time;        // "2026-12-17 10:30:15"
    int32_t levelCount = -1; // -1: the open tower's count (per-level copies)
    std::vector<int32_t> levels;     // the levels it holds, lowest first
    std::vector<std::string> files;  // the file of each, in the same order
};

constexpr const char* RecoverySetPrefix = "set-";

// Writes a set of the given levels (number and canonical text) for a tower of levelCount
// levels into recoveryFolder, made when needed; folder names it. "" or why not.
std::string writeRecoverySet(const std::string& recoveryFolder, int32_t levelCount,
                             const std::vector<std::pair<int32_t, std::string>>& levels, std::string& folder);

// Every set in recoveryFolder, newest first (an empty per-level copy left out).
std::vector<RecoverySet> listRecoverySets(const std::string& recoveryFolder);

// The kept edits that are newer than the tower, found in one pass over the recovery folder
// however many entries it holds: each level's copies newer than its file (or whose file is
// gone), and the sets written after the last change of any of the tower's files. A copy that
// is empty or holds no whole level is not counted, nor a set without its world file. What the
// game's own writes left unfinished there on the way (a temporary file, a set's scratch
// folder older than a few minutes) is removed.
struct NewerKeptEdits {
    std::vector<std::string> copies; // the per-level copies, oldest first
    size_t sets = 0;
};
NewerKeptEdits newerKeptEdits(const std::string& recoveryFolder, const std::vector<std::string>& levelFiles,
                              const std::vector<std::string>& towerFiles);

// The grid and count a set gives: grids[i] for set.levels[i]; "" or why not (a file that is
// no level).
std::string readRecoverySet(const RecoverySet& set, std::vector<LevelGrid>& grids);

// Deletes a set's files (and its folder); "" or why not.
std::string deleteRecoverySet(const RecoverySet& set);

// A folder as the designer sees it: the tower's folder "data" is named by where its link
// points (the folder given to --tower), the rest of the path kept.
std::string folderAsSeen(const std::string& path);
