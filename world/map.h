#pragma once

#include "scene/box.h"
#include "scene/object.h"
#include "world/file_stamp.h"
#include "world/level_grid.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class Enemy;
class Mesh;
class ViewVolume;
class World;
struct RenderContext;

// Height between the floors of consecutive levels: level k's floor is y = FloorHeight * k.
constexpr int FloorHeight = 500;
// No level previews the editor's cursor: the editor is closed.
constexpr int32_t NoCursorLevel = -1;
// Extent of one grid cell along x and along z.
constexpr float CellSize = 100.0f;

// What a cell of the tile layer is made of.
enum TileCode : int32_t {
    TileNone = 0,   // a hole: characters fall through
    TileBase = 1,   // plain floor
    TileIce = 2,    // keeps whatever velocity a character brought onto it
    TileUp = 3,     // conveyor toward -z
    TileDown = 4,   // conveyor toward +z
    TileLeft = 5,   // conveyor toward -x
    TileRight = 6,  // conveyor toward +x
    TileMagnet = 7, // half speed, no jumping
    TileSave = 8,   // shows the save-point message
};

// What stands on a cell, in the item layer.
enum ItemCode : int32_t {
    ItemNone = 0,
    ItemJump = 1,      // jump booster
    ItemEnemy = 2,     // enemy marker, turned into an Enemy when the level loads outside the editor
    ItemSavePoint = 3, // sets the respawn place once, then vanishes
};

enum LayerIndex : int32_t {
    LayerTiles = 0,
    LayerItems = 1,
};

// The largest level a file may describe: wider, deeper or with more layers than this the
// header is taken as damage. Beyond the file's own length (a cell takes two characters) this
// is what keeps a grid without cells from claiming millions of empty rows to write.
constexpr int32_t MaxLevelSide = 1024; // cells along x or z
constexpr int32_t MaxLevelLayers = 16;
// The longest level file read: the largest level written out with the longest numbers
// (12 characters each, "-2147483648 ") fits, anything longer is not a level.
constexpr int64_t MaxLevelFileBytes = int64_t{256} * 1024 * 1024;

// What went wrong when a level file was last read; a level with a problem holds only what
// could be read, so a save must not write it back over the file unasked.
enum LevelLoadProblem : int32_t {
    LoadProblemNone = 0,
    LoadProblemMissing = 1,        // the file could not be opened
    LoadProblemNoHeader = 2,       // no width, depth and layer count at the start
    LoadProblemImpossibleSize = 3, // negative, more cells than the file holds, or beyond the largest level
    LoadProblemCutShort = 4,       // the file ends before the last cell
    LoadProblemNotANumber = 5,     // a word or an out-of-range number among the cells
    LoadProblemExtraNumbers = 6,   // numbers left after the last cell: the header and the grid disagree
};

// One floor of the tower: a grid of cells in layers, read from and saved to its own file.
// Cell (x, z) has its centre at world ((x - width/2) * cellWidth, (z - depth/2) * cellDepth).
class Map : public Object {
public:
    using MeshList = std::vector<std::unique_ptr<Mesh>>;

    // Loads the file at once; world may be null for a level that stands alone.
    Map(std::string fileName, int32_t levelIndex, World* world);
    // A level made in the editor: the grid given, no file read; it has unsaved edits.
    Map(std::string fileName, int32_t levelIndex, World* world, const LevelGrid& grid);
    ~Map() override;

    // Reads the level file; a bad file gives what could be read and zeros, with a line
    // on standard error. Nothing of the level is taken and no enemy spawned.
    void load();
    // Writes the canonical layout beside the file and swaps it in only when all of it
    // was written, so a failed save leaves the old file whole; a read-only file is left as
    // it was and a linked file is written through its link. Reports failures on standard
    // error and keeps the reason in saveProblem. A saved level has no unsaved edits left.
    bool save();
    // Removes this level's enemies and reads the file again.
    void reload();
    // The tower's save wrote serialize() to fileName: the level is saved, as save() leaves it.
    void noteSaved();
    // True when the level sits at the file it was read from and holds what the file holds.
    bool matchesSourceFile() const;

    // The cell after clamping each coordinate into the grid; 0 for an empty grid.
    int32_t getCell(int32_t x, int32_t z, int32_t layer) const;
    // Stores value only for a cell inside the grid.
    void setCell(int32_t x, int32_t z, int32_t layer, int32_t value);
    // The editor's change of a cell: stores it like setCell; true when the cell really
    // changed. The level has unsaved edits while any cell differs from its file.
    bool editCell(int32_t x, int32_t z, int32_t layer, int32_t value);
    inline bool contains(int32_t x, int32_t z, int32_t layer) const;
    // True when play took the item of cell (x, z) in this life.
    inline bool itemTaken(int32_t x, int32_t z) const;
    // The centre of cell (x, z) on this level's floor, in world coordinates.
    Vector3 cellCentre(int32_t x, int32_t z) const;

    // Grid queries for the characters: they read, allocate nothing and never fail. An item
    // taken in this life (see taken) is not there for them.
    inline void cellOf(float x, float z, int32_t& column, int32_t& row) const;
    int32_t itemAt(float x, float z) const;
    int32_t tileAt(float x, float z, float radius) const;
    bool groundAt(float x, float z, float radius) const;

    // Through the installed drawing; without one nothing is drawn.
    void render(RenderContext* ctx) override;
    // Both layers, tiles first, then the children (OpenGL: the game's library).
    void draw(RenderContext* ctx);
    // The same drawing, in the same order, without the cells whose meshes lie wholly
    // outside volume, given in the level's own coordinates (its floor at y = 0), nor those
    // marked in hidden (one entry a cell, x fastest). Either may be null.
    void renderVisible(RenderContext* ctx, const ViewVolume* volume, const std::vector<uint8_t>* hidden = nullptr);
    // The box that holds every mesh the level can draw, the editor's preview included,
    // in the level's own coordinates; empty when the level has no cells.
    Box bounds() const;

    // The cells apart from the level, and the editor's change of all of them at once
    // (an unsaved edit).
    LevelGrid grid() const;
    void setGrid(const LevelGrid& grid);

    // The canonical text of the grid, exactly as save writes it.
    std::string serialize() const;

    int32_t levelIndex = 0;
    int32_t width = 0;      // cells along x
    int32_t depth = 0;      // cells along z
    int32_t layerCount = 0;
    std::vector<int32_t> cells; // layer-major, then row, then column
    std::string fileName;
    World* world = nullptr;     // not owned
    float cellWidth = CellSize;
    float cellDepth = CellSize;
    const MeshList& tileMeshes; // the World's, not owned
    const MeshList& itemMeshes;
    // What play did to the level, beside the grid, which stays as its file holds it: the
    // enemies the play state spawned, and the items taken in this life (one entry a cell, x
    // fastest; empty when none). Both go when the play state starts the level afresh.
    std::vector<std::unique_ptr<Enemy>> enemies;
    std::vector<uint8_t> taken;
    int32_t loadProblem = LoadProblemNone; // a LevelLoadProblem, from the last load
    std::string loadProblemText;           // what was wrong with the file, for the reports
    bool unsavedEdits = false;             // the editor left cells unlike the file's since the last load or save
    std::string saveProblem;               // why the last save failed; empty after a success
    FileStamp fileStamp;                   // the level file as the last load or save found it
    uint64_t editCount = 0;                // cells the editor changed since the last load
    std::string recoveryCopy;              // the last recovery copy of this level's edits, if any
    uint64_t recoveryCopyEdits = 0;        // editCount when that copy was written
    std::string sourceFile;                // the file the grid was last read from or saved to; empty for a new level

private:
    inline int32_t tileCodeAt(float x, float z) const;
    // Grid index of a coordinate; quotients beyond int32 (or NaN) land far outside the grid.
    static inline int32_t cellIndex(float p, int32_t count, float size);
    // The file's grid is now what the level holds: no cell differs from it.
    void matchFile();
    // Reads the file into the grid; sets loadProblem and loadProblemText.
    void readFile();

    std::vector<int32_t> fileCells; // the grid as the file holds it
    int64_t cellsUnlikeFile = 0;     // cells that differ from fileCells
};

// Where the mesh of cell (x, z) is drawn: the cell centre on the level's floor, which is
// y = 0 in the level's own coordinates.
Vector3 cellCentre(const Map& map, int32_t x, int32_t z);
// The span of cell centres from (x0, z0) to (x1, z1).
Box centresBetween(const Map& map, int32_t x0, int32_t z0, int32_t x1, int32_t z1);

// The code a cell of a layer is drawn with: given the editor's cursor (on the level the
// editor is editing), its cell previews the code a click would paint.
int32_t drawnCode(const Map& map, int32_t x, int32_t z, int32_t layer, const CellCursor* cursor);
// True for the level the editor is editing now (cursorLevel): only it previews the cursor.
bool showsCursor(const Map& map, int32_t cursorLevel);
// The level a frame drawn with ctx previews the editor's cursor on, or NoCursorLevel.
int32_t cursorLevelOf(const RenderContext* ctx);
// The editor's cursor when a frame drawn with ctx previews it on this level, else null.
const CellCursor* cursorShownOn(const Map& map, const RenderContext* ctx);

// The box that holds every mesh of the list, each in its own space: around a cell centre,
// what any of them drawn there can cover. Empty for a list without vertices.
Box meshesBounds(const Map::MeshList& meshes);

// The characters' grid queries ask these many times a physics step: they are defined here
// to be inlined. A point on the border between two cells belongs to the cell with the
// higher index, and truncation toward zero lets points up to one cell beyond the low edges
// still count as column or row 0.
inline bool Map::contains(int32_t x, int32_t z, int32_t layer) const
{
    return x >= 0 && x < width && z >= 0 && z < depth && layer >= 0 && layer < layerCount;
}

inline bool Map::itemTaken(int32_t x, int32_t z) const
{
    const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x);
    return !taken.empty() && contains(x, z, LayerItems) && cell < taken.size() && taken[cell] != 0;
}

inline int32_t Map::cellIndex(float p, int32_t count, float size)
{
    const double quotient = (static_cast<double>(p) + (static_cast<double>(count) + 1.0) * size * 0.5) / size;
    if (!(quotient > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0))
        return std::numeric_limits<int32_t>::min();
    if (!(quotient < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(quotient);
}

inline void Map::cellOf(float x, float z, int32_t& column, int32_t& row) const
{
    column = cellIndex(x, width, cellWidth);
    row = cellIndex(z, depth, cellDepth);
}

// The positive tile code under a point, or 0.
inline int32_t Map::tileCodeAt(float x, float z) const
{
    int32_t column, row;
    cellOf(x, z, column, row);
    if (!contains(column, row, LayerTiles))
        return 0;
    const int32_t code = cells[static_cast<size_t>(row) * width + column];
    return code > 0 ? code : 0;
}
