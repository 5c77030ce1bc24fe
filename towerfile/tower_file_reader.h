#pragma once

#include "towerfile/tower_manifest.h"

#include <string>
#include <vector>

// Reads a tower file that came from someone else. Every entry is looked at before a byte of
// it is written: a path with a folder, "..", or a leading '/', a link, a folder, a device or
// any other entry that is not a regular file, a name given twice, a name that is neither a
// level nor an asset of a tower, too many entries, a file or a whole that unpacks too large
// or too many times its packed size, a damaged or cut short archive, and a manifest that is
// missing, of a newer format or whose fingerprint the levels do not give: each refuses the
// whole file, with one line that says why.

struct TowerFileContents {
    bool read = false;              // the tower was unpacked whole and matches its manifest
    std::string why;                // why it was refused: one line, no file name; empty when read
    TowerManifest manifest;
    std::vector<std::string> files; // the files written into the folder, as the archive orders them
};

// Unpacks the tower file held in bytes into folder, an empty folder of the caller's that
// nothing else uses (a scratch folder): nothing is written anywhere else, and only there by
// the names the rules allow. When it is refused, what was written so far stays in folder for
// the caller to remove with it.
TowerFileContents unpackTowerArchive(const std::string& bytes, const std::string& folder);
// The same for the tower file at path, a regular file of at most MaxTowerFileBytes.
TowerFileContents unpackTowerFile(const std::string& path, const std::string& folder);
