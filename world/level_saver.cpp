/*
 * Writes edited levels back to their files and keeps what it cannot write in a recovery folder
 * beside each level file. saveLevels first clears temporary files left by interrupted saves. Then,
 * for each level with unsaved edits that goes back to its own file, it checks whether that file
 * changed on disk since it was read; if so, the edits go to a time-stamped recovery copy instead.
 * A level loaded with a problem has its damaged file copied there before save() overwrites it.
 * Map's recoveryCopy and recoveryCopyEdits let repeated calls reuse one copy for the same edits.
 */
#include "world/level_saver.h"

#include "assets/regular_file.h"
#include "world/file_stamp.h"
#include "world/map.h"
#include "world/staged_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// More links than this in a row is a loop.
constexpr int MaxLinkHops = 40;
// Recovery copies of one level written within the same second.
constexpr int MaxCopiesPerSecond = 999;

// True only for exactly TemporarySuffixLength letters or digits, so a tail holding a dot, dash or
// other mark is never taken for a random suffix.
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
    // Only the last folder is made, not its parents; one that already exists counts as made, and a
    // path with no folder part needs nothing.
    if (!folder.empty() && ::mkdir(folder.c_str(), NewFolderMode) != 0 && errno != EEXIST)
        return describeError("cannot make the folder " + folder, errno);
    return "";
}

// "20261217-103015": when a recovery copy was written, in local time, sorting by name.
std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local tm rather than a shared static buffer.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool existsOnDisk(const std::string& path)
{
    struct stat info {};
    // lstat, not stat: a link counts as present even when what it points at is gone.
    return ::lstat(path.c_str(), &info) == 0;
}
}

std::string followLinks(const std::string& path)
{
    std::string current = path;
    // Stops at the first path that is missing, is not a link or cannot be read by readlink, and
    // returns it; a chain longer than MaxLinkHops returns wherever the last hop led.
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return current;
        // readlink adds no terminating zero, so the string is cut to the byte count it reports.
        target.resize(static_cast<size_t>(n));
        // A relative link is relative to the folder that holds it.
        const fs::path next(target);
        // A link a/level.map pointing at ../shared/level.map leads to a/../shared/level.map, which
        // the next hop examines.
        current = next.is_absolute() ? target : (fs::path(current).parent_path() / next).string();
    }
    return current;
}

std::string replaceFileContents(const std::string& path, const std::string& text)
{
    // The target is replaced, not the link, so a link keeps pointing at the same name, which now
    // holds the new text.
    const std::string target = followLinks(path);

    const StagedFile staged = stageBeside(target, text);
    if (staged.failure == StageFailureReadOnly)
        return staged.problem + "; it is left as it was";
    if (staged.failure == StageFailureWrite)
        return staged.problem + "; the old file is unchanged";
    if (staged.failure != StageFailureNone)
        return staged.problem;
    // The rename is the step that swaps the file in; when it fails the staged file is unlinked so
    // no temporary is left beside the target.
    if (::rename(staged.path.c_str(), target.c_str()) != 0) {
        // errno is saved first, since unlink may overwrite it.
        const int renameError = errno;
        ::unlink(staged.path.c_str());
        return describeError("cannot replace the file", renameError) + "; the old file is unchanged";
    }
    syncFolderOf(target);
    return "";
}

std::string recoveryFileName(const std::string& levelFile)
{
    const fs::path file(levelFile);
    // levels/level007.map gives levels/RecoveryFolderName/level007.map, so each folder's levels
    // share one recovery folder.
    return (file.parent_path() / RecoveryFolderName / file.filename()).string();
}

std::string writeRecoveryCopy(const std::string& levelFile, const std::string& suffix, const std::string& text,
                              std::string& path)
{
    // The base is the recovery name, a dot and the local time stamp; any -n count and then the
    // suffix follow it.
    const std::string base = recoveryFileName(levelFile) + "." + timeStamp();
    const std::string problem = makeFolderFor(base);
    if (!problem.empty())
        return problem;
    // Two copies in the same second get -2, -3 ...: a copy never replaces another.
    for (int n = 1; n <= MaxCopiesPerSecond; ++n) {
        // Three copies in one second with suffix S are named base+S, base-2+S and base-3+S.
        path = base + (n == 1 ? "" : "-" + std::to_string(n)) + suffix;
        if (writeNewFileWhole(path, text))
            return "";
        // Only EEXIST moves on to the next number; any other errno ends the search with its
        // description.
        if (errno != EEXIST)
            return describeError("cannot write " + path, errno);
    }
    // Reached only when all MaxCopiesPerSecond names for this second are taken.
    return "too many copies in " + fs::path(base).parent_path().string() + " this second";
}

bool isUnfinishedSave(const std::string& name)
{
    const size_t infix = std::strlen(SaveTemporaryInfix);
    // The name must be longer than infix plus suffix, so something stands before the infix.
    if (name.size() <= infix + TemporarySuffixLength)
        return false;
    // With an infix of 3 characters and a suffix of 6, a 20-character name has its infix at 11 and
    // its suffix at 14.
    const size_t at = name.size() - TemporarySuffixLength - infix;
    return name.compare(at, infix, SaveTemporaryInfix) == 0 && isRandomSuffix(name.substr(at + infix));
}

void removeUnfinishedSaves(const std::string& folder)
{
    std::error_code error;
    // A folder that cannot be opened, or an error while reading it, ends the loop without a
    // message.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // A failed type check reads as false, so the entry is passed over; links are skipped even
        // when their name matches.
        if (!isUnfinishedSave(name) || it->is_symlink(kind) || !it->is_regular_file(kind))
            continue;
        // A failed unlink is passed over without a message.
        if (::unlink(it->path().c_str()) == 0)
            std::cerr << it->path().string() << ": removed, the temporary file of a save that did not finish\n";
    }
}

void removeLeftoverTemporaries(const std::vector<std::string>& levelFiles)
{
    // The files each folder should hold, so that every folder is read once however many
    // levels it holds.
    std::map<fs::path, std::set<std::string>> levelsIn;
    for (const std::string& levelFile : levelFiles) {
        // Leftovers are looked for in the folder of the file the level's links lead to, and under
        // that file's name.
        const fs::path target(followLinks(levelFile));
        // A bare file name has an empty parent; "." stands for the current folder so the directory
        // iterator has something to open.
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        levelsIn[folder].insert(target.filename().string());
    }
    // The level and the random part around an infix: "level007.map" + infix + "a1B2c3".
    auto leftoverOf = [](const std::set<std::string>& names, const std::string& name, const std::string& infix) {
        // at is where the infix would start: the length less suffix and infix. A name too short
        // for both gives npos and no match; "level007.map" + infix + six letters matches only when
        // "level007.map" is one of this folder's level names.
        const size_t at = name.size() >= infix.size() + TemporarySuffixLength
                              ? name.size() - TemporarySuffixLength - infix.size()
                              : std::string::npos;
        return at != std::string::npos && name.compare(at, infix.size(), infix) == 0 &&
               names.count(name.substr(0, at)) != 0 && isRandomSuffix(name.substr(at + infix.size()));
    };
    for (const auto& [folder, names] : levelsIn) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // A name matching the current infix is removed; one that matches only the older infix
            // or a plain dot is just reported.
            const bool ours = leftoverOf(names, name, SaveTemporaryInfix);
            // Older saves named their temporary files so; a designer's own copy may be
            // named the same way (level007.map.saving-backup), so it is only pointed out.
            const bool older = !ours && (leftoverOf(names, name, OldSaveTemporaryInfix) || leftoverOf(names, name, "."));
            if ((!ours && !older) || it->is_symlink(error) || !it->is_regular_file(error))
                continue;
            const std::string path = (folder / name).string();
            if (older) {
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
    // No file on disk means nothing to keep, and the save goes ahead.
    if (!existsOnDisk(level.fileName))
        return "";
    // Only what a level could be is copied: not a pipe's endless stream, not a device.
    const FileRead read = readRegularFile(level.fileName, MaxLevelFileBytes);
    if (!read.read)
        return "the damaged file cannot be read to keep it (" + read.reason + ")";
    std::string copy;
    // DamagedCopySuffix follows the time stamp and any count, setting a damaged copy's name apart
    // from a copy of edits, which has none.
    const std::string problem = writeRecoveryCopy(level.fileName, DamagedCopySuffix, read.contents, copy);
    if (!problem.empty())
        return "the damaged file cannot be kept in the recovery folder first: " + problem;
    std::cerr << level.fileName << ": the damaged file is kept in " << copy << "\n";
    return "";
}

// Writes a recovery copy of the level's grid, unless its last copy holds these edits
// already (fresh is false then); "" or why not.
std::string keepCopyOf(Map& level, std::string& copy, bool& fresh)
{
    fresh = false;
    // The last copy is reused only when it was written at the current editCount and is still on
    // disk; later edits or a deleted copy give a new one.
    if (!level.recoveryCopy.empty() && level.recoveryCopyEdits == level.editCount && existsOnDisk(level.recoveryCopy)) {
        copy = level.recoveryCopy;
        return "";
    }
    fresh = true;
    // What is copied is the grid as serialize() gives it, not the file on disk.
    const std::string problem = writeRecoveryCopy(level.fileName, "", level.serialize(), copy);
    if (problem.empty()) {
        // Remembered only on success, so a failed copy is tried afresh next time.
        level.recoveryCopy = copy;
        level.recoveryCopyEdits = level.editCount;
    }
    return problem;
}
}

SaveReport saveLevels(const std::vector<std::unique_ptr<Map>>& levels)
{
    std::vector<std::string> files;
    for (const auto& level : levels)
        files.push_back(level->fileName);
    // Leftovers are cleared for every level's file, edited or not, before any save here runs.
    removeLeftoverTemporaries(files);

    SaveReport report;
    for (const auto& level : levels) {
        if (!level->unsavedEdits)
            continue;
        // A level under a new number writes over the file of a level that moved or was
        // retired: only a level saved back to the file it came from can find it changed.
        const bool ownFile = level->sourceFile == level->fileName;
        if (ownFile && changedSince(level->fileName, level->fileStamp)) {
            // Someone else's change on disk wins over the editor's copy in memory, which
            // goes to the recovery folder.
            const std::string why = "the file changed on disk since it was read";
            // A refused level is listed in refused and also in kept or notSaved, depending on
            // whether its copy could be written; nothing here clears its unsavedEdits.
            report.refused.push_back({level->fileName, why});
            std::string copy;
            bool fresh = false;
            const std::string problem = keepCopyOf(*level, copy, fresh);
            if (problem.empty()) {
                report.kept.push_back({level->fileName, copy});
                std::cerr << level->fileName << ": level not saved, " << why << "; the edits are kept in " << copy
                          << "\n";
            } else {
                report.notSaved.push_back({level->fileName, why + "; the edits cannot be kept: " + problem});
                std::cerr << level->fileName << ": level not saved, " << why << "; the edits cannot be kept: "
                          << problem << "\n";
            }
            continue;
        }
        if (ownFile && level->loadProblem != LoadProblemNone) {
            // For ownFile, level.fileName is the very file the load problem was found in, so that
            // file is what gets kept.
            const std::string problem = keepDamagedFile(*level);
            if (!problem.empty()) {
                std::cerr << level->fileName << ": level not saved, " << problem << "\n";
                report.notSaved.push_back({level->fileName, problem});
                continue;
            }
        }
        if (level->save())
            ++report.savedCount;
        else
            report.notSaved.push_back({level->fileName, level->saveProblem});
    }
    return report;
}

// Writes no level file: every level with unsaved edits gets a recovery copy, and the line telling
// how to bring it back is printed only for a fresh copy, so calling this again without new edits
// stays quiet.
SaveReport keepRecoveryCopies(const std::vector<std::unique_ptr<Map>>& levels)
{
    SaveReport report;
    for (const auto& level : levels) {
        if (!level->unsavedEdits)
            continue;
        std::string copy;
        bool fresh = false;
        const std::string problem = keepCopyOf(*level, copy, fresh);
        if (!problem.empty()) {
            std::cerr << level->fileName << ": unsaved edits could not be kept, " << problem << "\n";
            report.notSaved.push_back({level->fileName, problem});
            continue;
        }
        report.kept.push_back({level->fileName, copy});
        if (!fresh)
            continue;
        std::cerr << level->fileName << ": unsaved edits kept in " << copy << "; copy it over " << level->fileName
                  << " to bring them back\n";
    }
    return report;
}

std::string retireLevelFile(const std::string& levelFile)
{
    // A level file already gone has nothing to retire and counts as done.
    if (!existsOnDisk(levelFile))
        return "";
    // The file keeps its name with .retired added; later retirements of the same name take
    // .retired-2, .retired-3 and so on.
    const std::string base = recoveryFileName(levelFile) + ".retired";
    std::string copy = base;
    for (int n = 2; existsOnDisk(copy); ++n)
        copy = base + "-" + std::to_string(n);
    // The recovery folder is made before the rename; a failure from either leaves the level file
    // where it was.
    std::string problem = makeFolderFor(copy);
    if (problem.empty() && ::rename(levelFile.c_str(), copy.c_str()) != 0)
        problem = describeError("cannot move it to " + copy, errno);
    if (!problem.empty()) {
        std::cerr << levelFile << ": no longer used, but " << problem << "; it is left as it was\n";
        return problem;
    }
    // Run only after a successful rename, on the folder that now holds the retired file.
    syncFolderOf(copy);
    std::cerr << levelFile << ": no longer used by the tower, moved to " << copy << "\n";
    return "";
}

std::string writeLevelCount(const std::string& worldFile, int32_t count)
{
    // The count goes through replaceFileContents as decimal digits and a newline, so links to the
    // world file are followed and it changes only by a rename.
    const std::string problem = replaceFileContents(worldFile, std::to_string(count) + "\n");
    if (!problem.empty())
        std::cerr << worldFile << ": level count not saved, " << problem << "\n";
    return problem;
}
