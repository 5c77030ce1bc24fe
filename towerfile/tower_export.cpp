/*
 * Builds a tower file from a tower folder. TowerCollector gathers the parts in a fixed order:
 * world.txt first, then each level it counts, then asset and chapters files sorted by name,
 * dropping any that match the shipped tower's. exportTower then caps the total size and runs the
 * tower check on the folder. A tower with problems is held back unless forced. Otherwise it writes
 * the archive with a manifest holding the name, author, game version, folder fingerprint and
 * problem count.
 */
#include "towerfile/tower_export.h"

#include "assets/regular_file.h"
#include "check/tower_reader.h"
#include "climb/climb_records.h"
#include "towerfile/tower_file_rules.h"
#include "towerfile/tower_file_writer.h"
#include "towerfile/tower_manifest.h"
#include "world/level_count.h"
#include "world/world.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* WorldName = "world.txt";

// symlink_status looks at the entry itself, so a link counts as not own even when it points to a
// regular file. On error the status has no regular type, and this gives false.
bool isOwnFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// Whether the shipped tower has a file of this name with the same bytes.
bool sameAsShipped(const std::string& shippedFolder, const std::string& name, const std::string& bytes)
{
    if (shippedFolder.empty())
        return false;
    // Any failure to read the shipped file, its absence included, counts as different, so the file
    // is kept.
    const FileRead shipped = readRegularFile((fs::path(shippedFolder) / name).string(), MaxTowerEntryBytes);
    return shipped.read && shipped.contents == bytes;
}

class TowerCollector {
public:
    explicit TowerCollector(const TowerExportRequest& request) : ask(request) {}
    // The parts of the tower file; false, with why, when the tower cannot be exported.
    bool collect(std::vector<TowerFilePart>& parts, std::string& why) const;

private:
    bool take(const std::string& name, std::vector<TowerFilePart>& parts, std::string& why) const;
    const TowerExportRequest& ask;
};

// Appends the folder's file as a part under its bare name. readRegularFile is given
// MaxTowerEntryBytes as its limit, and any read failure sets why from the reader's refusal.
bool TowerCollector::take(const std::string& name, std::vector<TowerFilePart>& parts, std::string& why) const
{
    const FileRead file = readRegularFile((fs::path(ask.folder) / name).string(), MaxTowerEntryBytes);
    if (!file.read) {
        why = file.refusal(name);
        return false;
    }
    parts.push_back(TowerFilePart{name, file.contents});
    return true;
}

bool TowerCollector::collect(std::vector<TowerFilePart>& parts, std::string& why) const
{
    if (!take(WorldName, parts, why))
        return false;
    // take pushed world.txt first, so the front part holds its bytes.
    TextStream world(parts.front().bytes);
    std::string problem;
    const int32_t levels = readLevelCountKeepingProblem(world, problem);
    // Two entries go to world.txt and the manifest, so the levels may use the rest.
    if (levels <= 0 || levels + 2 > MaxTowerFileEntries) {
        why = levels <= 0 ? "its world.txt counts no levels"
                          : "a tower file holds at most " + std::to_string(MaxTowerFileEntries - 2) + " levels";
        return false;
    }
    for (int32_t k = 0; k < levels; ++k) {
        if (!take(World::levelFileBeside(WorldName, k), parts, why))
            return false;
    }
    // The assets and chapters by name, so that two exports of a tower are alike.
    std::vector<std::string> extras;
    std::error_code error;
    // A listing error ends the scan quietly and keeps the names found so far.
    for (fs::directory_iterator it(ask.folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const TowerEntryKind kind = towerEntryKind(name);
        if ((kind == TowerEntryAsset || kind == TowerEntryChapters) && isOwnFile(it->path()))
            extras.push_back(name);
    }
    std::sort(extras.begin(), extras.end());
    for (const std::string& name : extras) {
        // Refuses once the parts so far, this one and the manifest together would exceed the entry
        // limit.
        if (parts.size() + 1 >= static_cast<size_t>(MaxTowerFileEntries)) {
            why = "a tower file holds at most " + std::to_string(MaxTowerFileEntries) + " files";
            return false;
        }
        if (!take(name, parts, why))
            return false;
        // The file is read before the comparison and dropped afterwards, so a shipped copy that
        // cannot be read still fails the export.
        if (sameAsShipped(ask.shippedFolder, name, parts.back().bytes))
            parts.pop_back();
    }
    return true;
}

int64_t totalBytes(const std::vector<TowerFilePart>& parts)
{
    int64_t total = 0;
    for (const TowerFilePart& part : parts)
        total += static_cast<int64_t>(part.bytes.size());
    return total;
}
}

TowerExportResult exportTower(const TowerExportRequest& request)
{
    TowerExportResult result;
    std::vector<TowerFilePart> parts;
    std::string why;
    if (!TowerCollector(request).collect(parts, why)) {
        result.line = "not exported: " + why;
        return result;
    }
    // The MiB figure in the message rounds down by integer division.
    if (totalBytes(parts) > MaxTowerUnpackedBytes) {
        result.line = "not exported: its files come to more than " +
                      std::to_string(MaxTowerUnpackedBytes / (1024 * 1024)) + " MiB, more than a tower file may hold";
        return result;
    }
    // The check reads the folder itself, not the collected parts, and the manifest's fingerprint
    // also comes from the folder.
    const TowerCheck check = checkTowerFolder(request.folder);
    if (!check.readable) {
        result.line = "not exported: the tower check cannot read the tower";
        return result;
    }
    result.problems = check.problemCount();
    if (result.problems > 0 && !request.force) {
        result.heldForProblems = true;
        result.line = "not exported: the tower check finds " + problemsText(result.problems) +
                      "; ask again to export it as it is";
        return result;
    }
    TowerManifest manifest;
    manifest.name = request.name;
    manifest.author = request.author;
    manifest.gameVersion = thisGameVersion();
    manifest.fingerprint = towerFolderFingerprint(request.folder);
    manifest.problems = result.problems;
    if (!writeTowerArchive(request.file, manifestText(manifest), parts, why)) {
        result.line = "not exported: " + why;
        return result;
    }
    for (const TowerFilePart& part : parts)
        result.files.push_back(part.name);
    result.exported = true;
    result.line = "exported \"" + manifest.name + "\" to " + request.file + ": " +
                  std::to_string(parts.size()) + " files, the tower " +
                  (result.problems == 0 ? "is sound" : "has " + problemsText(result.problems));
    return result;
}
