#include "world/map.h"

#include "assets/regular_file.h"
#include "characters/enemy.h"
#include "world/level_saver.h"
#include "world/world.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {
const Map::MeshList NoMeshes;

// Every number in a level file takes at least one character and one separator.
constexpr int64_t MinCharsPerNumber = 2;

std::streamoff remainingChars(std::istream& file)
{
    const std::streamoff here = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(here);
    return end - here;
}
}

Map::Map(std::string name, int32_t index, World* owner)
    : levelIndex(index), fileName(std::move(name)), world(owner),
      tileMeshes(owner ? owner->tileMeshes : NoMeshes), itemMeshes(owner ? owner->itemMeshes : NoMeshes)
{
    load();
}

Map::Map(std::string name, int32_t index, World* owner, const LevelGrid& grid)
    : levelIndex(index), fileName(std::move(name)), world(owner),
      tileMeshes(owner ? owner->tileMeshes : NoMeshes), itemMeshes(owner ? owner->itemMeshes : NoMeshes)
{
    setGrid(grid);
}

LevelGrid Map::grid() const
{
    return LevelGrid{width, depth, layerCount, cells};
}

void Map::setGrid(const LevelGrid& grid)
{
    width = grid.width;
    depth = grid.depth;
    layerCount = grid.layerCount;
    cells = grid.cells;
    taken.clear();
    // Painting after a resize undone keeps counting against the file's cells.
    cellsUnlikeFile = 0;
    if (fileCells.size() == cells.size()) {
        for (size_t i = 0; i < cells.size(); ++i)
            cellsUnlikeFile += cells[i] != fileCells[i] ? 1 : 0;
    }
    // A grid put back as its file has it (a resize undone) leaves nothing to save.
    unsavedEdits = !matchesSourceFile();
}

Map::~Map()
{
    removeEnemies(*this);
}

void Map::load()
{
    // Stamped before reading: a change made meanwhile makes a later save refuse, never
    // overwrite.
    fileStamp = stampFile(fileName);
    readFile();
    matchFile();
    sourceFile = fileName;
    editCount = 0;
    recoveryCopy.clear();
    recoveryCopyEdits = 0;
    taken.clear();
}

void Map::readFile()
{
    width = depth = layerCount = 0;
    cells.clear();
    loadProblem = LoadProblemNone;
    loadProblemText.clear();
    auto problem = [this](LevelLoadProblem what, const std::string& text, const char* consequence) {
        loadProblem = what;
        loadProblemText = text;
        if (world == nullptr || world->reading != WorldLevelsOnly)
            std::cerr << fileName << ": " << text << "; " << consequence << "\n";
    };
    constexpr const char* LeftEmpty = "level left empty";

    // Read whole first, within the largest level's text: a pipe, a device or a file
    // beyond any level's size is refused without a byte read.
    const FileRead levelFile = readRegularFile(fileName, MaxLevelFileBytes);
    if (!levelFile.read) {
        problem(LoadProblemMissing, levelFile.refusal("level file"), LeftEmpty);
        return;
    }
    TextStream file(levelFile.contents);
    int32_t w = 0, d = 0, l = 0;
    if (!(file >> w >> d >> l)) {
        problem(LoadProblemNoHeader, "no width, depth and layer count at the start", LeftEmpty);
        return;
    }
    std::ostringstream size;
    size << w << " x " << d << " x " << l;
    if (w < 0 || d < 0 || l < 0) {
        problem(LoadProblemImpossibleSize, "negative size " + size.str(), LeftEmpty);
        return;
    }
    // A size the file could not possibly hold would only ask for a huge allocation.
    const double maxCells = static_cast<double>((remainingChars(file) + 1) / MinCharsPerNumber);
    if (static_cast<double>(w) * d * l > maxCells) {
        problem(LoadProblemImpossibleSize, "size " + size.str() + " needs more cells than the file holds", LeftEmpty);
        return;
    }
    // Even without cells, every row and layer of a grid is a line to write.
    if (w > MaxLevelSide || d > MaxLevelSide || l > MaxLevelLayers) {
        std::ostringstream limit;
        limit << "size " << size.str() << " is beyond the largest level (" << MaxLevelSide << " x " << MaxLevelSide
              << " x " << MaxLevelLayers << ")";
        problem(LoadProblemImpossibleSize, limit.str(), LeftEmpty);
        return;
    }
    const int64_t count = static_cast<int64_t>(w) * d * l;
    width = w;
    depth = d;
    layerCount = l;
    cells.assign(static_cast<size_t>(count), 0);
    // Through a spare value: a failed extraction may still store (an out-of-range
    // number stores the limit), and every cell that was not read must stay 0.
    size_t read = 0;
    int32_t value = 0;
    while (read < cells.size() && file >> value)
        cells[read++] = value;
    if (read < cells.size()) {
        const bool ended = file.eof();
        std::ostringstream text;
        text << (ended ? "file ends" : "not a number or out of range") << " after " << read << " of " << cells.size()
             << " cells";
        problem(ended ? LoadProblemCutShort : LoadProblemNotANumber, text.str(), "the rest read as 0");
        return;
    }
    // Whatever follows the last cell would be lost by the next save: the header and the
    // grid disagree (a header shrunk by hand, a row appended).
    int64_t extra = 0;
    while (file >> value)
        ++extra;
    file.clear();
    if (extra > 0 || !(file >> std::ws).eof()) {
        std::ostringstream text;
        if (extra > 0)
            text << extra << (extra == 1 ? " number" : " numbers");
        else
            text << "text";
        text << " after the last of " << cells.size() << " cells: the size " << size.str() << " does not match the grid";
        problem(LoadProblemExtraNumbers, text.str(), "only the cells the size asks for are read");
    }
}

std::string Map::serialize() const
{
    std::ostringstream out;
    out << width << ' ' << depth << ' ' << layerCount << '\n';
    for (int32_t l = 0; l < layerCount; ++l) {
        for (int32_t z = 0; z < depth; ++z) {
            for (int32_t x = 0; x < width; ++x)
                out << cells[(static_cast<size_t>(l) * depth + z) * width + x] << ' ';
            out << '\n';
        }
        out << '\n';
    }
    return out.str();
}

bool Map::save()
{
    saveProblem = replaceFileContents(fileName, serialize());
    if (!saveProblem.empty()) {
        std::cerr << fileName << ": level not saved, " << saveProblem << "\n";
        return false;
    }
    noteSaved();
    return true;
}

void Map::noteSaved()
{
    // The file now holds this grid, whatever was wrong with it before.
    matchFile();
    fileStamp = stampFile(fileName);
    sourceFile = fileName;
    saveProblem.clear();
    loadProblem = LoadProblemNone;
    loadProblemText.clear();
}

bool Map::matchesSourceFile() const
{
    return !sourceFile.empty() && sourceFile == fileName && fileCells.size() == cells.size() && cellsUnlikeFile == 0;
}

void Map::reload()
{
    removeEnemies(*this);
    cells.clear();
    load();
}

Vector3 Map::cellCentre(int32_t x, int32_t z) const
{
    return Vector3{static_cast<float>((x - width * 0.5) * cellWidth), static_cast<float>(FloorHeight * levelIndex),
                   static_cast<float>((z - depth * 0.5) * cellDepth)};
}

int32_t Map::getCell(int32_t x, int32_t z, int32_t layer) const
{
    if (cells.empty())
        return 0;
    x = x < 0 ? 0 : (x >= width ? width - 1 : x);
    z = z < 0 ? 0 : (z >= depth ? depth - 1 : z);
    layer = layer < 0 ? 0 : (layer >= layerCount ? layerCount - 1 : layer);
    return cells[(static_cast<size_t>(layer) * depth + z) * width + x];
}

void Map::setCell(int32_t x, int32_t z, int32_t layer, int32_t value)
{
    if (contains(x, z, layer))
        cells[(static_cast<size_t>(layer) * depth + z) * width + x] = value;
}

bool Map::editCell(int32_t x, int32_t z, int32_t layer, int32_t value)
{
    if (!contains(x, z, layer) || getCell(x, z, layer) == value)
        return false;
    const size_t at = (static_cast<size_t>(layer) * depth + z) * width + x;
    if (fileCells.size() != cells.size()) {
        // A new or resized level: its grid is unlike the file's whatever its cells hold.
        cells[at] = value;
        unsavedEdits = true;
        ++editCount;
        return true;
    }
    const bool wasUnlike = cells[at] != fileCells[at];
    cells[at] = value;
    const bool isUnlike = cells[at] != fileCells[at];
    cellsUnlikeFile += static_cast<int64_t>(isUnlike) - static_cast<int64_t>(wasUnlike);
    // Undoing back to the file's grid leaves nothing to save.
    unsavedEdits = cellsUnlikeFile > 0;
    ++editCount;
    return true;
}

void Map::matchFile()
{
    fileCells = cells;
    cellsUnlikeFile = 0;
    unsavedEdits = false;
}
