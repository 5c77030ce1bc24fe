#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Map;

// Saving levels so that no save destroys one: only edited levels are written, never over a
// file changed on disk since it was loaded, a level that did not load whole is left as its
// file has it, a read-only file is left alone, a link is written through, and edits about
// to be thrown away are first kept as recovery copies, each a new file.

// One level file that a save left as it was, and why.
struct LevelSaveFailure {
    std::string fileName;
    std::string reason;
};

// A recovery copy written for a level.
struct KeptCopy {
    std::string fileName; // the level file
    std::string copy;     // the recovery copy
};

// What a save (or the keeping of recovery copies) did, in level order.
struct SaveReport {
    int32_t savedCount = 0;                 // level files written
    std::vector<KeptCopy> kept;             // recovery copies written (or already there)
    std::vector<LevelSaveFailure> refused;  // level files changed on disk since they were read: not written
    std::vector<LevelSaveFailure> notSaved; // levels whose edits went into no file, and why

    bool allSaved() const { return notSaved.empty() && refused.empty(); }
};

// The folder beside the level files that holds recovery copies.
constexpr const char* RecoveryFolderName = "recovery";
// Temporary files of a save are named after the file they replace plus this and six
// characters: a marker no designer would type, so that only the game's own are removed.
constexpr const char* SaveTemporaryInfix = ".~vertigon-unfinished-save~";
// Older saves named theirs with this; such files are only pointed out.
constexpr const char* OldSaveTemporaryInfix = ".saving-";

// Replaces the file at path by text: written in full to a temporary file beside the file
// (beside a link's target, so the link stays a link) and renamed over it. A file that
// exists and cannot be opened for writing is left as it was. Empty on success, else why not.
std::string replaceFileContents(const std::string& path, const std::string& text);
// The file that path names once every link on the way is followed; path when it is no link.
std::string followLinks(const std::string& path);

// data/recovery/level007.map for data/level007.map: what every recovery copy of the level
// is named after. The copies themselves add the time they were written:
// data/recovery/level007.map.20261217-103015, and -2, -3 ... within the same second.
std::string recoveryFileName(const std::string& levelFile);
// The suffix after that of a copy of a damaged level file, kept before a save replaces it.
constexpr const char* DamagedCopySuffix = ".damaged";

// Writes text as a new recovery copy of the level file (suffix after the time), making the
// recovery folder when needed; never replaces a file. "" or why not; path names the copy.
std::string writeRecoveryCopy(const std::string& levelFile, const std::string& suffix, const std::string& text,
                              std::string& path);

// Whether a file's name is that of a temporary file of the game's own saves.
bool isUnfinishedSave(const std::string& name);
// Deletes every temporary file of the game's own saves in folder (the recovery folder, the
// replays), each said on standard error: only a save that was cut off leaves one.
void removeUnfinishedSaves(const std::string& folder);

// Deletes the temporary files that an interrupted save left beside the level files, and
// reports, without touching them, files that look like those of older saves.
void removeLeftoverTemporaries(const std::vector<std::string>& levelFiles);

// Saves every level with unsaved edits; the file of a level without is not opened. A file
// changed on disk since the level was read is not overwritten: the level goes to a
// recovery copy instead. A level whose file did not load whole has its damaged file
// copied to the recovery folder first. Each refused, kept or failed level is one line on
// standard error.
SaveReport saveLevels(const std::vector<std::unique_ptr<Map>>& levels);

// Writes a recovery copy, in the canonical layout, of every level with unsaved edits (one
// whose last copy holds its edits already is only reported) and says on standard error
// where it is and how to bring it back; never writes a level file.
SaveReport keepRecoveryCopies(const std::vector<std::unique_ptr<Map>>& levels);

// Moves a level file that the tower no longer uses into the recovery folder, under a name
// no earlier copy has (data/recovery/level007.map.retired, then .retired-2, ...), so that
// a change of the tower's shape deletes no level. "" when moved or when there is no such
// file, else why not.
std::string retireLevelFile(const std::string& levelFile);
// Replaces the world file by one that gives the level count; "" or why not.
std::string writeLevelCount(const std::string& worldFile, int32_t count);
