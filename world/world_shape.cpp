#include "world/world.h"

#include <set>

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
        level.unsavedEdits = true;
    }
}

void addProblem(SaveReport& report, const std::string& file, const std::string& problem)
{
    if (!problem.empty())
        report.notSaved.push_back({file, problem});
}
}

void World::insertLevel(int32_t k, const LevelGrid& grid)
{
    k = k < 0 ? 0 : (k > levelCount() ? levelCount() : k);
    levels.insert(levels.begin() + k, std::make_unique<Map>(levelFileName(k), k, this, grid));
    renumber(*this, k + 1);
    framesUntilAsked.clear();
}

LevelGrid World::removeLevel(int32_t k)
{
    if (level(k) == nullptr)
        return LevelGrid{};
    const LevelGrid grid = levels[static_cast<size_t>(k)]->grid();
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
    if (!shapeChanged())
        return;
    levels.clear();
    for (int32_t k = 0; k < savedLevelCount; ++k)
        levels.push_back(std::make_unique<Map>(levelFileName(k), k, this));
    framesUntilAsked.clear();
}

void World::retireReplacedFiles(SaveReport& report)
{
    // A file whose level is still in the tower is written again under the level's new
    // number; any other file about to be overwritten holds a level that is gone.
    std::set<std::string> stillUsed;
    for (const auto& level : levels)
        stillUsed.insert(level->sourceFile);
    // A file past the old count is no level's: left over from an earlier tower, it is
    // kept as well.
    for (int32_t k = 0; k < levelCount(); ++k) {
        const std::string file = levelFileName(k);
        if (k >= savedLevelCount || stillUsed.count(file) == 0)
            addProblem(report, file, retireLevelFile(file));
    }
}

void World::finishShapeSave(SaveReport& report)
{
    // A world file that counted levels not written would have the game read missing files.
    if (!report.allSaved())
        return;
    const std::string problem = writeLevelCount(worldFileName, levelCount());
    addProblem(report, worldFileName, problem);
    if (!problem.empty())
        return;
    for (int32_t k = levelCount(); k < savedLevelCount; ++k)
        addProblem(report, levelFileName(k), retireLevelFile(levelFileName(k)));
    savedLevelCount = levelCount();
}
