#include "world/file_stamp.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int64_t NanosPerSecond = 1000000000;
// Some file systems keep modification times in steps of up to two seconds: a time this
// close to the stamp could hide a second change made within the same step.
constexpr int64_t ClockStepNanos = 2 * NanosPerSecond;
constexpr size_t ReadChunk = 65536;
// Only this much of a file is hashed: far more than any level the editor writes, and a huge
// file put in a level's or the world file's place (a 4 GiB sparse one) must not hold the
// game up while it is stamped. Beyond it, the size and the time tell a change.
constexpr int64_t HashedBytes = int64_t{16} * 1024 * 1024;
// FNV-1a, 64 bits: cheap, and a change that keeps the size rarely keeps it too.
constexpr uint64_t HashStart = 14695981039346656037ull;
constexpr uint64_t HashPrime = 1099511628211ull;

int64_t nanos(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * NanosPerSecond + t.tv_nsec;
}

int64_t now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanos(t);
}

// The hash of a plain file's bytes; opened without waiting, so a pipe put in its place
// cannot hold the game up.
bool hashContents(const std::string& path, uint64_t& hash)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    hash = HashStart;
    char buffer[ReadChunk];
    int64_t left = HashedBytes;
    while (ok && left > 0) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<int64_t>(left, sizeof buffer)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * HashPrime;
        left -= n;
    }
    ::close(fd);
    return ok;
}
}

FileStamp stampFile(const std::string& path)
{
    FileStamp stamp;
    stamp.taken = now();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modified = nanos(info.st_mtim);
    if (stamp.regular && !hashContents(path, stamp.contents))
        stamp.regular = false;
    return stamp;
}

bool changedSince(const std::string& path, const FileStamp& stamp)
{
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists != stamp.exists)
        return true;
    if (!exists)
        return false;
    if (!S_ISREG(info.st_mode) || !stamp.regular)
        return true;
    if (static_cast<int64_t>(info.st_size) != stamp.size)
        return true;
    const bool sameFile = static_cast<uint64_t>(info.st_dev) == stamp.device &&
                          static_cast<uint64_t>(info.st_ino) == stamp.inode;
    const bool settled = stamp.modified + ClockStepNanos < stamp.taken;
    if (sameFile && settled && nanos(info.st_mtim) == stamp.modified)
        return false;
    uint64_t hash = 0;
    return !hashContents(path, hash) || hash != stamp.contents;
}
