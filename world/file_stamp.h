#pragma once

#include <cstdint>
#include <string>

// What a level file looked like when it was read or written, to tell later whether anyone
// changed it on disk since: a text editor, a checkout, a generator or a second game window.
struct FileStamp {
    bool exists = false;
    bool regular = false;   // a plain file, whose contents were read
    uint64_t device = 0;
    uint64_t inode = 0;     // a file replaced by a rename has a new one
    int64_t size = 0;       // bytes
    int64_t modified = 0;   // nanoseconds since the epoch
    int64_t taken = 0;      // when the stamp was taken, nanoseconds since the epoch
    uint64_t contents = 0;  // hash of the bytes
};

// The file at path (through its links) as it is now.
FileStamp stampFile(const std::string& path);

// True when the file at path is no longer the one stamped: it appeared, vanished, or its
// size differs; the same size, time and file count as unchanged unless the time lies so
// close to the stamp that a change within the file system's clock step could hide behind
// it, or the file was replaced; then the contents decide.
bool changedSince(const std::string& path, const FileStamp& stamp);
