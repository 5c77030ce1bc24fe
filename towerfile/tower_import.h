#pragma once

#include "towerfile/tower_manifest.h"

#include <cstdint>
#include <string>

// Taking in a tower file: unpacked into a scratch folder beside its destination, checked
// there, given links to the shipped assets it has no files of its own for (as the launcher
// gives a tower of the player's choosing), then renamed into place under a name no tower
// has yet. A refused file leaves nothing behind: the scratch folder is removed.

struct TowerImportResult {
    bool imported = false;
    std::string folder;     // where the tower now is
    TowerManifest manifest; // as the tower file gives it
    bool readable = false;  // the tower check could read the imported tower
    int32_t problems = 0;   // what the tower check found there
    std::string line;       // why it was refused, or which tower was imported and the check's verdict
};

// Imports the tower file at file into towersFolder (made when missing), named after the
// manifest's name. shippedFolder: the shipped tower whose assets are linked; empty: none.
TowerImportResult importTower(const std::string& file, const std::string& towersFolder,
                              const std::string& shippedFolder);
