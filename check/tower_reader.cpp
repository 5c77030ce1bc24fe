#include "check/tower_reader.h"

#include "assets/regular_file.h"
#include "check/tower_rules.h"
#include "characters/player.h"
#include "world/level_count.h"
#include "world/world.h"

#include <cctype>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {
const char* const WorldFileName = "world.txt";
// How the game names its content folder in every path it reads.
const std::string GameFolderPrefix = "data/";

// A game path such as "data/jump.msh" in the tower's folder.
std::string inFolder(const std::string& folder, const std::string& gamePath)
{
    const bool inGameFolder = gamePath.compare(0, GameFolderPrefix.size(), GameFolderPrefix) == 0;
    return (fs::path(folder) / (inGameFolder ? gamePath.substr(GameFolderPrefix.size()) : gamePath)).string();
}

// The game reads a missing or unreadable world file, or one without a count at its start,
// as a tower of no levels: then there is nothing else to check. Empty when it has a count.
std::string worldFileProblem(const std::string& worldPath)
{
    const FileRead read = readFileStart(worldPath, WorldFileReadBytes);
    if (!read.read)
        return worldPath + ": " + read.refusal("the world file") +
               "; the game would start with no levels and the player falls until it dies";
    TextStream worldFile(read.contents);
    // Only whether a number starts the file matters here: the World reads the count
    // itself, and cuts one too large for a tower, however many digits it has.
    worldFile >> std::ws;
    if (worldFile.peek() == '+' || worldFile.peek() == '-')
        worldFile.get();
    const int first = worldFile.peek();
    if (first == std::char_traits<char>::eof() || std::isdigit(first) == 0)
        return worldPath + ": no level count at the start; the game would start with no levels and the player "
                           "falls until it dies";
    return std::string();
}
}

TowerCheck checkTowerFolder(const std::string& folder, float lookSeconds)
{
    TowerCheck check;
    const std::string worldPath = (fs::path(folder) / WorldFileName).string();
    const std::string unreadable = worldFileProblem(worldPath);
    if (!unreadable.empty()) {
        check.add(CheckFile, true, -1, -1, -1, unreadable);
        check.readable = false;
        return check;
    }

    std::vector<std::string> meshes = World::meshFileNames();
    meshes.push_back(PlayerMeshFile);
    for (const std::string& mesh : meshes) {
        const std::string path = inFolder(folder, mesh);
        const FileRead meshFile = checkRegularFile(path);
        if (!meshFile.read)
            check.add(CheckFile, true, -1, -1, -1, path + ": " + meshFile.refusal("mesh file") + "; mesh left empty");
    }

    const World world(worldPath, WorldLevelsOnly);
    TowerCheck levels = checkWorld(world, 0, lookSeconds);
    check.findings.insert(check.findings.end(), levels.findings.begin(), levels.findings.end());
    check.route = std::move(levels.route);
    check.guardTimes = std::move(levels.guardTimes);
    return check;
}
