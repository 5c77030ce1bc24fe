#include "world/map.h"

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
    unsavedEdits = true;
}

Map::~Map()
{
    removeEnemies(*this);
}

void Map::load()
{
    readFile();
    sourceFile = fileName;
    unsavedEdits = false;
    // A grid without cells has no markers.
    if (!cells.empty())
        spawnEnemies(*this);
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
        std::cerr << fileName << ": " << text << "; " << consequence << "\n";
    };
    constexpr const char* LeftEmpty = "level left empty";

    std::ifstream file(fileName);
    if (!file) {
        problem(LoadProblemMissing, std::string("cannot open level file (") + std::strerror(errno) + ")", LeftEmpty);
        return;
    }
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
    // The file now holds this grid, whatever was wrong with it before.
    unsavedEdits = false;
    sourceFile = fileName;
    loadProblem = LoadProblemNone;
    loadProblemText.clear();
    return true;
}

void Map::reload()
{
    removeEnemies(*this);
    cells.clear();
    load();
}

bool Map::contains(int32_t x, int32_t z, int32_t layer) const
{
    return x >= 0 && x < width && z >= 0 && z < depth && layer >= 0 && layer < layerCount;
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
    setCell(x, z, layer, value);
    unsavedEdits = true;
    return true;
}
