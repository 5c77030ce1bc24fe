#pragma once

#include <string>
#include <vector>

// One file of a tower file: its name there and its bytes.
struct TowerFilePart {
    std::string name;
    std::string bytes;
};

// Writes a zip archive of the manifest text and the parts, in that order, to path: whole or
// not at all (written under a scratch name beside it and renamed over it). False, with why
// in one line, when it cannot be written.
bool writeTowerArchive(const std::string& path, const std::string& manifest, const std::vector<TowerFilePart>& parts,
                       std::string& why);
