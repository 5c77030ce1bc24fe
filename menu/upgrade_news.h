#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the launcher found when a new release reached the player's tower (the levels it
// renewed, the changed ones that have newer shipped versions), written to news.txt in the
// tower for the title screen to show once: the game takes the lines and removes the file.

constexpr const char* UpgradeNewsFile = "data/news.txt";
// The most of the file read, the lines shown and the characters of a line shown: what the
// title screen has room for.
constexpr int64_t UpgradeNewsMaxBytes = 4096;
constexpr size_t UpgradeNewsMaxLines = 6;
constexpr size_t UpgradeNewsMaxColumns = 96;

struct UpgradeNews {
    std::vector<std::string> lines; // as they will be shown; empty when there is no news
    std::string problem;            // why the file was not read or not removed; empty when fine
};

// Reads the news file at path (a regular file only, read up to UpgradeNewsMaxBytes) and
// removes it, so it shows once. Empty lines are left out, characters the game's font cannot
// draw become '?', and long lines and a long list are cut. A missing file is no news.
UpgradeNews takeUpgradeNews(const std::string& path);
