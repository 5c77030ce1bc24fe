#include "menu/tower_list.h"

#include "app/game.h"
#include "assets/regular_file.h"
#include "climb/climb_timer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* OwnTowerName = "The tower";
constexpr const char* PlayerFolderName = "vertigon";
constexpr const char* OwnTowerFolderName = "data";
constexpr const char* RunFolderLink = "data";
constexpr const char* WorldFileName = "world.txt";
// A name longer than this is cut, so a line stays on the page.
constexpr size_t LongestName = 28;
constexpr const char* CutMark = "...";
constexpr char FirstPrintable = ' ';
constexpr char LastPrintable = '~';

// What a path names, as far as playing it goes.
TowerUse useOf(const fs::path& folder)
{
    if (!folder.is_absolute())
        return TowerNotFolder;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status))
        return TowerMissing;
    if (!fs::is_directory(status))
        return TowerNotFolder;
    return fs::is_regular_file(folder / WorldFileName, error) ? TowerUsable : TowerNoWorld;
}

// The name a folder is shown by: its own, in the glyphs the overlay draws.
std::string shownName(const fs::path& folder)
{
    std::string name = folder.filename().string();
    if (name.empty())
        name = folder.parent_path().filename().string();
    if (name.empty())
        name = folder.string();
    for (char& c : name)
        if (c < FirstPrintable || c > LastPrintable)
            c = '?';
    if (name.size() > LongestName)
        name = name.substr(0, LongestName - std::char_traits<char>::length(CutMark)) + CutMark;
    return name;
}

// The best climb kept for the tower as its files are now.
ClimbRecord bestOf(const fs::path& folder)
{
    const ClimbRecords records(recordsFileBeside((folder / WorldFileName).string()));
    return records.best(towerFolderFingerprint(folder.string()));
}

// Where a link leads, relative links from the folder they lie in.
fs::path linkTarget(const fs::path& link)
{
    std::error_code error;
    fs::path target = fs::read_symlink(link, error);
    if (error)
        return link;
    return target.is_absolute() ? target : link.parent_path() / target;
}

std::string sameFolderKey(const fs::path& folder)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    return (error ? folder : canonical).lexically_normal().string();
}

// The list file's lines: each a path, empty lines passed over.
std::vector<std::string> listedPaths(const fs::path& listFile)
{
    // Only a regular file's start: a pipe in its place must not hold the Towers page up.
    const FileRead read = readFileStart(listFile.string(), TowerListReadBytes);
    const std::string& text = read.contents;
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

// The towers folder's entries: a run folder the launcher made for a tower (its data/ a link
// to the tower) stands for that tower; any other folder there is a tower itself.
std::vector<fs::path> towersFolderTowers(const fs::path& towers)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(towers, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.')
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> folders;
    for (const fs::path& entry : entries) {
        const fs::path run = entry / RunFolderLink;
        if (fs::is_symlink(run, error))
            folders.push_back(linkTarget(run));
        else if (fs::is_directory(run, error) && !fs::exists(entry / WorldFileName, error))
            folders.push_back(run);
        else
            folders.push_back(entry);
    }
    return folders;
}
}

std::string playerFolderFromEnvironment()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return (fs::path(dataHome) / PlayerFolderName).string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return "";
    return (fs::path(home) / ".local" / "share" / PlayerFolderName).string();
}

TowerPlaces towerPlacesNow()
{
    TowerPlaces places;
    places.playerFolder = playerFolderFromEnvironment();
    std::error_code error;
    const fs::path data = fs::current_path(error) / RunFolderLink;
    places.currentTower = fs::is_symlink(data, error) ? linkTarget(data).string() : data.string();
    return places;
}

std::vector<TowerEntry> listTowers(const TowerPlaces& places)
{
    std::vector<TowerEntry> towers;
    std::set<std::string> seen;
    const std::string current = places.currentTower.empty() ? "" : sameFolderKey(places.currentTower);
    const auto add = [&](const fs::path& folder, bool own) {
        const fs::path absolute = folder.is_absolute() ? folder.lexically_normal() : folder;
        const std::string key = sameFolderKey(absolute);
        if (!seen.insert(key).second)
            return;
        TowerEntry tower;
        tower.name = own ? OwnTowerName : shownName(absolute);
        tower.folder = absolute.string();
        tower.own = own;
        tower.current = !current.empty() && key == current;
        tower.use = useOf(absolute);
        if (tower.use == TowerUsable)
            tower.best = bestOf(absolute);
        towers.push_back(tower);
    };
    if (!places.playerFolder.empty()) {
        const fs::path player(places.playerFolder);
        add(player / OwnTowerFolderName, true);
        for (const std::string& path : listedPaths(player / TowerListFileName))
            add(fs::path(path), false);
        for (const fs::path& folder : towersFolderTowers(player / TowersFolderName))
            add(folder, false);
    }
    return towers;
}

std::string currentTowerName(const TowerPlaces& places)
{
    const fs::path tower(places.currentTower);
    if (!places.playerFolder.empty() &&
        sameFolderKey(tower) == sameFolderKey(fs::path(places.playerFolder) / OwnTowerFolderName))
        return OwnTowerName;
    // Run in a folder of its own with data/ in it, the game is named after that folder.
    return shownName(tower.filename() == RunFolderLink ? tower.parent_path() : tower);
}

std::string towerLine(const TowerEntry& tower)
{
    std::string line = tower.name + ": ";
    switch (tower.use) {
    case TowerUsable:
        line += tower.best.present ? "best " + formatClimbTime(tower.best.seconds) : "no climb yet";
        break;
    case TowerMissing:
        line += "missing";
        break;
    case TowerNotFolder:
        line += "not a folder";
        break;
    case TowerNoWorld:
        line += "no world.txt, not a tower";
        break;
    }
    if (tower.current)
        line += " (playing)";
    return line;
}
