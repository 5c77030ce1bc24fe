#include "assets/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t ReadBlock = 64 * 1024;

enum class OverLimit { Refuse, KeepStart };

// What a file that is not a regular one is, for its message.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return std::strerror(EISDIR); // the system's own "Is a directory"
    if (S_ISFIFO(mode))
        return "is a named pipe";
    if (S_ISCHR(mode))
        return "is a character device";
    if (S_ISBLK(mode))
        return "is a block device";
    if (S_ISSOCK(mode))
        return "is a socket";
    return "is not a regular file";
}

std::string largerThan(int64_t maxBytes)
{
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

FileRead fail(FileRead result, int error, const std::string& reason)
{
    result.read = false;
    result.error = error;
    result.reason = reason;
    result.contents.clear();
    result.contents.shrink_to_fit();
    return result;
}

// Opens without blocking (a named pipe with no writer would otherwise hold open() for
// ever), refuses anything but a regular file, and leaves the descriptor blocking again
// for the read. Fills `size` with the size fstat gives.
FileRead openRegular(const std::string& path, int& fd, int64_t& size)
{
    FileRead result;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(result, errno, std::strerror(errno));
    result.opened = true;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(result, errno, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail(result, S_ISDIR(info.st_mode) ? EISDIR : 0, kindOf(info.st_mode));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(result, errno, std::strerror(errno));
    size = info.st_size;
    result.read = true;
    return result;
}

FileRead readBounded(const std::string& path, int64_t maxBytes, OverLimit overLimit)
{
    int fd = -1;
    int64_t size = 0;
    FileRead result = openRegular(path, fd, size);
    const Descriptor closer(fd);
    if (!result.read)
        return result;
    result.read = false;
    if (size > maxBytes && overLimit == OverLimit::Refuse)
        return fail(result, EFBIG, largerThan(maxBytes));

    // Room for what fstat promised; a file that grows meanwhile still stops at the limit.
    result.contents.reserve(static_cast<size_t>(size < maxBytes ? size : maxBytes));
    char block[ReadBlock];
    for (;;) {
        const int64_t room = maxBytes - static_cast<int64_t>(result.contents.size());
        // One byte past the limit tells a file at the limit from one beyond it.
        const size_t want = room + 1 < static_cast<int64_t>(sizeof block) ? static_cast<size_t>(room + 1) : sizeof block;
        const ssize_t n = ::read(fd, block, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(result, errno, std::strerror(errno));
        }
        if (n == 0)
            break;
        if (static_cast<int64_t>(n) > room) {
            if (overLimit == OverLimit::Refuse)
                return fail(result, EFBIG, largerThan(maxBytes));
            result.contents.append(block, static_cast<size_t>(room));
            break;
        }
        result.contents.append(block, static_cast<size_t>(n));
    }
    result.read = true;
    return result;
}
}

bool FileRead::missing() const
{
    return !opened && error == ENOENT;
}

std::string FileRead::refusal(const std::string& what) const
{
    return std::string(opened ? "cannot read " : "cannot open ") + what + " (" + reason + ")";
}

FileRead readRegularFile(const std::string& path, int64_t maxBytes)
{
    return readBounded(path, maxBytes, OverLimit::Refuse);
}

FileRead readFileStart(const std::string& path, int64_t maxBytes)
{
    return readBounded(path, maxBytes, OverLimit::KeepStart);
}

FileRead checkRegularFile(const std::string& path)
{
    int fd = -1;
    int64_t size = 0;
    FileRead result = openRegular(path, fd, size);
    const Descriptor closer(fd);
    return result;
}

TextStream::Buffer::Buffer(const std::string& text)
{
    // The stream only reads: the characters are never written through these pointers.
    char* start = const_cast<char*>(text.data());
    setg(start, start, start + text.size());
}

TextStream::Buffer::pos_type TextStream::Buffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                                       std::ios_base::openmode which)
{
    if ((which & std::ios_base::in) == 0)
        return pos_type(off_type(-1));
    off_type base = 0;
    if (way == std::ios_base::cur)
        base = gptr() - eback();
    else if (way == std::ios_base::end)
        base = egptr() - eback();
    const off_type target = base + offset;
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

TextStream::Buffer::pos_type TextStream::Buffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

TextStream::TextStream(const std::string& text) : std::istream(nullptr), buffer(text)
{
    rdbuf(&buffer);
}
