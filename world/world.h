#pragma once

#include "scene/object.h"
#include "world/file_stamp.h"
#include "world/level_saver.h"
#include "world/level_count.h"
#include "world/cell_occlusion.h"
#include "world/level_occlusion.h"
#include "world/map.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class TextureLookup;
class ViewVolume;

// What a World is read for.
enum WorldReading : int32_t {
    WorldForPlay = 0,    // levels and meshes from data/, problems said on standard error
    WorldLevelsOnly = 1, // the levels alone, from the world file's folder, problems kept in the levels and here:
                         // what the tower check reads
};

// The tower: the levels stacked FloorHeight apart, the meshes they share, and, as
// children, the enemies the play state spawned on its levels. The grids stay as their files
// hold them (or as the editor changed them); what play does to them is kept beside them.
class World : public Object {
public:
    // Reads the level count from the world file, loads the shared meshes (their textures
    // from textures, when given), then every level.
    explicit World(const std::string& fileName, int32_t readingFor = WorldForPlay, TextureLookup* textures = nullptr);
    ~World() override;

    // Reads every level from first to the top back from its file.
    void reloadFrom(int32_t first);
    // Saves the tower as one change (world_save.cpp): every edited or renumbered level, the
    // level count and the files past it, all or nothing. Nothing is written when a file it
    // would replace or remove, the world file included, changed on disk since it was read:
    // the edits go to the recovery folder instead. A level file that no level uses any more
    // goes to the recovery folder too.
    SaveReport saveAll();
    // True when a level was edited since it was last loaded or saved.
    bool hasUnsavedEdits() const;
    // Before unsaved edits are thrown away: their levels go to the recovery folder, as
    // copies of each level, or as one recovery set with the level count when the tower's
    // shape changed (a set with these edits already there is only named again).
    SaveReport keepUnsavedEdits() const;
    // Where recovery copies and sets go: the recovery folder beside the level files.
    std::string recoveryFolder() const;

    // The editor's changes of the tower's shape (world_shape.cpp). A level added at k
    // pushes the levels from k up one; a removed one lets those above it down one. Each
    // level that moves takes the file name of its new number and has unsaved edits.
    void insertLevel(int32_t k, const LevelGrid& grid);
    // The grid of the level removed; nothing when there is no level k.
    LevelGrid removeLevel(int32_t k);
    // True when the levels differ in count or numbering from what the files hold.
    bool shapeChanged() const;
    // Back to the levels the files hold, in count and numbering, each read from its file.
    void restoreSavedShape();
    int32_t levelCount() const { return static_cast<int32_t>(levels.size()); }
    // Level k, or null when there is no such level.
    Map* level(int32_t k) const;

    // Through the installed drawing; without one nothing is drawn.
    void render(RenderContext* ctx) override;
    // Tower sections, levels from the top down, then the enemies; with a view volume in
    // the context, what lies wholly outside it is passed over (OpenGL: the game's library).
    void draw(RenderContext* ctx);

    // Path of level k's file: "data/level%03d.map".
    static std::string levelFileName(int32_t k);
    // The mesh files a World for play loads, in the order it loads them.
    static std::vector<std::string> meshFileNames();
    // Path of level k's file in the folder of the world file worldFile.
    static std::string levelFileBeside(const std::string& worldFile, int32_t k);

    std::vector<std::unique_ptr<Map>> levels;
    Map::MeshList tileMeshes; // entry k - 1 draws tile code k
    Map::MeshList itemMeshes; // entry k - 1 draws item code k
    std::unique_ptr<Mesh> towerSection;
    Box cellContents;            // around a cell centre: holds every tile and item mesh
    OcclusionTest occlusion;     // asks whether a level's box still shows over the levels above it
    CellOcclusion cellOcclusion; // finds the cells of a level hidden under the tile roofs of the levels above it
    std::vector<int32_t> framesUntilAsked; // by level: frames it is drawn without asking, having shown when last asked
    int32_t coveredLevels = 0;   // levels left out of the last frame because those above covered them
    std::string worldFileName;
    int32_t reading = WorldForPlay; // a WorldReading
    std::string levelCountProblem;  // why the world file's count was cut; empty when it was not
    int32_t savedLevelCount = 0; // how many levels the world file gives
    std::vector<std::unique_ptr<Map>> setAside; // levels the editor removed, for undo to put back
    std::map<std::string, FileStamp> loadedFiles; // the tower's files as last read or saved, world file included
    mutable std::string lastSetSignature; // the edits the last recovery set holds
    mutable std::string lastSetFolder;

private:
    // The world file and every level file as they are now read.
    void stampLoadedFiles(const FileStamp& worldFile);
    // Level k at its floor; volume, in world coordinates, may be null.
    void renderLevel(int32_t k, const ViewVolume* volume, RenderContext* ctx);
    // True when the level, with its floor at `floor`, lies wholly outside the volume.
    static bool levelOutside(const Map& map, const Vector3& floor, const ViewVolume* volume);
    // The level in the current matrix, which stands at its floor; cells outside the volume are left out.
    // Cells marked in hidden (may be null) are left out too.
    static void drawLevel(Map& map, const Vector3& floor, const ViewVolume* volume, const std::vector<uint8_t>* hidden,
                          RenderContext* ctx);
};
