#include "world/level_saver.h"

#include "world/map.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Mode for a file that did not exist before (the umask applies).
constexpr mode_t NewFileMode = 0666;
constexpr mode_t NewFolderMode = 0777;
// More links than this in a row is a loop.
constexpr int MaxLinkHops = 40;
// The random part of a temporary name from mkstemp.
constexpr size_t TemporarySuffixLength = 6;

std::string describe(const char* what, int error)
{
    return std::string(what) + " (" + std::strerror(error) + ")";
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

// The rename is only on disk once the folder that holds it is.
void syncFolderOf(const std::string& path)
{
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isRandomSuffix(const std::string& text)
{
    if (text.size() != TemporarySuffixLength)
        return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string makeFolderFor(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    if (!folder.empty() && ::mkdir(folder.c_str(), NewFolderMode) != 0 && errno != EEXIST)
        return describe(("cannot make the folder " + folder).c_str(), errno);
    return "";
}

// Writes text into the recovery folder as path, making the folder when needed; "" or why not.
std::string writeRecoveryFile(const std::string& path, const std::string& text)
{
    const std::string problem = makeFolderFor(path);
    return problem.empty() ? replaceFileContents(path, text) : problem;
}

bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool existsOnDisk(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}
}

std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return current;
        target.resize(static_cast<size_t>(n));
        // A relative link is relative to the folder that holds it.
        const fs::path next(target);
        current = next.is_absolute() ? target : (fs::path(current).parent_path() / next).string();
    }
    return current;
}

std::string replaceFileContents(const std::string& path, const std::string& text)
{
    const std::string target = followLinks(path);

    // A file that exists keeps its permissions; one that may not be written stays as it is,
    // although the folder would let a new file take its place.
    struct stat old {};
    const bool existed = ::lstat(target.c_str(), &old) == 0;
    if (existed) {
        const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return describe("the file cannot be opened for writing", errno) + "; it is left as it was";
        ::close(probe);
    }

    std::string tempName = target + SaveTemporaryInfix + std::string(TemporarySuffixLength, 'X');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return describe("cannot create a file beside it", errno);
    if (existed) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, NewFileMode & ~mask);
    }

    int writeError = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        writeError = errno;
    if (::close(fd) != 0 && writeError == 0)
        writeError = errno;
    if (writeError != 0) {
        ::unlink(tempName.c_str());
        return describe("writing failed", writeError) + "; the old file is unchanged";
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(tempName.c_str());
        return describe("cannot replace the file", renameError) + "; the old file is unchanged";
    }
    syncFolderOf(target);
    return "";
}

std::string recoveryFileName(const std::string& levelFile)
{
    const fs::path file(levelFile);
    return (file.parent_path() / RecoveryFolderName / file.filename()).string();
}

std::string damagedCopyFileName(const std::string& levelFile)
{
    return recoveryFileName(levelFile) + ".damaged";
}

void removeLeftoverTemporaries(const std::vector<std::string>& levelFiles)
{
    // The files each folder should hold, so that every folder is read once however many
    // levels it holds.
    std::map<fs::path, std::set<std::string>> levelsIn;
    for (const std::string& levelFile : levelFiles) {
        const fs::path target(followLinks(levelFile));
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        levelsIn[folder].insert(target.filename().string());
    }
    const std::string infix = SaveTemporaryInfix;
    const size_t olderSuffixLength = 1 + TemporarySuffixLength;
    for (const auto& [folder, names] : levelsIn) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const size_t at = name.rfind(infix);
            const bool ours = at != std::string::npos && names.count(name.substr(0, at)) != 0 &&
                              isRandomSuffix(name.substr(at + infix.size()));
            const bool older = !ours && name.size() > olderSuffixLength &&
                               name[name.size() - olderSuffixLength] == '.' &&
                               names.count(name.substr(0, name.size() - olderSuffixLength)) != 0 &&
                               isRandomSuffix(name.substr(name.size() - TemporarySuffixLength));
            if ((!ours && !older) || it->is_symlink(error) || !it->is_regular_file(error))
                continue;
            const std::string path = (folder / name).string();
            if (older) {
                // Older saves named their temporary files so; a designer's own copy may be
                // named the same way, so it is only pointed out.
                std::cerr << path << ": left alone; if it is the temporary file of an interrupted save, delete it\n";
            } else if (::unlink(path.c_str()) == 0) {
                std::cerr << path << ": removed, the temporary file of a save that did not finish\n";
            } else {
                std::cerr << path << ": the temporary file of a save that did not finish cannot be removed ("
                          << std::strerror(errno) << ")\n";
            }
        }
    }
}

namespace {
// Keeps a damaged level file in the recovery folder before a save replaces it; "" or why not.
std::string keepDamagedFile(const Map& level)
{
    if (!existsOnDisk(level.fileName))
        return "";
    const std::string copy = damagedCopyFileName(level.fileName);
    std::string bytes;
    if (!readWhole(level.fileName, bytes))
        return describe(("the damaged file cannot be read to keep it in " + copy).c_str(), errno);
    const std::string problem = writeRecoveryFile(copy, bytes);
    if (!problem.empty())
        return "the damaged file cannot be kept in " + copy + " first: " + problem;
    std::cerr << level.fileName << ": the damaged file is kept in " << copy << "\n";
    return "";
}
}

SaveReport saveLevels(const std::vector<std::unique_ptr<Map>>& levels)
{
    std::vector<std::string> files;
    for (const auto& level : levels)
        files.push_back(level->fileName);
    removeLeftoverTemporaries(files);

    SaveReport report;
    for (const auto& level : levels) {
        std::string problem;
        if (level->loadProblem != LoadProblemNone && !level->unsavedEdits) {
            problem = "it did not load whole (" + level->loadProblemText + "); the file is left as it was";
        } else if (level->loadProblem != LoadProblemNone) {
            problem = keepDamagedFile(*level);
        }
        if (!problem.empty()) {
            std::cerr << level->fileName << ": level not saved, " << problem << "\n";
            report.notSaved.push_back({level->fileName, problem});
            continue;
        }
        if (level->save())
            ++report.savedCount;
        else
            report.notSaved.push_back({level->fileName, level->saveProblem});
    }
    return report;
}

SaveReport keepRecoveryCopies(const std::vector<std::unique_ptr<Map>>& levels)
{
    SaveReport report;
    for (const auto& level : levels) {
        if (!level->unsavedEdits)
            continue;
        const std::string copy = recoveryFileName(level->fileName);
        const std::string problem = writeRecoveryFile(copy, level->serialize());
        if (!problem.empty()) {
            std::cerr << level->fileName << ": unsaved edits could not be kept in " << copy << ", " << problem
                      << "\n";
            report.notSaved.push_back({level->fileName, "cannot keep its unsaved edits in " + copy + ", " + problem});
            continue;
        }
        std::cerr << level->fileName << ": unsaved edits kept in " << copy << "; copy it over " << level->fileName
                  << " to bring them back\n";
        ++report.savedCount;
    }
    return report;
}

std::string retireLevelFile(const std::string& levelFile)
{
    if (!existsOnDisk(levelFile))
        return "";
    const std::string base = recoveryFileName(levelFile) + ".retired";
    std::string copy = base;
    for (int n = 2; existsOnDisk(copy); ++n)
        copy = base + "-" + std::to_string(n);
    std::string problem = makeFolderFor(copy);
    if (problem.empty() && ::rename(levelFile.c_str(), copy.c_str()) != 0)
        problem = describe(("cannot move it to " + copy).c_str(), errno);
    if (!problem.empty()) {
        std::cerr << levelFile << ": no longer used, but " << problem << "; it is left as it was\n";
        return problem;
    }
    syncFolderOf(copy);
    std::cerr << levelFile << ": no longer used by the tower, moved to " << copy << "\n";
    return "";
}

std::string writeLevelCount(const std::string& worldFile, int32_t count)
{
    const std::string problem = replaceFileContents(worldFile, std::to_string(count) + "\n");
    if (!problem.empty())
        std::cerr << worldFile << ": level count not saved, " << problem << "\n";
    return problem;
}
