/*
 * Writes and reads a tower file's manifest text. manifestText writes the format line, then one
 * "word value" line each, passing text values through shownValue. readManifest resets the manifest
 * and demands the format line with a number from 1 to TowerFileFormat. It then takes known words
 * in any order, passes over the rest, and refuses a manifest without a nonempty name and a
 * well-formed fingerprint.
 */
#include "towerfile/tower_manifest.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#ifndef VERTIGON_VERSION
#define VERTIGON_VERSION "unknown"
#endif

namespace {
constexpr const char* FormatLine = "vertigon tower file ";
constexpr const char* NameWord = "name";
constexpr const char* AuthorWord = "author";
constexpr const char* GameWord = "game";
constexpr const char* FingerprintWord = "fingerprint";
constexpr const char* CheckWord = "check";
constexpr const char* SoundWord = "sound";
constexpr size_t FingerprintLength = 16;
constexpr int32_t MostProblemsKept = 1000000;

std::string shownValue(const std::string& value)
{
    std::string shown = value.substr(0, MaxManifestValue);
    for (char& c : shown)
        if (c < ' ' || c > '~')
            c = '?';
    return shown;
}

// Only exactly 16 lowercase hex digits pass: "0123456789ABCDEF" is refused.
bool isFingerprint(const std::string& text)
{
    if (text.size() != FingerprintLength)
        return false;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0 || std::isupper(static_cast<unsigned char>(c)) != 0)
            return false;
    return true;
}

// A count written in at most a few digits; -1 for anything else.
int32_t readCount(const std::string& word)
{
    // MostProblemsKept has seven digits, so at most seven digits pass and strtol cannot overflow
    // int32_t.
    if (word.empty() || word.size() > std::to_string(MostProblemsKept).size())
        return -1;
    for (const char c : word)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return -1;
    return static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10));
}
}

std::string thisGameVersion()
{
    return VERTIGON_VERSION;
}

std::string problemsText(int32_t problems)
{
    if (problems == 0)
        return SoundWord;
    return std::to_string(problems) + (problems == 1 ? " problem" : " problems");
}

std::string manifestText(const TowerManifest& manifest)
{
    std::ostringstream out;
    out << FormatLine << manifest.format << "\n"
        << NameWord << " " << shownValue(manifest.name) << "\n"
        << AuthorWord << " " << shownValue(manifest.author) << "\n"
        << GameWord << " " << shownValue(manifest.gameVersion) << "\n"
        << FingerprintWord << " " << manifest.fingerprint << "\n"
        << CheckWord << " " << problemsText(manifest.problems) << "\n";
    return out.str();
}

bool readManifest(const std::string& text, TowerManifest& manifest, std::string& why)
{
    manifest = TowerManifest();
    std::istringstream in(text);
    std::string line;
    const std::string format = FormatLine;
    if (!std::getline(in, line) || line.compare(0, format.size(), format) != 0) {
        why = "its manifest is not a tower file's";
        return false;
    }
    // Example: "vertigon tower file 1" leaves "1" and reads 1. A line ending in "file " or "file
    // x" gives -1 and is refused as naming no format.
    const int32_t number = readCount(line.substr(format.size()));
    if (number < 1) {
        why = "its manifest names no format";
        return false;
    }
    if (number > TowerFileFormat) {
        why = "it was made by a newer game (tower file format " + std::to_string(number) + ", this game reads up to " +
              std::to_string(TowerFileFormat) + "): update the game to open it";
        return false;
    }
    manifest.format = number;
    bool named = false;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == NameWord) {
            manifest.name = shownValue(value);
            // A later name line replaces an earlier one, so an empty last name refuses the file
            // even after a good one.
            named = !manifest.name.empty();
        } else if (word == AuthorWord) {
            manifest.author = shownValue(value);
        } else if (word == GameWord) {
            manifest.gameVersion = shownValue(value);
        } else if (word == FingerprintWord) {
            // A malformed fingerprint is kept as empty, which the check after the loop refuses.
            manifest.fingerprint = isFingerprint(value) ? value : "";
        } else if (word == CheckWord) {
            // Only the count before the first space is read, so "3 problems" gives 3. An
            // unreadable count is taken as 0.
            const int32_t count = value == SoundWord ? 0 : readCount(value.substr(0, value.find(' ')));
            manifest.problems = count < 0 ? 0 : count;
        }
    }
    if (!named) {
        why = "its manifest names no tower";
        return false;
    }
    if (manifest.fingerprint.empty()) {
        why = "its manifest gives no fingerprint";
        return false;
    }
    return true;
}
