#include "towerfile/tower_import.h"

#include "check/tower_reader.h"
#include "towerfile/tower_file_reader.h"
#include "towerfile/tower_file_rules.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr mode_t FolderMode = 0777;
constexpr const char* ScratchPattern = ".import-XXXXXX";
// Past this many towers of one name, the name is not tried further.
constexpr int MostNumberedNames = 1000;
// A player's files and folders in a shipped tower's place, never linked into another.
constexpr const char* PlayerOnlyNames[] = {"records.txt", "recovery", "replays"};

// Whether a shipped entry is one of the shipped tower's own levels or world, or of a
// player's: the launcher links only the assets into a tower of the player's choosing.
bool linkedFromShipped(const std::string& name)
{
    for (const char* own : PlayerOnlyNames)
        if (name == own)
            return false;
    const TowerEntryKind kind = towerEntryKind(name);
    return !name.empty() && name[0] != '.' && kind != TowerEntryWorld && kind != TowerEntryLevel &&
           kind != TowerEntryChapters;
}

// Each shipped asset the tower has no file of its own for becomes a link to the shipped one,
// where it really is.
void linkShippedAssets(const fs::path& tower, const std::string& shippedFolder)
{
    if (shippedFolder.empty())
        return;
    std::error_code error;
    const fs::path shipped = fs::canonical(shippedFolder, error);
    if (error)
        return;
    for (fs::directory_iterator it(shipped, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code missing;
        if (!linkedFromShipped(name) || fs::exists(fs::symlink_status(tower / name, missing)))
            continue;
        fs::create_symlink(it->path(), tower / name, missing);
    }
}

// Renames scratch to the first free name of folder/name, name-2 and on; the path, or empty.
std::string renameIntoPlace(const fs::path& scratch, const fs::path& folder, const std::string& name)
{
    for (int n = 1; n <= MostNumberedNames; ++n) {
        const fs::path place = folder / (n == 1 ? name : name + "-" + std::to_string(n));
        // Never over a tower: rename() would replace an empty folder of that name.
        if (renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, place.c_str(), RENAME_NOREPLACE) == 0)
            return place.string();
        if (errno != EEXIST && errno != ENOTEMPTY)
            return "";
    }
    return "";
}

std::string verdictText(const TowerImportResult& result)
{
    std::string line = "imported \"" + result.manifest.name + "\"";
    if (!result.manifest.author.empty())
        line += " by " + result.manifest.author;
    line += ": ";
    if (!result.readable)
        return line + "the tower check cannot read it";
    return line + (result.problems == 0 ? "the tower is sound" : "the tower check finds " + problemsText(result.problems));
}
}

TowerImportResult importTower(const std::string& file, const std::string& towersFolder,
                              const std::string& shippedFolder)
{
    TowerImportResult result;
    std::error_code error;
    fs::create_directories(towersFolder, error);
    std::string pattern = (fs::path(towersFolder) / ScratchPattern).string();
    if (error || mkdtemp(pattern.data()) == nullptr) {
        result.line = "cannot import " + file + ": cannot write in " + towersFolder;
        return result;
    }
    const fs::path scratch = pattern;
    // mkdtemp makes the folder private; the tower becomes a folder like any the player makes.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(scratch.c_str(), static_cast<mode_t>(FolderMode & ~mask));
    const TowerFileContents contents = unpackTowerFile(file, scratch.string());
    if (!contents.read) {
        fs::remove_all(scratch, error);
        result.line = "refused " + file + ": " + contents.why;
        return result;
    }
    result.manifest = contents.manifest;
    linkShippedAssets(scratch, shippedFolder);
    const TowerCheck check = checkTowerFolder(scratch.string());
    result.readable = check.readable;
    result.problems = check.problemCount();
    result.folder = renameIntoPlace(scratch, towersFolder, towerFolderName(result.manifest.name));
    if (result.folder.empty()) {
        fs::remove_all(scratch, error);
        result.line = "cannot import " + file + ": no free name for the tower in " + towersFolder;
        return result;
    }
    result.imported = true;
    result.line = verdictText(result);
    return result;
}
