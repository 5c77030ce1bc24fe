/*
 * Builds the tower from its world file. Any cut-off save is finished first, then the level count
 * is read from the start of the world file. For the tower check only the level files beside the
 * world file are loaded; for play the shared meshes and the levels under data/ are. The stamps of
 * the world file and of every level's file go into loadedFiles, and reloadFrom refreshes a level's
 * stamp whenever it reads that level again.
 */
#include "world/world.h"

#include "assets/mesh.h"
#include "assets/regular_file.h"
#include "scene/drawing.h"
#include "world/tower_save.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

namespace {
const char* const TileMeshFiles[] = {
    "data/basetile.msh", "data/icetile.msh",  "data/uptile.msh",  "data/downtile.msh",
    "data/lefttile.msh", "data/righttile.msh", "data/magtile.msh", "data/savetile.msh",
};
const char* const ItemMeshFiles[] = {"data/jump.msh", "data/evilguy.msh", "data/savep.msh"};
const char* const TowerSectionFile = "data/towersection.msh";
// The folder every path of the game's content starts with.
const char* const ContentFolder = "data/";
}

std::string World::levelFileName(int32_t k)
{
    char name[64];
    // Example: k = 7 gives data/level007.map; numbers above 999 simply take more digits.
    std::snprintf(name, sizeof name, "data/level%03d.map", k);
    return name;
}

std::vector<std::string> World::meshFileNames()
{
    // Same order as the constructor loads them: tiles, items, then the tower section.
    std::vector<std::string> names(std::begin(TileMeshFiles), std::end(TileMeshFiles));
    names.insert(names.end(), std::begin(ItemMeshFiles), std::end(ItemMeshFiles));
    names.push_back(TowerSectionFile);
    return names;
}

std::string World::levelFileBeside(const std::string& worldFile, int32_t k)
{
    // Example: worldFile towers/w.txt and k = 2 give towers/level002.map; a world file without a
    // slash gives level002.map.
    const std::string name = levelFileName(k).substr(std::strlen(ContentFolder));
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? name : worldFile.substr(0, slash + 1) + name;
}

World::World(const std::string& fileName, int32_t readingFor, TextureLookup* textures)
    : worldFileName(fileName), reading(readingFor)
{
    // A save cut off half way is finished first, so that the tower is read whole.
    finishInterruptedSave(fileName);
    const FileStamp worldStamp = stampFile(fileName);
    // Only the count at the start matters; whatever follows it is never read.
    const FileRead read = readFileStart(fileName, WorldFileReadBytes);
    int32_t count = 0;
    if (read.read) {
        TextStream file(read.contents);
        // Any problem with the count is kept in levelCountProblem.
        count = readLevelCountKeepingProblem(file, levelCountProblem);
    } else {
        levelCountProblem = read.refusal("world file");
    }
    // The tower check loads no meshes and prints nothing: its problems stay in levelCountProblem
    // and the levels.
    if (reading == WorldLevelsOnly) {
        for (int32_t k = 0; k < count; ++k)
            levels.push_back(std::make_unique<Map>(levelFileBeside(fileName, k), k, this));
        stampLoadedFiles(worldStamp);
        return;
    }
    if (!levelCountProblem.empty())
        std::cerr << fileName << ": " << levelCountProblem << (read.read ? "\n" : "; no levels\n");

    for (const char* meshFile : TileMeshFiles)
        tileMeshes.push_back(std::make_unique<Mesh>(meshFile, textures));
    for (const char* meshFile : ItemMeshFiles)
        itemMeshes.push_back(std::make_unique<Mesh>(meshFile, textures));
    towerSection = std::make_unique<Mesh>(TowerSectionFile, textures);
    // The union of every tile and item mesh's bounds.
    cellContents = unite(meshesBounds(tileMeshes), meshesBounds(itemMeshes));

    // Set only on this path, so a WorldLevelsOnly world keeps savedLevelCount at 0.
    savedLevelCount = count;
    for (int32_t k = 0; k < count; ++k)
        levels.push_back(std::make_unique<Map>(levelFileName(k), k, this));
    stampLoadedFiles(worldStamp);
}

void World::stampLoadedFiles(const FileStamp& worldFile)
{
    loadedFiles.clear();
    // Cleared first, so no stamp is left for a file that no level now reads.
    loadedFiles[worldFileName] = worldFile;
    for (const auto& level : levels)
        loadedFiles[level->sourceFile] = level->fileStamp;
}

World::~World()
{
    // The levels take their enemies out of the children before the lists go.
    levels.clear();
}

void World::reloadFrom(int32_t first)
{
    // A negative first starts at level 0; each reload refreshes that level's stamp, so a later
    // save compares against the file as just read.
    for (int32_t k = first < 0 ? 0 : first; k < levelCount(); ++k) {
        Map& level = *levels[static_cast<size_t>(k)];
        level.reload();
        loadedFiles[level.sourceFile] = level.fileStamp;
    }
}

bool World::hasUnsavedEdits() const
{
    for (const auto& level : levels) {
        if (level->unsavedEdits)
            return true;
    }
    // Unedited levels still count as unsaved when the count or numbering of the levels changed.
    return shapeChanged();
}

Map* World::level(int32_t k) const
{
    if (k < 0 || k >= levelCount())
        return nullptr;
    return levels[static_cast<size_t>(k)].get();
}

void World::render(RenderContext* ctx)
{
    if (Drawing* drawing = installedDrawing())
        drawing->drawWorld(*this, ctx);
}
