#pragma once

#include "climb/climb_records.h"

#include <cstdint>
#include <string>
#include <vector>

// The towers the title screen's Towers page offers: the player's own copy of the shipped
// tower, the folders the launcher was given with --tower (it keeps them in towers.list,
// one absolute path a line) and those under the towers/ folder beside the player's tower.
// The list file and the folders are outside input: each is looked at, never trusted, and
// one that cannot be played is listed as such.

// The list file and the folder of towers, in the player's folder.
constexpr const char* TowerListFileName = "towers.list";
constexpr const char* TowersFolderName = "towers";
// The most of the list file that is read: thousands of lines of paths.
constexpr int64_t TowerListReadBytes = 256 * 1024;

// Whether a listed tower can be played.
enum TowerUse : int32_t {
    TowerUsable,    // a folder with a world.txt
    TowerMissing,   // nothing there (a folder removed, a link to nowhere)
    TowerNotFolder, // a file, or a path that is not absolute
    TowerNoWorld,   // a folder without a world.txt
};

struct TowerEntry {
    std::string name;        // as shown: the folder's name, "The tower" for the player's own
    std::string folder;      // the tower's folder, which holds world.txt: absolute
    bool own = false;        // the player's own copy of the shipped tower
    bool current = false;    // the tower this game plays
    TowerUse use = TowerUsable;
    ClimbRecord best;        // the best climb its records file keeps for it as it is now
};

// Where the towers are looked for.
struct TowerPlaces {
    std::string playerFolder; // ${XDG_DATA_HOME:-~/.local/share}/vertigon; empty: nowhere
    std::string currentTower; // the folder the working folder's data/ stands for
};

// The player's folder by the XDG base directory rules the launcher follows (an empty or
// relative XDG_DATA_HOME is ignored); empty when neither it nor HOME is set.
std::string playerFolderFromEnvironment();
// The player's folder, and the tower the game plays now.
TowerPlaces towerPlacesNow();

// The towers in order: the player's own, the list file's, the towers folder's (by name);
// each folder once, however many ways lead to it.
std::vector<TowerEntry> listTowers(const TowerPlaces& places);
// The name of the tower the game plays, for the title screen: "The tower" for the player's
// own, else its folder's name (the working folder's, when data/ is a folder of its own).
std::string currentTowerName(const TowerPlaces& places);
// A tower's line on the page: its name and best time, or why it cannot be played.
std::string towerLine(const TowerEntry& tower);
