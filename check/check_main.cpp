// vertigon-check: reads a tower as the game does and says, one line each, what would go
// wrong in it. Exit status 0 when the tower is sound, 1 when it has problems, 2 when it
// cannot be read or the command line is wrong.

#include "check/tower_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char* const WorkingTower = "data";
// The player's copy of the tower, under the XDG data folder, as the launcher keeps it.
const char* const PlayerTowerUnderDataHome = "vertigon/data";
const char* const DataHomeUnderHome = ".local/share";
// From the installed program's folder to the shipped tower; the build fills it in.
#ifndef VERTIGON_TOWER_FROM_PROGRAM
#define VERTIGON_TOWER_FROM_PROGRAM "../share/games/vertigon/data"
#endif
const char* const ShippedTowerFromProgram = VERTIGON_TOWER_FROM_PROGRAM;

const char* const LookOption = "--look-time";

const char* const Usage =
    "usage: vertigon-check [--look-time SECONDS] [DATA_FOLDER]\n"
    "Checks a tower of levels as the game reads and plays it, and prints one line per finding.\n"
    "Without DATA_FOLDER it checks data/ in the working folder when there is one, otherwise your\n"
    "tower (${XDG_DATA_HOME:-$HOME/.local/share}/vertigon/data), otherwise the shipped tower.\n"
    "Exit status: 0 sound, 1 problems found, 2 the tower cannot be read or a wrong command line.\n"
    "  --look-time SECONDS  the time every landing and restart point must give a player standing\n"
    "                       still before an enemy catches it there (default 6, from 0 to 60)\n"
    "  -h, --help           show this help and exit\n";

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The XDG base directory rules: an empty or relative XDG_DATA_HOME is ignored.
fs::path dataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return fs::path(home) / DataHomeUnderHome;
    return fs::path();
}

// Without a folder named: data/ here, else the player's tower, else the shipped one beside
// the installed program. Says which on standard output; empty when there is none.
std::string defaultTower()
{
    if (isFolder(WorkingTower)) {
        std::printf("checking %s/ in the working folder\n", WorkingTower);
        return WorkingTower;
    }
    const fs::path home = dataHome();
    if (!home.empty() && isFolder(home / PlayerTowerUnderDataHome)) {
        const std::string folder = (home / PlayerTowerUnderDataHome).string();
        std::printf("checking your tower, %s\n", folder.c_str());
        return folder;
    }
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path shipped = (program.parent_path() / ShippedTowerFromProgram).lexically_normal();
        if (isFolder(shipped)) {
            std::printf("checking the shipped tower, %s\n", shipped.string().c_str());
            return shipped.string();
        }
    }
    return std::string();
}

int badUsage(const std::string& why)
{
    std::fprintf(stderr, "vertigon-check: %s\n%s", why.c_str(), Usage);
    return CheckExitUnreadable;
}

// Seconds from 0 to MaxLookSeconds written plainly in digits with at most one point ("6",
// "4.5"); false for anything else (signs, blanks, exponents, hexadecimal, words).
bool readSeconds(const std::string& word, float& seconds)
{
    const bool plain = !word.empty() && std::isdigit(static_cast<unsigned char>(word.front())) != 0 &&
                       std::count(word.begin(), word.end(), '.') <= 1 &&
                       std::all_of(word.begin(), word.end(), [](char c) {
                           return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
                       });
    if (!plain)
        return false;
    const double value = std::strtod(word.c_str(), nullptr);
    if (value > static_cast<double>(MaxLookSeconds))
        return false;
    seconds = static_cast<float>(value);
    return true;
}
}

int main(int argc, char** argv)
{
    std::vector<std::string> folders;
    float lookSeconds = DefaultLookSeconds;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help") {
            std::fputs(Usage, stdout);
            return CheckExitSound;
        }
        const std::string lookWith = std::string(LookOption) + "=";
        if (word == LookOption || word.rfind(lookWith, 0) == 0) {
            if (word == LookOption && i + 1 == argc)
                return badUsage(std::string(LookOption) + " needs a number of seconds");
            const std::string value = word == LookOption ? argv[++i] : word.substr(lookWith.size());
            if (!readSeconds(value, lookSeconds))
                return badUsage(std::string(LookOption) + " takes seconds from 0 to " +
                                std::to_string(static_cast<int>(MaxLookSeconds)) + ", not \"" + value + "\"");
            continue;
        }
        if (word == "--") {
            folders.insert(folders.end(), argv + i + 1, argv + argc);
            break;
        }
        if (word.size() > 1 && word[0] == '-')
            return badUsage("unknown option " + word);
        folders.push_back(word);
    }
    if (folders.size() > 1)
        return badUsage("one tower at a time");

    const std::string folder = folders.empty() ? defaultTower() : folders.front();
    if (folder.empty()) {
        std::printf("no tower to check: no data/ here, no tower of yours and no shipped tower; name a folder\n");
        return CheckExitUnreadable;
    }
    const TowerCheck check = checkTowerFolder(folder, lookSeconds);
    for (const CheckFinding& finding : check.findings)
        std::printf("%s\n", describeFinding(finding).c_str());
    if (!check.readable)
        std::printf("%s: the tower cannot be read\n", folder.c_str());
    else if (check.sound())
        std::printf("%s: the tower is sound\n", folder.c_str());
    else
        std::printf("%s: %d %s\n", folder.c_str(), check.problemCount(),
                    check.problemCount() == 1 ? "problem" : "problems");
    return checkExitStatus(check);
}
