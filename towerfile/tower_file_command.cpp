/*
 * Parses the tower file options from the game's command line and runs an export or an import. Each
 * outcome becomes a printed line and an exit status. runTowerFileCommand picks out the command,
 * the force flag and the remaining words. exportCommand fills a TowerExportRequest from these and
 * the user's places, and importCommand unpacks into the imported towers folder.
 */
#include "towerfile/tower_file_command.h"

#include "towerfile/tower_export.h"
#include "towerfile/tower_import.h"
#include "towerfile/tower_places.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr const char* ExportOption = "--export-tower";
constexpr const char* ImportOption = "--import";
constexpr const char* ForceOption = "--force";
constexpr const char* GameName = "vertigon";

int badUsage(const std::string& program, const std::string& why)
{
    std::fprintf(stderr,
                 "%s: %s\nusage: %s --export-tower DIR FILE [--force]\n"
                 "       %s --import FILE\n",
                 program.c_str(), why.c_str(), program.c_str(), program.c_str());
    return TowerFileBadUsage;
}

// Expects exactly the folder and the file as words. The result line goes to stdout when exported
// and to stderr otherwise. When only problems held the tower back, a hint to run the check or to
// force follows.
int exportCommand(const std::string& program, const std::vector<std::string>& words, bool force)
{
    if (words.size() != 2)
        return badUsage(program, std::string(ExportOption) + " needs the tower's folder and the tower file to write");
    TowerExportRequest request;
    request.folder = words[0];
    request.file = words[1];
    request.shippedFolder = shippedTowerFolder();
    request.name = towerNameOfFolder(request.folder);
    request.author = authorName();
    request.force = force;
    const TowerExportResult result = exportTower(request);
    std::fprintf(result.exported ? stdout : stderr, "%s: %s\n", program.c_str(), result.line.c_str());
    if (result.heldForProblems)
        std::fprintf(stderr, "%s: vertigon-check %s tells what they are; %s exports it as it is\n", program.c_str(),
                     request.folder.c_str(), ForceOption);
    return result.exported ? TowerFileDone : TowerFileRefused;
}

int importCommand(const std::string& program, const std::vector<std::string>& words)
{
    if (words.size() != 1)
        return badUsage(program, std::string(ImportOption) + " needs one tower file");
    const std::string towers = importedTowersFolder();
    if (towers.empty()) {
        std::fprintf(stderr, "%s: neither XDG_DATA_HOME nor HOME is set: nowhere to keep the tower\n",
                     program.c_str());
        return TowerFileRefused;
    }
    const TowerImportResult result = importTower(words[0], towers, shippedTowerFolder());
    if (!result.imported) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), result.line.c_str());
        return TowerFileRefused;
    }
    // The folder alone first, for the launcher to start the game on.
    std::printf("%s\n%s\n", result.folder.c_str(), result.line.c_str());
    return TowerFileDone;
}
}

int runTowerFileCommand(int argc, const char* const* argv)
{
    // The player knows the game by its name, not by where its programs are installed.
    const std::string program = GameName;
    std::string command;
    bool force = false;
    std::vector<std::string> words;
    // Options may come in any order. Any other word, an unknown option included, becomes a
    // positional word. Naming a command twice, even the same one, is bad usage.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == ExportOption || word == ImportOption) {
            if (!command.empty())
                return badUsage(program, "one tower file command at a time");
            command = word;
        } else if (word == ForceOption) {
            force = true;
        } else {
            words.push_back(word);
        }
    }
    // Without --export-tower or --import, the other words are ignored and the caller gets
    // NoTowerFileCommand.
    if (command.empty())
        return NoTowerFileCommand;
    // Force is checked only after parsing, so it may come before or after the command word.
    if (force && command == ImportOption)
        return badUsage(program, std::string(ForceOption) + " goes with " + ExportOption + " only");
    return command == ExportOption ? exportCommand(program, words, force) : importCommand(program, words);
}
