#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A save of the tower as one change: every new file is written in full beside the one it
// replaces first, and only then are they swapped in. The swap is listed in a journal beside
// the world file before it starts, so that a save cut off half way (a crash, a kill, a power
// cut) is finished by whoever reads the tower next: the game or the tower check. Before the
// journal is in place nothing of the tower has changed; once it is, the new tower is whole
// on disk, in files the journal names.

// What a save does to one file of the tower.
enum TowerFileAction : int32_t {
    TowerFileReplace = 0, // the file gets text (a file that was not there is made)
    TowerFileRemove = 1,  // the file leaves the tower (it is kept in the recovery folder)
};

// How the old file is kept in the recovery folder before the save replaces or removes it.
enum TowerFileKeep : int32_t {
    TowerKeepNone = 0,
    TowerKeepRetired = 1, // recovery/level007.map.retired, -2, -3 ...: a level that left the tower
    TowerKeepDamaged = 2, // recovery/level007.map.20261217-103015.damaged: a level that did not load whole
};

struct TowerFileChange {
    std::string file; // as the tower names it (data/level007.map); a link is written through
    int32_t action = TowerFileReplace; // a TowerFileAction
    int32_t keep = TowerKeepNone;      // a TowerFileKeep
    std::string text;                  // what a replaced file holds afterwards
};

// A file the save kept in the recovery folder before it went.
struct TowerKeptFile {
    std::string file;
    std::string copy;
};

struct TowerSaveOutcome {
    bool done = false;        // every change is on disk
    bool changedDisk = false; // false: the tower on disk is exactly as before
    std::string file;         // the file that failed; empty when done
    std::string problem;      // why; empty when done
    std::vector<TowerKeptFile> kept;
};

// The journal of the tower whose world file is worldFile, in the same folder.
std::string saveJournalPath(const std::string& worldFile);
constexpr const char* SaveJournalName = ".vertigon-save-journal";

// Carries out changes as one: a failure before the swap removes what it wrote and leaves
// the tower as it was (changedDisk false); a failure during the swap (which needs no new
// space) leaves the journal for the next reader to finish.
TowerSaveOutcome saveTowerFiles(const std::string& worldFile, const std::vector<TowerFileChange>& changes);

// Finishes a save that was cut off after its journal was written: the files it names are
// swapped in and the journal goes. Empty when there was nothing to finish or it was
// finished (a line on standard error says so), else why the tower could not be finished.
std::string finishInterruptedSave(const std::string& worldFile);

// Test hook: called with the number of each step of saveTowerFiles before it is taken (a
// file written, a copy kept, the journal, each swap); a test stops or kills the save there.
using TowerSaveStepHook = void (*)(int32_t step);
void setTowerSaveStepHook(TowerSaveStepHook hook);
