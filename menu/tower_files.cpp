/*
 * Exports and imports towers for the Towers page, turning each outcome into a short upper-case
 * notice line while the full result line goes to standard error. Each export overwrites the
 * remembered folder and fingerprint of a tower held back for its problems. A second export of that
 * same tower, with its files unchanged, is forced through. findFiles fills the list of offered
 * files that fileLine and importFile index by position, so their indexes refer to the list from
 * the latest findFiles call.
 */
#include "menu/tower_files.h"

#include "climb/climb_records.h"
#include "towerfile/tower_export.h"
#include "towerfile/tower_file_rules.h"
#include "towerfile/tower_import.h"
#include "towerfile/tower_places.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Looked in as a subfolder of the export folder, after the export folder itself.
constexpr const char* DownloadsFolder = "Downloads";
// The most tower files the page offers.
constexpr size_t MostFilesOffered = 12;

// The path with the home folder written as "~", as a player knows it.
std::string shortPath(const std::string& path)
{
    // Only an absolute HOME is shortened. The prefix ends in '/', so HOME=/home/p turns
    // "/home/p/Downloads/a" into "~/Downloads/a" but leaves "/home/pe/a" as it is.
    const char* home = std::getenv("HOME");
    const std::string prefix = home != nullptr && home[0] == '/' ? std::string(home) + "/" : "";
    return !prefix.empty() && path.rfind(prefix, 0) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

std::string upperCase(std::string text)
{
    // The cast to unsigned char keeps std::toupper from getting a negative value for bytes above
    // 127, which is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
}

std::string TowerFiles::exportTower(const TowerEntry& tower)
{
    // Returns before the held tower is touched, so an unusable tower does not clear it.
    if (tower.use != TowerUsable)
        return "THIS TOWER CANNOT BE EXPORTED";
    // Taken before the export so it can be compared with the fingerprint remembered when the tower
    // was held back.
    const std::string fingerprint = towerFolderFingerprint(tower.folder);
    TowerExportRequest request;
    request.folder = tower.folder;
    request.name = towerNameOfFolder(tower.folder);
    request.file = freshTowerFilePath(exportFolder(), request.name);
    request.shippedFolder = shippedTowerFolder();
    request.author = authorName();
    // Forced only when this tower was the one held back and its files have not changed since.
    request.force = heldFolder == tower.folder && heldFingerprint == fingerprint;
    const TowerExportResult result = ::exportTower(request);
    // Any export that is not held back clears the memory. An export of another tower in between
    // means the first one needs two presses again.
    heldFolder = result.heldForProblems ? tower.folder : "";
    heldFingerprint = result.heldForProblems ? fingerprint : "";
    std::fprintf(stderr, "vertigon: %s\n", result.line.c_str());
    if (result.exported)
        return "EXPORTED: " + shortPath(request.file) + (result.problems == 0 ? " (SOUND)" : " (" + upperCase(problemsText(result.problems)) + ")");
    if (result.heldForProblems)
        return upperCase(problemsText(result.problems)) + " FOUND: X AGAIN EXPORTS IT";
    return "NOT EXPORTED (SEE THE TERMINAL)";
}

void TowerFiles::findFiles()
{
    found.clear();
    const std::string home = exportFolder();
    // Each folder gets a fresh error code. Any error while listing it or checking an entry ends
    // that folder's scan only.
    for (const fs::path& folder : {fs::path(home), fs::path(home) / DownloadsFolder}) {
        std::vector<std::string> here;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == TowerFileExtension && it->is_regular_file(error))
                here.push_back(it->path().string());
        }
        // Sorted within each folder, so the home folder's files come before the Downloads ones,
        // and only the first twelve of the whole list are kept.
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    if (found.size() > MostFilesOffered)
        found.resize(MostFilesOffered);
}

std::string TowerFiles::fileLine(size_t index) const
{
    // An index past the list gives an empty line.
    return index < found.size() ? shortPath(found[index]) : "";
}

std::string TowerFiles::importFile(size_t index, std::string& folder) const
{
    // Cleared first, so every refusal below leaves folder empty.
    folder.clear();
    const std::string towers = importedTowersFolder();
    // An index past the list and having no imported-towers folder give the same notice.
    if (index >= found.size() || towers.empty())
        return "NOWHERE TO KEEP A TOWER";
    const TowerImportResult result = importTower(found[index], towers, shippedTowerFolder());
    std::fprintf(stderr, "vertigon: %s\n", result.line.c_str());
    if (!result.imported)
        return "NOT IMPORTED (SEE THE TERMINAL)";
    // Set once the file was taken in, even when the check then cannot read it.
    folder = result.folder;
    if (!result.readable)
        return "IMPORTED, BUT THE CHECK CANNOT READ IT";
    return "IMPORTED: " + (result.problems == 0 ? std::string("THE TOWER IS SOUND")
                                                : "THE CHECK FINDS " + upperCase(problemsText(result.problems)));
}
