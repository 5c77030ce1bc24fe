/*
 * Puts a file's new text into a fresh temporary file beside it before anything is replaced.
 * stageBeside checks that an existing target may be written, creates the temporary with mkstemp,
 * gives it the target's permission bits or the umask-adjusted default, then writes it with
 * writeAll and syncs it. writeNewFileWhole does the same for a name that must be free, then moves
 * the temporary into place without replacing anything and syncs the folder with syncFolderOf. Any
 * failure unlinks the temporary.
 */
#include "world/staged_file.h"

#include "world/level_saver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

StagedFile stageBeside(const std::string& target, const std::string& text)
{
    StagedFile staged;
    // Every failure clears path, so a caller never sees a name for a file that was removed or
    // never made.
    auto fail = [&staged](int32_t failure, const char* what, int error) {
        staged.path.clear();
        staged.failure = failure;
        staged.problem = describeError(what, error);
        return staged;
    };

    // A file that exists keeps its permissions; one that may not be written stays as it is.
    struct stat old {};
    // lstat does not follow a link, so the mode copied below is that of the entry itself.
    const bool existed = ::lstat(target.c_str(), &old) == 0;
    if (existed) {
        // Opening for writing tests permission without changing the file; O_NONBLOCK keeps the
        // open from blocking, and the descriptor is closed at once.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return fail(StageFailureReadOnly, "the file cannot be opened for writing", errno);
        ::close(probe);
    }

    staged.path = target + SaveTemporaryInfix + std::string(TemporarySuffixLength, 'X');
    const int fd = ::mkstemp(staged.path.data());
    if (fd < 0)
        return fail(StageFailureNoFile, "cannot create a file beside it", errno);
    // mkstemp creates the file for its owner only; fchmod then copies the target's permission
    // bits, including setuid, setgid and sticky.
    if (existed) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, NewFileMode & ~mask);
    }

    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        error = errno;
    // A failed close also counts as a write failure, unless an earlier error is already kept.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(staged.path.c_str());
        return fail(StageFailureWrite, "writing failed", error);
    }
    return staged;
}

bool writeNewFileWhole(const std::string& path, const std::string& text)
{
    std::string scratch = path + SaveTemporaryInfix + std::string(TemporarySuffixLength, 'X');
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, NewFileMode & ~mask);
    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // RENAME_NOREPLACE fails with EEXIST when path is taken, so an existing file is never
    // overwritten.
    if (error == 0 && ::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the no-replace rename still gives a second name only when
        // the name is free.
        if (error == EINVAL || error == ENOSYS)
            error = ::link(scratch.c_str(), path.c_str()) == 0 ? 0 : errno;
        // After a successful link the scratch name is a second name for the same file, so it is
        // removed.
        if (error == 0)
            ::unlink(scratch.c_str());
    }
    if (error != 0) {
        ::unlink(scratch.c_str());
        errno = error;
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void syncFolderOf(const std::string& path)
{
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    // Failure to open or sync the folder is ignored; the file itself is already written.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string describeError(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}
