#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Making a tower file of a tower folder: the tower check runs first, and a tower with
// problems is exported only when asked again (force); its manifest then counts them.

struct TowerExportRequest {
    std::string folder;        // the tower's folder, holding world.txt
    std::string file;          // the tower file to write (replaced when it exists)
    std::string shippedFolder; // a file the same as the shipped one of its name is left out; empty: none
    std::string name;          // the tower's name in the manifest
    std::string author;
    bool force = false;        // export even when the check finds problems
};

struct TowerExportResult {
    bool exported = false;
    bool heldForProblems = false;    // refused only because the check found problems
    int32_t problems = 0;            // what the check found
    std::vector<std::string> files;  // the tower's files in the tower file, manifest aside
    std::string line;                // what happened, in one line
};

// The tower's own files: world.txt, each level it counts, chapters.txt when the designer
// wrote one, and the textures, meshes and sounds that are regular files of the folder and
// not the shipped ones. Links, records, recovery copies and replays stay behind.
TowerExportResult exportTower(const TowerExportRequest& request);
