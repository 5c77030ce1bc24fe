#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Map;

// Saving levels so that no save destroys one: a level that did not load whole is left as
// its file has it, a read-only file is left alone, a link is written through, and edits
// about to be thrown away are first kept as recovery copies.

// One level file that a save left as it was, and why.
struct LevelSaveFailure {
    std::string fileName;
    std::string reason;
};

// What a save of every level did, in level order.
struct SaveReport {
    int32_t savedCount = 0;
    std::vector<LevelSaveFailure> notSaved;

    bool allSaved() const { return notSaved.empty(); }
};

// The folder beside the level files that holds recovery copies.
constexpr const char* RecoveryFolderName = "recovery";
// Temporary files of a save are named after the file they replace plus this and six characters.
constexpr const char* SaveTemporaryInfix = ".saving-";

// Replaces the file at path by text: written in full to a temporary file beside the file
// (beside a link's target, so the link stays a link) and renamed over it. A file that
// exists and cannot be opened for writing is left as it was. Empty on success, else why not.
std::string replaceFileContents(const std::string& path, const std::string& text);
// The file that path names once every link on the way is followed; path when it is no link.
std::string followLinks(const std::string& path);

// data/recovery/level007.map for data/level007.map: where unsaved edits are kept.
std::string recoveryFileName(const std::string& levelFile);
// data/recovery/level007.map.damaged: where a damaged level file goes before a save replaces it.
std::string damagedCopyFileName(const std::string& levelFile);

// Deletes the temporary files that an interrupted save left beside the level files, and
// reports, without touching them, files that look like those of older saves.
void removeLeftoverTemporaries(const std::vector<std::string>& levelFiles);

// Saves every level that may be saved: one whose file did not load whole is skipped
// unless it was edited since (then its damaged file is copied to the recovery folder
// first). Each skipped or failed level is one line on standard error.
SaveReport saveLevels(const std::vector<std::unique_ptr<Map>>& levels);

// Writes a recovery copy, in the canonical layout, of every level with unsaved edits and
// says on standard error where it is and how to bring it back; the count of copies
// written, and the levels whose copy could not be written.
SaveReport keepRecoveryCopies(const std::vector<std::unique_ptr<Map>>& levels);

// Moves a level file that the tower no longer uses into the recovery folder, under a name
// no earlier copy has (data/recovery/level007.map.retired, then .retired-2, ...), so that
// a change of the tower's shape deletes no level. "" when moved or when there is no such
// file, else why not.
std::string retireLevelFile(const std::string& levelFile);
// Replaces the world file by one that gives the level count; "" or why not.
std::string writeLevelCount(const std::string& worldFile, int32_t count);
