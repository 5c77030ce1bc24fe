#pragma once

#include "menu/tower_list.h"

#include <string>
#include <vector>

// The Towers page's tower files. X on a tower's line writes it to a tower file in the home
// folder, after the tower check; a tower the check finds problems in is written when X is
// pressed again on it, unchanged. "Import a tower file" lists the tower files in the home
// folder and its Downloads folder; choosing one takes it in as a tower of its own.
class TowerFiles {
public:
    // Exports tower; the notice line saying what became of it.
    std::string exportTower(const TowerEntry& tower);
    // Looks for the tower files to offer again, by name.
    void findFiles();
    const std::vector<std::string>& files() const { return found; }
    // A file's line on the page: its name and the folder it is in.
    std::string fileLine(size_t index) const;
    // Takes in file index; the notice line, and the new tower's folder in folder (empty when
    // it was refused).
    std::string importFile(size_t index, std::string& folder) const;

private:
    std::vector<std::string> found;   // the tower files offered, full paths
    std::string heldFolder;           // the tower held back for its problems, and as it was
    std::string heldFingerprint;
};
