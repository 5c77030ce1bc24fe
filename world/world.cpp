#include "world/world.h"

#include "app/game.h"
#include "assets/mesh.h"
#include "scene/eye_point.h"
#include "scene/gl.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {
const char* const TileMeshFiles[] = {
    "data/basetile.msh", "data/icetile.msh",  "data/uptile.msh",  "data/downtile.msh",
    "data/lefttile.msh", "data/righttile.msh", "data/magtile.msh", "data/savetile.msh",
};
const char* const ItemMeshFiles[] = {"data/jump.msh", "data/evilguy.msh", "data/savep.msh"};
const char* const TowerSectionFile = "data/towersection.msh";

// The tower's sections are drawn at the same heights however many levels there are.
constexpr int TowerBottom = -6000;
constexpr int TowerTop = 5400;
constexpr int TowerSectionHeight = 600;
// A level below the eye that showed when its box was last tested is drawn this many frames
// without testing it again.
constexpr int32_t FramesBetweenAsking = 8;
}

std::string World::levelFileName(int32_t k)
{
    char name[64];
    std::snprintf(name, sizeof name, "data/level%03d.map", k);
    return name;
}

World::World(const std::string& fileName) : worldFileName(fileName)
{
    std::ifstream file(fileName);
    const int32_t count = readLevelCount(file, fileName);
    file.close();

    for (const char* meshFile : TileMeshFiles)
        tileMeshes.push_back(std::make_unique<Mesh>(meshFile));
    for (const char* meshFile : ItemMeshFiles)
        itemMeshes.push_back(std::make_unique<Mesh>(meshFile));
    towerSection = std::make_unique<Mesh>(TowerSectionFile);
    growToMeshes(tileMeshes, cellContents);
    growToMeshes(itemMeshes, cellContents);

    for (int32_t k = 0; k < count; ++k)
        levels.push_back(std::make_unique<Map>(levelFileName(k), k, this));
}

World::~World()
{
    // The levels take their enemies out of the children before the lists go.
    levels.clear();
}

void World::reloadFrom(int32_t first)
{
    for (int32_t k = first < 0 ? 0 : first; k < levelCount(); ++k)
        levels[static_cast<size_t>(k)]->reload();
}

SaveReport World::saveAll()
{
    return saveLevels(levels);
}

bool World::hasUnsavedEdits() const
{
    for (const auto& level : levels) {
        if (level->unsavedEdits)
            return true;
    }
    return false;
}

SaveReport World::keepUnsavedEdits() const
{
    return keepRecoveryCopies(levels);
}

Map* World::level(int32_t k) const
{
    if (k < 0 || k >= levelCount())
        return nullptr;
    return levels[static_cast<size_t>(k)].get();
}

void World::render(RenderContext* ctx)
{
    for (int y = TowerBottom; y < TowerTop; y += TowerSectionHeight) {
        glPushMatrix();
        glTranslatef(0.0f, static_cast<float>(y), 0.0f);
        towerSection->render(ctx);
        glPopMatrix();
    }

    // The editor can show the edited level alone.
    if (theGame != nullptr && theGame->state == StateEditor && theGame->hideInactiveLevels) {
        if (Map* edited = level(theGame->editedLevel)) {
            glPushMatrix();
            glTranslatef(0.0f, static_cast<float>(FloorHeight * theGame->editedLevel), 0.0f);
            edited->render(ctx);
            glPopMatrix();
        }
        return;
    }

    // Top level first: the cameras look down on the tower, so the depth test then spares
    // the software renderer most of the shading of the levels hidden below. A level below
    // the eye that the levels drawn between it and the eye cover wholly is not drawn at all:
    // its box is tested against the depth buffer first, which costs the renderer a pause
    // but spares it the level's vertices and fragments. A level that showed when last asked
    // will most likely show again, so it is drawn without asking for a few frames.
    const bool skipCovered = theGame == nullptr || theGame->renderOptions.skipCoveredLevels;
    framesUntilAsked.resize(levels.size(), 0);
    bool coverBelowEye = false; // a level below the eye has been drawn
    coveredLevels = 0;
    for (int32_t k = levelCount() - 1; k >= 0; --k) {
        const auto slot = static_cast<size_t>(k);
        Map& map = *levels[slot];
        glPushMatrix();
        glTranslatef(0.0f, static_cast<float>(FloorHeight * k), 0.0f);
        const bool belowEye = eyeInModelSpace().y > cellContents.high.y;
        bool covered = false;
        if (skipCovered && coverBelowEye && belowEye) {
            if (framesUntilAsked[slot] > 0) {
                --framesUntilAsked[slot];
            } else {
                covered = occlusion.boxHidden(levelBox(map, cellContents));
                framesUntilAsked[slot] = covered ? 0 : FramesBetweenAsking;
            }
        }
        if (covered) {
            ++coveredLevels;
        } else {
            map.render(ctx);
            coverBelowEye = coverBelowEye || belowEye;
        }
        glPopMatrix();
    }
    renderChildren(ctx);
}
