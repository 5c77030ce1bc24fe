/*
 * Decides which bare file names a tower may hold and what kind each is, and turns a tower's
 * display name into a folder name. towerEntryKind first rejects empty, overlong, dot-led or
 * non-plain names. It then matches the manifest, world and chapters names exactly, then the level
 * pattern, then the asset suffixes.
 */
#include "towerfile/tower_file_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {
constexpr const char* WorldName = "world.txt";
constexpr const char* ChaptersName = "chapters.txt";
constexpr const char* LevelPrefix = "level";
constexpr const char* LevelSuffix = ".map";
// The files of a tower's own that the game loads by name: textures, meshes and sounds.
constexpr std::array<const char*, 5> AssetSuffixes{".png", ".jpg", ".msh", ".mshattr", ".wav"};
// A folder name made of a tower's name stays short enough to show on the Towers page.
constexpr size_t LongestFolderName = 40;
constexpr const char* UnnamedTower = "tower";

// The text must be strictly longer, so a name that is only the suffix, such as ".png", does not
// count.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool plainNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
}

bool isLevelName(const std::string& name)
{
    const std::string prefix = LevelPrefix;
    const std::string suffix = LevelSuffix;
    // Needs at least one character between prefix and suffix, all of them digits: "level12.map" is
    // a level, while "level.map" and "levelx.map" are not.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        !endsWith(name, suffix))
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}
}

TowerEntryKind towerEntryKind(const std::string& name)
{
    if (name.empty() || name.size() > MaxTowerEntryName || name[0] == '.' ||
        !std::all_of(name.begin(), name.end(), plainNameCharacter))
        return TowerEntryNone;
    if (name == ManifestName)
        return TowerEntryManifest;
    if (name == WorldName)
        return TowerEntryWorld;
    if (name == ChaptersName)
        return TowerEntryChapters;
    if (isLevelName(name))
        return TowerEntryLevel;
    for (const char* suffix : AssetSuffixes) {
        if (endsWith(name, suffix))
            return TowerEntryAsset;
    }
    return TowerEntryNone;
}

// Leading dots and spaces are dropped, so no folder name starts with a dot; other characters that
// are not plain become '-'. The name is capped at 40 characters and trailing spaces are trimmed. "
// .My Tower!" gives "My Tower-", and a name left empty gives "tower".
std::string towerFolderName(const std::string& name)
{
    std::string folder;
    for (const char c : name) {
        if (folder.size() == LongestFolderName)
            break;
        const bool kept = plainNameCharacter(c) || c == ' ';
        if (folder.empty() && (c == '.' || c == ' '))
            continue;
        folder += kept ? c : '-';
    }
    while (!folder.empty() && folder.back() == ' ')
        folder.pop_back();
    return folder.empty() ? UnnamedTower : folder;
}
