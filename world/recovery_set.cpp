/*
 * Keeps unsaved edits in a recovery folder and finds them again. writeRecoverySet builds a set in
 * a scratch folder made by mkdtemp and then renames it to a stamped name, so a listing never meets
 * a half-written set. listRecoverySets reads those folders and also loose per-level copies named
 * levelNNN.map.<stamp>, groups the copies by their exact suffix, and returns everything newest
 * first. newerKeptEdits makes one pass over the same folder, compares modification times in
 * nanoseconds with the tower's files and the levels' files, and sweeps away what unfinished writes
 * left behind. readRecoverySet and deleteRecoverySet work on a listed set's files in its sorted
 * level order.
 */
#include "world/recovery_set.h"

#include "assets/regular_file.h"
#include "world/level_count.h"
#include "world/level_saver.h"
#include "world/map.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Every set folder holds this file, so a finished set is never empty; the rename in
// writeRecoverySet relies on that to refuse a name already taken.
constexpr const char* SetWorldFile = "world.txt";
constexpr const char* LevelPrefix = "level";
constexpr const char* LevelSuffix = ".map";
constexpr mode_t NewFolderMode = 0777;
constexpr mode_t NewFileMode = 0666;
// After the bare stamp, suffixes -2 up to this count are tried before writeRecoverySet gives up
// for that second.
constexpr int MaxSetsPerSecond = 999;
// "20261217-103015"
constexpr size_t StampLength = 15;
// A stamp is eight digits, a dash, then six digits; the dash sits at this index.
constexpr size_t DateLength = 8;
// The random part of a set's scratch folder's name, from mkdtemp.
constexpr size_t ScratchSuffixLength = 6;
// A set's scratch folder older than this was left by a game that was cut off.
constexpr int64_t StaleScratchSeconds = 600;

// Appends the C library's message for the errno value in parentheses.
std::string describe(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}

// Local time in the strftime form that stampAt accepts; localtime_r fills a local struct, so no
// shared static buffer is used.
std::string nowStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// True only for a non-empty range [from, to) that lies inside text and is made wholly of decimal
// digits; an empty range is false, so a bare trailing dash is rejected by the callers.
bool digits(const std::string& text, size_t from, size_t to)
{
    if (to > text.size() || from >= to)
        return false;
    for (size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// "20261217-103015" (perhaps "-2" after it) at the start of text; the 15 characters or "".
std::string stampAt(const std::string& text)
{
    // Digits are checked up to DateLength first, so text[DateLength] is read only after at least
    // eight characters have been seen and the size check has passed; any text shorter than fifteen
    // characters gives an empty result.
    if (!digits(text, 0, DateLength) || text.size() < StampLength || text[DateLength] != '-' ||
        !digits(text, DateLength + 1, StampLength))
        return "";
    return text.substr(0, StampLength);
}

// "2026-12-17 10:30:15" for "20261217-103015".
std::string readable(const std::string& stamp)
{
    // Takes fixed slices of a stamp that stampAt has already checked, skipping the dash at index
    // eight; a string shorter than that would make substr throw.
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
           stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

// The level number of "level007.map" (and of "level007.map.<stamp>" when rest is given).
bool levelNumber(const std::string& name, int32_t& k, std::string* rest)
{
    // For level007.map, the prefix is five characters long, .map is found at index eight, and the
    // digits between are 007, so k is 7; more than nine digits are refused, so the strtol result
    // fits in int32_t.
    const size_t prefix = std::strlen(LevelPrefix);
    const size_t dot = name.find(LevelSuffix, prefix);
    if (name.compare(0, prefix, LevelPrefix) != 0 || dot == std::string::npos || !digits(name, prefix, dot) ||
        dot - prefix > 9)
        return false;
    k = static_cast<int32_t>(std::strtol(name.c_str() + prefix, nullptr, 10));
    const size_t after = dot + std::strlen(LevelSuffix);
    // Without rest, the name must end right after .map; with rest, it must continue with a dot,
    // and whatever follows that dot is handed back unchecked and may be empty.
    if (rest == nullptr)
        return after == name.size();
    if (after >= name.size() || name[after] != '.')
        return false;
    *rest = name.substr(after + 1);
    return true;
}

bool writeFileIn(const std::string& path, const std::string& text)
{
    // O_EXCL refuses a name that already exists and O_NOFOLLOW refuses a symbolic link, so only a
    // file this call creates gets written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; any other failure stops the loop with ok false.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The errno of a write or fsync failure is saved before close can change it; a failing close
    // also makes the result false, and errno is set to 0 on success.
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    errno = ok ? 0 : error;
    return ok;
}

// The part after a level's name in a copy of its edits: "20261217-103015", perhaps "-N".
bool isCopyStamp(const std::string& rest)
{
    // Accepts exactly a stamp, or a stamp followed by a dash and one or more digits: stamp-12
    // passes, but stamp- and stamp-x do not.
    return !stampAt(rest).empty() &&
           (rest.size() == StampLength || (rest[StampLength] == '-' && digits(rest, StampLength + 1, rest.size())));
}

// The scratch folder of a set being written: "." + the prefix + six random characters.
bool isSetScratch(const std::string& name)
{
    // Matches only the shape mkdtemp gives a scratch folder: a dot, the set prefix, then exactly
    // six letters or digits; a finished set has no leading dot and never matches.
    const std::string start = std::string(".") + RecoverySetPrefix;
    if (name.size() != start.size() + ScratchSuffixLength || name.compare(0, start.size(), start) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

int64_t nanoseconds(const struct stat& info)
{
    // Modification time as a single nanosecond count, so two changes within the same second still
    // compare in order.
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// When the file last changed; -1 when it is not there.
int64_t modifiedAt(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? nanoseconds(info) : -1;
}

// The grid of a level file's text: its size, then exactly its cells.
bool parseLevel(const std::string& text, LevelGrid& grid)
{
    // For example, the text 2 1 1 5 0 gives a 2 by 1 grid of one layer with cells 5 and 0; a third
    // cell, a missing cell, or a negative or oversized size makes the parse false.
    std::istringstream in(text);
    int64_t w = 0, d = 0, l = 0;
    if (!(in >> w >> d >> l) || w < 0 || d < 0 || l < 0 || w > MaxLevelSide || d > MaxLevelSide ||
        l > MaxLevelLayers)
        return false;
    grid.width = static_cast<int32_t>(w);
    grid.depth = static_cast<int32_t>(d);
    grid.layerCount = static_cast<int32_t>(l);
    // The cell count is the product of the three bounded sizes, computed in 64 bits.
    grid.cells.assign(static_cast<size_t>(w * d * l), 0);
    for (int32_t& cell : grid.cells) {
        if (!(in >> cell))
            return false;
    }
    // Only whitespace may follow the last cell; if anything else is left, eof is not reached and
    // the parse fails.
    return (in >> std::ws).eof();
}
}

std::string writeRecoverySet(const std::string& recoveryFolder, int32_t levelCount,
                             const std::vector<std::pair<int32_t, std::string>>& levels, std::string& folder)
{
    // An existing recovery folder is accepted; any other mkdir error ends the call before anything
    // is written.
    if (::mkdir(recoveryFolder.c_str(), NewFolderMode) != 0 && errno != EEXIST)
        return describe("cannot make the folder " + recoveryFolder, errno);
    // Written whole under a name of its own first: a set cut off half way is never listed.
    std::string scratch = (fs::path(recoveryFolder) / (std::string(".") + RecoverySetPrefix + "XXXXXX")).string();
    // mkdtemp replaces the six X characters of scratch in place and creates the folder, so scratch
    // now names it.
    if (::mkdtemp(scratch.data()) == nullptr)
        return describe("cannot write in " + recoveryFolder, errno);
    // Every failure after this point removes the scratch folder and everything written into it,
    // ignoring errors from that removal.
    auto fail = [&](const std::string& problem) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        return problem;
    };
    if (!writeFileIn((fs::path(scratch) / SetWorldFile).string(), std::to_string(levelCount) + "\n"))
        return fail(describe("cannot write in " + recoveryFolder, errno));
    for (const auto& [k, text] : levels) {
        char name[64];
        // Numbers are zero-padded to three digits, so level 7 becomes level007.map, the form
        // levelNumber reads back; larger numbers simply take more digits.
        std::snprintf(name, sizeof name, "%s%03d%s", LevelPrefix, k, LevelSuffix);
        if (!writeFileIn((fs::path(scratch) / name).string(), text))
            return fail(describe("cannot write the copy of level " + std::to_string(k), errno));
    }
    // The final name is the prefix plus the current local stamp; a second set in the same second
    // goes to -2, then -3, and so on.
    const std::string base = (fs::path(recoveryFolder) / (RecoverySetPrefix + nowStamp())).string();
    for (int n = 1; n <= MaxSetsPerSecond; ++n) {
        folder = n == 1 ? base : base + "-" + std::to_string(n);
        // A folder renamed onto a name that exists fails instead of replacing it when that
        // one is not empty, and every set holds its world file.
        if (::rename(scratch.c_str(), folder.c_str()) == 0) {
            // The recovery folder itself is synced so that the rename survives a crash; if it
            // cannot be opened, that is ignored, because the set is already in place.
            const int fd = ::open(recoveryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            return "";
        }
        // EEXIST and ENOTEMPTY both mean another set holds the name, so the next suffix is tried;
        // any other error aborts.
        if (errno != EEXIST && errno != ENOTEMPTY)
            return fail(describe("cannot name the set " + folder, errno));
    }
    return fail("too many sets in " + recoveryFolder + " this second");
}

std::vector<RecoverySet> listRecoverySets(const std::string& recoveryFolder)
{
    std::vector<std::pair<std::string, RecoverySet>> found; // sorted by name: stamp, then -N
    std::map<std::string, RecoverySet> copies;               // per-level copies by their exact stamp
    std::error_code error;
    const size_t prefix = std::strlen(RecoverySetPrefix);
    // Iteration stops quietly at the first error, so an unreadable folder gives an empty or
    // partial list rather than a failure.
    for (fs::directory_iterator it(recoveryFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // An entry counts as a set folder only if it starts with the prefix, is a directory and
        // has a valid stamp right after the prefix; the part after the prefix becomes its sort
        // key.
        if (name.compare(0, prefix, RecoverySetPrefix) == 0 && it->is_directory(ignored)) {
            const std::string stamp = stampAt(name.substr(prefix));
            if (stamp.empty())
                continue;
            RecoverySet set;
            set.path = it->path().string();
            set.time = readable(stamp);
            // A folder whose world file cannot be read is skipped entirely rather than listed.
            const FileRead world = readFileStart((it->path() / SetWorldFile).string(), WorldFileReadBytes);
            if (!world.read)
                continue;
            TextStream count(world.contents);
            std::string problem;
            set.levelCount = readLevelCountKeepingProblem(count, problem);
            std::error_code inner;
            for (fs::directory_iterator level(it->path(), inner), stop; !inner && level != stop;
                 level.increment(inner)) {
                int32_t k = 0;
                // Only level files numbered below the count from the world file are taken; they
                // are gathered in directory order and sorted further down.
                if (levelNumber(level->path().filename().string(), k, nullptr) && k < set.levelCount) {
                    set.levels.push_back(k);
                    set.files.push_back(level->path().string());
                }
            }
            found.emplace_back(name.substr(prefix), std::move(set));
            continue;
        }
        int32_t k = 0;
        std::string rest;
        // A loose per-level copy must be a non-empty regular file named levelNNN.map followed by a
        // dot and a suffix.
        if (!levelNumber(name, k, &rest) || !it->is_regular_file(ignored) || it->file_size(ignored) == 0)
            continue;
        const std::string stamp = stampAt(rest);
        // Only a copy of edits: not a damaged file's, nor a retired level.
        if (stamp.empty() || (rest.size() > StampLength && (rest[StampLength] != '-' ||
                                                            !digits(rest, StampLength + 1, rest.size()))))
            continue;
        // Copies that share the same suffix (stamp plus any -N) are gathered into one set, whose
        // levelCount stays -1.
        RecoverySet& set = copies[rest];
        set.time = readable(stamp);
        set.levels.push_back(k);
        set.files.push_back(it->path().string());
    }
    for (auto& [stamp, set] : copies)
        found.emplace_back(stamp, std::move(set));
    for (auto& [stamp, set] : found) {
        // "-2" after a stamp sorts after it: pad the number so that -10 follows -9.
        const size_t dash = stamp.size() > StampLength ? StampLength + 1 : stamp.size();
        const std::string number = stamp.substr(dash);
        stamp = stamp.substr(0, StampLength) + std::string(10 - std::min<size_t>(10, number.size()), '0') + number;
        // Levels and files are permuted together through an index order, so each file stays paired
        // with its level number.
        std::vector<size_t> order(set.levels.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const std::vector<int32_t>& levels = set.levels;
        std::sort(order.begin(), order.end(), [&levels](size_t a, size_t b) { return levels[a] < levels[b]; });
        RecoverySet sorted = set;
        for (size_t i = 0; i < order.size(); ++i) {
            sorted.levels[i] = set.levels[order[i]];
            sorted.files[i] = set.files[order[i]];
        }
        set = std::move(sorted);
        // Per-level copies are named by their first.
        if (set.levelCount < 0)
            set.path = set.files.front();
    }
    // Descending key order puts the newest stamp first and, within one second, the highest suffix
    // first; folder sets and copy groups interleave by time.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RecoverySet> sets;
    for (auto& entry : found)
        sets.push_back(std::move(entry.second));
    return sets;
}

NewerKeptEdits newerKeptEdits(const std::string& recoveryFolder, const std::vector<std::string>& levelFiles,
                              const std::vector<std::string>& towerFiles)
{
    NewerKeptEdits news;
    // When each level's file last changed, by its name in the recovery folder; -1 when gone.
    std::map<std::string, int64_t> levelChanged;
    // Keyed by bare file name, so a copy's name with its suffix removed finds its level.
    for (const std::string& levelFile : levelFiles)
        levelChanged[fs::path(levelFile).filename().string()] = modifiedAt(levelFile);
    // The tower's latest change, starting at 0, so a missing tower file's -1 never lowers it.
    int64_t tower = 0;
    for (const std::string& file : towerFiles)
        tower = std::max(tower, modifiedAt(file));
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::vector<std::pair<int64_t, std::string>> copies;
    std::error_code error;
    for (fs::directory_iterator it(recoveryFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        struct stat info {};
        if (isUnfinishedSave(name)) {
            // Such a name is removed only when lstat shows a regular file; a link or folder with
            // that name stays.
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
                std::cerr << path << ": removed, the temporary file of a save that did not finish\n";
            continue;
        }
        // A scratch folder is removed only when lstat shows a directory last changed more than
        // StaleScratchSeconds (600 s) ago.
        if (isSetScratch(name)) {
            // A set being written by a game beside this one is minutes younger than this.
            if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                now - static_cast<int64_t>(info.st_mtim.tv_sec) > StaleScratchSeconds) {
                std::error_code ignored;
                fs::remove_all(path, ignored);
                std::cerr << path << ": removed, a recovery set that was never finished\n";
            }
            continue;
        }
        if (name.compare(0, std::strlen(RecoverySetPrefix), RecoverySetPrefix) == 0) {
            // A set counts only when its folder changed after the tower's latest file change and
            // its world file can be read; stat follows a link here, unlike the removals above.
            if (stampAt(name.substr(std::strlen(RecoverySetPrefix))).empty() || ::stat(path.c_str(), &info) != 0 ||
                !S_ISDIR(info.st_mode) || nanoseconds(info) <= tower)
                continue;
            news.sets += readFileStart((it->path() / SetWorldFile).string(), WorldFileReadBytes).read ? 1 : 0;
            continue;
        }
        // levelNNN.map.<stamp>, perhaps -N after it: a copy of edits, not a damaged file's.
        int32_t k = 0;
        std::string rest;
        if (!levelNumber(name, k, &rest) || !isCopyStamp(rest))
            continue;
        // Strips the dot and suffix to get the level's own file name, so level007.map.<stamp>
        // looks up level007.map; copies of levels not passed in are ignored.
        const auto level = levelChanged.find(name.substr(0, name.size() - rest.size() - 1));
        if (level == levelChanged.end())
            continue;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
            continue;
        // A copy is kept when its level's file is gone, or when the copy was written after that
        // file last changed.
        if (level->second < 0 || nanoseconds(info) > level->second)
            copies.emplace_back(nanoseconds(info), path);
    }
    // Pairs sort by time, then by path, which gives oldest first.
    std::sort(copies.begin(), copies.end());
    for (auto& [time, path] : copies) {
        // Only these few are read: a copy cut off by an older version is no level to offer.
        LevelGrid grid;
        const FileRead read = readRegularFile(path, MaxLevelFileBytes);
        if (read.read && parseLevel(read.contents, grid))
            news.copies.push_back(std::move(path));
    }
    return news;
}

std::string readRecoverySet(const RecoverySet& set, std::vector<LevelGrid>& grids)
{
    // grids is emptied first; on failure it keeps the grids of the files before the bad one.
    grids.clear();
    for (const std::string& file : set.files) {
        const FileRead read = readRegularFile(file, MaxLevelFileBytes);
        if (!read.read)
            return file + ": " + read.refusal("level copy");
        LevelGrid grid;
        if (!parseLevel(read.contents, grid))
            return file + ": not a whole level";
        grids.push_back(std::move(grid));
    }
    return "";
}

std::string deleteRecoverySet(const RecoverySet& set)
{
    for (const std::string& file : set.files) {
        // A file that is already gone counts as deleted, so a deletion cut off half way can be run
        // again.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return describe("cannot delete " + file, errno);
    }
    // Only a folder set (levelCount not -1) has a world file and a folder to remove; rmdir fails
    // if anything else remains inside.
    if (set.levelCount >= 0) {
        const std::string world = (fs::path(set.path) / SetWorldFile).string();
        if (::unlink(world.c_str()) != 0 && errno != ENOENT)
            return describe("cannot delete " + world, errno);
        if (::rmdir(set.path.c_str()) != 0)
            return describe("cannot delete the folder " + set.path, errno);
    }
    return "";
}

std::string folderAsSeen(const std::string& path)
{
    const fs::path given(path);
    // Only the first path component is examined: when it is a symbolic link, its stored target
    // text replaces it and the remaining components are appended; otherwise the path comes back
    // unchanged.
    auto part = given.begin();
    if (part == given.end())
        return path;
    const fs::path first = *part;
    struct stat info {};
    if (::lstat(first.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::string target(static_cast<size_t>(PATH_MAX), '\0');
    // readlink adds no terminator, so the buffer is cut to the n bytes it returned.
    const ssize_t n = ::readlink(first.c_str(), target.data(), target.size());
    if (n <= 0)
        return path;
    target.resize(static_cast<size_t>(n));
    fs::path seen(target);
    for (++part; part != given.end(); ++part)
        seen /= *part;
    return seen.string();
}
