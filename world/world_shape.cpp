#include "world/world.h"

#include <iterator>

// The editor's changes of the tower's shape, and how a save in a new shape keeps every
// level file it no longer needs.

namespace {
// Level k's number, floor and file follow its place in the list.
void renumber(World& world, int32_t from)
{
    for (int32_t k = from < 0 ? 0 : from; k < world.levelCount(); ++k) {
        Map& level = *world.levels[static_cast<size_t>(k)];
        const std::string name = World::levelFileName(k);
        if (level.levelIndex == k && level.fileName == name)
            continue;
        level.levelIndex = k;
        level.fileName = name;
        // A level back at the file it came from, as the file has it, is saved already.
        level.unsavedEdits = !level.matchesSourceFile();
    }
}

}

void World::insertLevel(int32_t k, const LevelGrid& grid)
{
    k = k < 0 ? 0 : (k > levelCount() ? levelCount() : k);
    // A level put back by undo is the one removed, with what its file held, so that undoing
    // a removal leaves nothing to save.
    std::unique_ptr<Map> level;
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) {
        if ((*it)->grid() == grid) {
            level = std::move(*it);
            setAside.erase(std::next(it).base());
            break;
        }
    }
    if (!level)
        level = std::make_unique<Map>(levelFileName(k), k, this, grid);
    levels.insert(levels.begin() + k, std::move(level));
    renumber(*this, k);
    framesUntilAsked.clear();
}

LevelGrid World::removeLevel(int32_t k)
{
    if (level(k) == nullptr)
        return LevelGrid{};
    const LevelGrid grid = levels[static_cast<size_t>(k)]->grid();
    setAside.push_back(std::move(levels[static_cast<size_t>(k)]));
    levels.erase(levels.begin() + k);
    renumber(*this, k);
    framesUntilAsked.clear();
    return grid;
}

bool World::shapeChanged() const
{
    if (levelCount() != savedLevelCount)
        return true;
    for (const auto& level : levels) {
        if (level->sourceFile != level->fileName)
            return true;
    }
    return false;
}

void World::restoreSavedShape()
{
    setAside.clear();
    if (!shapeChanged())
        return;
    levels.clear();
    for (int32_t k = 0; k < savedLevelCount; ++k) {
        levels.push_back(std::make_unique<Map>(levelFileName(k), k, this));
        loadedFiles[levels.back()->sourceFile] = levels.back()->fileStamp;
    }
    framesUntilAsked.clear();
}
