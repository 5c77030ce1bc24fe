#pragma once

#include <cstdint>
#include <string>

// What a tower file (.vtower) may hold, and how much. A tower file is a zip archive of one
// tower's own files, side by side with no folders: its manifest, the world file, its levels,
// the chapters its designer wrote, and the textures, meshes and sounds of its own. Whatever
// else a tower folder holds (records, recovery copies, replays, links to the shipped files)
// stays behind. A tower file comes from someone else: every rule here is checked when one
// is read, and a file that breaks one is refused whole.

// The file name ending that marks a tower file.
constexpr const char* TowerFileExtension = ".vtower";
// The manifest's name in the archive.
constexpr const char* ManifestName = "manifest.txt";

// The most entries a tower file may hold: the manifest, the world file, a few hundred levels
// and assets.
constexpr int32_t MaxTowerFileEntries = 300;
// The largest file a tower file may hold, unpacked: as much of a file as the tower's
// fingerprint and the game's readers take in.
constexpr int64_t MaxTowerEntryBytes = int64_t{16} * 1024 * 1024;
// The most a tower file may unpack to, all files together.
constexpr int64_t MaxTowerUnpackedBytes = int64_t{64} * 1024 * 1024;
// The largest tower file that is read at all.
constexpr int64_t MaxTowerFileBytes = int64_t{64} * 1024 * 1024;
// The most a tower file may grow when unpacked, as a multiple of its own size, once it has
// unpacked more than MaxTowerRatioFreeBytes: empty levels pack very small, a zip bomb far
// smaller still.
constexpr int64_t MaxTowerUnpackRatio = 200;
constexpr int64_t MaxTowerRatioFreeBytes = int64_t{1} * 1024 * 1024;
// The longest name of a file in a tower file.
constexpr size_t MaxTowerEntryName = 64;

// What a name in a tower file stands for.
enum TowerEntryKind : int32_t {
    TowerEntryManifest,
    TowerEntryWorld,    // world.txt
    TowerEntryLevel,    // level000.map and on
    TowerEntryChapters, // chapters.txt
    TowerEntryAsset,    // a texture (.png, .jpg), a mesh (.msh, .mshattr) or a sound (.wav)
    TowerEntryNone,     // anything else: not taken into a tower file, refused in one
};

// What the name stands for: a plain file name of letters, digits, '-', '_' and '.', not
// starting with a dot, of at most MaxTowerEntryName characters; TowerEntryNone otherwise.
TowerEntryKind towerEntryKind(const std::string& name);
// A tower's name as a folder name: the letters, digits, spaces, '-', '_' and '.' of name, any
// other character as '-', without leading dots or spaces, at most a few dozen characters;
// "tower" when nothing is left.
std::string towerFolderName(const std::string& name);
