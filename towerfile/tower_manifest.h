#pragma once

#include <cstdint>
#include <string>

// The manifest of a tower file: a few lines of text, a word and its value each.
//   vertigon tower file 1            the format, by number; a newer one is refused
//   name Skyline                     the tower's name, which its folder is named after
//   author Jane Doe
//   game 1.0.0                       the version of the game that made the file
//   fingerprint 0123456789abcdef     the tower's fingerprint, as its records know it
//   check sound                      or "check 3 problems": what the tower check found
// Lines of other words are passed over, so a later game of the same format may add some.

// The format this game writes, and the newest it reads.
constexpr int32_t TowerFileFormat = 1;
// The longest manifest read, and the longest value kept.
constexpr int64_t MaxManifestBytes = 4096;
constexpr size_t MaxManifestValue = 200;

struct TowerManifest {
    int32_t format = TowerFileFormat;
    std::string name;
    std::string author;
    std::string gameVersion;
    std::string fingerprint;
    int32_t problems = 0; // what the check found when the file was made; 0: sound
};

// The version of this game, as a manifest names it.
std::string thisGameVersion();
// The manifest as it is written.
std::string manifestText(const TowerManifest& manifest);
// Reads a manifest; false, with why, when it is not one, is of a newer format or lacks a
// name or fingerprint. Values are cut to MaxManifestValue and anything but printable ASCII
// in them becomes '?', so they can be shown as they are.
bool readManifest(const std::string& text, TowerManifest& manifest, std::string& why);
// "sound" or "3 problems", as the check line and the verdicts say it.
std::string problemsText(int32_t problems);
