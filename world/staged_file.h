#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// The step every save takes before it replaces a file: the whole new text goes into a new
// file beside the old one and is synced there, so that a save cut off at any point leaves
// the old file whole. Level saves and tower saves both write through it.

// Mode for a file that did not exist before (the umask applies), and for a new folder.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t NewFolderMode = 0777;
// The random part of a temporary name from mkstemp.
constexpr size_t TemporarySuffixLength = 6;

// Why a file's new text could not be put beside it.
enum StageFailure : int32_t {
    StageFailureNone = 0,
    StageFailureReadOnly = 1, // the file is there and may not be written: it stays as it is
    StageFailureNoFile = 2,   // no new file could be made beside it
    StageFailureWrite = 3,    // the text could not be written in full and synced
};

struct StagedFile {
    std::string path;                   // the new file beside the target, holding all of the text; empty on failure
    int32_t failure = StageFailureNone; // a StageFailure
    std::string problem;                // why not, with the system's reason; empty on success
};

// Writes text, synced, into a new file beside target named target + SaveTemporaryInfix and
// six random characters, with target's permissions (or a new file's). A target that exists
// and cannot be opened for writing is left alone, although its folder would let a new file
// take its place. On failure nothing is left beside the target.
StagedFile stageBeside(const std::string& target, const std::string& text);

// Writes text into a new file at path, whose name must be free: written in full and synced
// under a temporary name beside it first, then given its name without replacing anything,
// so that the name never shows a file cut off half way. False with errno set when any step
// fails (EEXIST: the name is taken); nothing is left behind then.
bool writeNewFileWhole(const std::string& path, const std::string& text);

// Writes all of text to fd, through interruptions; false with errno set when it cannot.
bool writeAll(int fd, const std::string& text);
// A rename or a new file is only on disk once the folder that holds it is.
void syncFolderOf(const std::string& path);
// "what (the system's reason)".
std::string describeError(const std::string& what, int error);
