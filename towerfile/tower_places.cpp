#include "towerfile/tower_places.h"

#include "menu/tower_list.h"
#include "towerfile/tower_file_rules.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// From the installed program's folder to the shipped tower; the build fills it in.
#ifndef VERTIGON_TOWER_FROM_PROGRAMS
#define VERTIGON_TOWER_FROM_PROGRAMS "../../share/games/vertigon/data"
#endif

namespace {
constexpr const char* WorkingTower = "data";
constexpr const char* SourceTowerFromBuild = "../data";
constexpr const char* WorldFileName = "world.txt";
constexpr const char* OwnTowerName = "my tower";
// The shipped tower's name as the template a designer starts from.
constexpr const char* ShippedTowerName = "template";
constexpr const char* UnknownAuthor = "unknown";
// Past this many names taken, the folder is not one to write new files in.
constexpr int MostNumberedNames = 1000;

// Whether something stands at path, or it cannot be told (a folder that cannot be read).
bool nameTaken(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool holdsTower(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / WorldFileName, error);
}
}

std::string shippedTowerFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path shipped = (program.parent_path() / VERTIGON_TOWER_FROM_PROGRAMS).lexically_normal();
        if (holdsTower(shipped))
            return shipped.string();
    }
    // A program run from its build folder in the source tree.
    if (!error) {
        const fs::path source = (program.parent_path() / SourceTowerFromBuild).lexically_normal();
        if (holdsTower(source))
            return source.string();
    }
    return "";
}

std::string importedTowersFolder()
{
    const std::string player = playerFolderFromEnvironment();
    return player.empty() ? "" : (fs::path(player) / TowersFolderName).string();
}

std::string exportFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    std::error_code error;
    return fs::current_path(error).string();
}

std::string freshTowerFilePath(const std::string& folder, const std::string& name)
{
    const std::string base = (fs::path(folder) / towerFolderName(name)).string();
    std::string path = base + TowerFileExtension;
    for (int n = 2; n <= MostNumberedNames && nameTaken(path); ++n)
        path = base + "-" + std::to_string(n) + TowerFileExtension;
    return path;
}

std::string towerNameOfFolder(const std::string& folder)
{
    fs::path path = fs::path(folder).lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    const std::string name = path.filename().string();
    std::error_code error;
    const std::string shipped = shippedTowerFolder();
    if (!shipped.empty() && fs::equivalent(path, shipped, error))
        return ShippedTowerName;
    return name.empty() || name == WorkingTower ? OwnTowerName : name;
}

std::string authorName()
{
    const passwd* user = getpwuid(getuid());
    if (user == nullptr)
        return UnknownAuthor;
    const std::string full = user->pw_gecos != nullptr ? std::string(user->pw_gecos) : std::string();
    const std::string first = full.substr(0, full.find(','));
    if (!first.empty())
        return first;
    return user->pw_name != nullptr && user->pw_name[0] != '\0' ? user->pw_name : UnknownAuthor;
}
