#pragma once

#include "replay/climb_recording.h"

#include <string>
#include <vector>

// The replays kept beside the records file, in its "replays" folder: the best climb of each
// tower (best-FINGERPRINT.replay) and the last KeptReplays climbs of any tower
// (climb-YYYYMMDD-HHMMSS-NN.replay, the oldest removed). Each is written through a temporary file and a
// rename, so a replay on disk is always whole.
constexpr size_t KeptReplays = 10;

// One replay on the title screen's list.
struct KeptReplay {
    std::string path;
    std::string label; // "BEST 3:07.4 (2 DEATHS)", "2026-12-18 01:15 0:42.1 UNFINISHED"
    bool best = false;
};

class ReplayFiles {
public:
    explicit ReplayFiles(std::string folder) : dir(std::move(folder)) {}

    // Keeps a finished recording: as the last climb, and as the tower's best when it reached
    // the summit faster than the best kept (or with fewer deaths in the same time). Problems
    // go to standard error in one line and keep nothing; the game goes on.
    void keep(const ClimbRecording& recording) const;
    // The best recording of the tower kept; false when there is none that reads.
    bool best(const std::string& tower, ClimbRecording& recording) const;
    std::string bestPath(const std::string& tower) const;
    // The tower's best, then the last climbs, the latest first.
    std::vector<KeptReplay> list(const std::string& tower) const;

    const std::string& folder() const { return dir; }

private:
    std::string dir;
};

// The replays folder of the records file recordsFile: "replays" beside it.
std::string replaysFolderBeside(const std::string& recordsFile);
