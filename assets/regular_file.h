#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

// Every content file the game reads comes through here. Only a regular file (after
// following links) is read: a named pipe would block the game in open() or read() for
// ever, a directory makes the standard streams throw, and a device such as /dev/zero
// never ends. The file is opened without blocking, checked with fstat, and read up to
// a limit, so that neither a huge sparse file nor one that keeps growing can take the
// memory.

// What became of reading a file.
struct FileRead {
    bool read = false;    // contents hold the file (or its first bytes, for readFileStart)
    bool opened = false;  // open() succeeded; false for a missing or forbidden file
    int error = 0;        // the errno behind the failure, 0 when none applies
    std::string contents; // the bytes read
    std::string reason;   // why it was not read, in the system's words: "No such file or
                          // directory", "Permission denied", "Is a directory", "is a named
                          // pipe", "larger than 65536 bytes"; empty when read

    bool missing() const;
    // One phrase for a loader's message: "cannot open level file (Permission denied)"
    // when the file could not be opened, "cannot read level file (is a named pipe)" otherwise.
    std::string refusal(const std::string& what) const;
};

// The whole file when it is a regular file of at most maxBytes bytes; a bigger one is
// refused as "larger than maxBytes bytes", checked before reading and again while reading.
FileRead readRegularFile(const std::string& path, int64_t maxBytes);
// The first maxBytes bytes of a regular file, the rest ignored: for a file whose format
// says that anything after its start does not count.
FileRead readFileStart(const std::string& path, int64_t maxBytes);
// Whether path is a regular file this process may read, without reading it: `read` is
// true when it is, otherwise the reason is filled in as above. For a loader that must
// hand the path itself to a library.
FileRead checkRegularFile(const std::string& path);

// An input stream over text held elsewhere, without a copy of it; the text must outlive
// the stream. Seeking works, so a reader may ask how much is left.
class TextStream : public std::istream {
public:
    explicit TextStream(const std::string& text);

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(const std::string& text);

    protected:
        pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    };
    Buffer buffer;
};
