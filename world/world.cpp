#include "world/world.h"

#include "assets/mesh.h"
#include "assets/regular_file.h"
#include "scene/eye_point.h"
#include "scene/gl.h"
#include "scene/render_options.h"
#include "scene/view_volume.h"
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

// The tower's sections stand from far below the floors to at least this height, and on up
// past the top floor of a taller tower.
constexpr int TowerBottom = -6000;
constexpr int TowerTop = 5400;
constexpr int TowerSectionHeight = 600;

// Where level k's floor lies in the world.
Vector3 floorOf(int32_t k)
{
    return Vector3{0.0f, static_cast<float>(FloorHeight * k), 0.0f};
}

bool isIdentity(const Object& object)
{
    const Vector3& p = object.position;
    const Vector3& r = object.rotation;
    const Vector3& s = object.scale;
    return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && s.x == 1.0f &&
           s.y == 1.0f && s.z == 1.0f;
}

// False only for a child that surely cannot show: a mesh without children of its own
// whose every point, however its transform turns and scales it, lies outside the volume.
bool mayShow(const Object& child, const ViewVolume& volume)
{
    const auto* mesh = dynamic_cast<const Mesh*>(&child);
    if (mesh == nullptr || !mesh->children.empty())
        return true;
    if (isEmpty(mesh->bounds))
        return false;
    const Vector3& s = child.scale;
    const float largestScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return !volume.isSphereOutside(child.position, reachFromOrigin(mesh->bounds) * largestScale);
}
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

std::vector<std::string> World::meshFileNames()
{
    std::vector<std::string> names(std::begin(TileMeshFiles), std::end(TileMeshFiles));
    names.insert(names.end(), std::begin(ItemMeshFiles), std::end(ItemMeshFiles));
    names.push_back(TowerSectionFile);
    return names;
}

std::string World::levelFileBeside(const std::string& worldFile, int32_t k)
{
    const std::string name = levelFileName(k).substr(std::strlen(ContentFolder));
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? name : worldFile.substr(0, slash + 1) + name;
}

World::World(const std::string& fileName, int32_t readingFor, ResourceCache* textures)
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
        count = readLevelCountKeepingProblem(file, levelCountProblem);
    } else {
        levelCountProblem = read.refusal("world file");
    }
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
    cellContents = unite(meshesBounds(tileMeshes), meshesBounds(itemMeshes));

    savedLevelCount = count;
    for (int32_t k = 0; k < count; ++k)
        levels.push_back(std::make_unique<Map>(levelFileName(k), k, this));
    stampLoadedFiles(worldStamp);
}

void World::stampLoadedFiles(const FileStamp& worldFile)
{
    loadedFiles.clear();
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
    // What lies wholly outside the view is left out. The volume is in world coordinates,
    // which are the World's own as long as its transform is the identity.
    const ViewVolume* volume = ctx != nullptr && isIdentity(*this) ? ctx->viewVolume : nullptr;

    const int topFloor = FloorHeight * (levelCount() - 1);
    for (int y = TowerBottom; y < TowerTop || y <= topFloor; y += TowerSectionHeight) {
        const Vector3 at{0.0f, static_cast<float>(y), 0.0f};
        if (volume != nullptr && volume->isOutside(shifted(towerSection->bounds, at)))
            continue;
        glPushMatrix();
        glTranslatef(at.x, at.y, at.z);
        towerSection->render(ctx);
        glPopMatrix();
    }

    // The editor can show the edited level alone.
    if (ctx != nullptr && ctx->editing && ctx->hideInactiveLevels) {
        if (level(ctx->editedLevel) != nullptr)
            renderLevel(ctx->editedLevel, volume, ctx);
        return;
    }

    // Top level first: the cameras look down on the tower, so the depth test then spares
    // the software renderer most of the shading of the levels hidden below. A level wholly
    // outside the view is left out. So is a level below the eye that the levels drawn
    // between it and the eye cover wholly: its box is tested against the depth buffer
    // first, which costs the renderer a pause but spares it the level's vertices and
    // fragments. A level that showed when last asked will most likely show again, so it is
    // drawn without asking for a few frames.
    //
    // Most cells of a level below the eye lie under the tile roofs of the levels drawn
    // before it, seen only through them; those cells are left out too, found by
    // arithmetic alone. A level all of whose cells are found so needs no question at all.
    // Without options every saving is made.
    const RenderOptions* options = ctx != nullptr ? ctx->options : nullptr;
    const bool skipCovered = options == nullptr || options->skipCoveredLevels;
    const bool skipHiddenCells = options == nullptr || options->skipCellsUnderRoofs;
    framesUntilAsked.resize(levels.size(), 0);
    bool coverBelowEye = false; // a level below the eye has been drawn
    const Vector3 eye = eyeInModelSpace(); // in the World's space, asked once a frame
    cellOcclusion.beginFrame(eye, tileMeshes, cursorLevelOf(ctx));
    coveredLevels = 0;
    for (int32_t k = levelCount() - 1; k >= 0; --k) {
        const auto slot = static_cast<size_t>(k);
        Map& map = *levels[slot];
        const Vector3 floor = floorOf(k);
        if (levelOutside(map, floor, volume))
            continue;
        glPushMatrix();
        glTranslatef(floor.x, floor.y, floor.z);
        const bool belowEye = eye.y - floor.y > cellContents.max.y;
        const bool cellsHidden = skipHiddenCells && belowEye && cellOcclusion.findHidden(map, floor);
        bool covered = cellsHidden && map.children.empty();
        if (!covered && skipCovered && coverBelowEye && belowEye && map.children.empty()) {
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
            const bool marked = skipHiddenCells && belowEye;
            drawLevel(map, floor, volume, marked ? &cellOcclusion.hidden() : nullptr, ctx);
            coverBelowEye = coverBelowEye || belowEye;
            cellOcclusion.levelDrawn(map, floor);
        }
        glPopMatrix();
    }

    // Then the enemies.
    if (volume == nullptr) {
        renderChildren(ctx);
        return;
    }
    for (Object* child : children) {
        if (!mayShow(*child, *volume))
            continue;
        glPushMatrix();
        child->applyTransform();
        child->render(ctx);
        glPopMatrix();
    }
}

bool World::levelOutside(const Map& map, const Vector3& floor, const ViewVolume* volume)
{
    return volume != nullptr && map.children.empty() && volume->isOutside(shifted(map.bounds(), floor));
}

void World::drawLevel(Map& map, const Vector3& floor, const ViewVolume* volume, const std::vector<uint8_t>* hidden,
                      RenderContext* ctx)
{
    if (volume != nullptr) {
        const ViewVolume levelVolume = volume->shifted(floor);
        map.renderVisible(ctx, &levelVolume, hidden);
    } else {
        map.renderVisible(ctx, nullptr, hidden);
    }
}

void World::renderLevel(int32_t k, const ViewVolume* volume, RenderContext* ctx)
{
    Map& map = *levels[static_cast<size_t>(k)];
    const Vector3 floor = floorOf(k);
    if (levelOutside(map, floor, volume))
        return;
    glPushMatrix();
    glTranslatef(floor.x, floor.y, floor.z);
    drawLevel(map, floor, volume, nullptr, ctx);
    glPopMatrix();
}
