#include "world/map.h"

#include "characters/enemy.h"
#include "world/world.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const Map::MeshList NoMeshes;

// Every number in a level file takes at least one character and one separator.
constexpr int64_t MinCharsPerNumber = 2;

// Mode for a level file that did not exist before its first save (the umask applies).
constexpr mode_t NewLevelFileMode = 0666;

std::streamoff remainingChars(std::istream& file)
{
    const std::streamoff here = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(here);
    return end - here;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}

Map::Map(std::string name, int32_t index, World* owner)
    : levelIndex(index), fileName(std::move(name)), world(owner),
      tileMeshes(owner ? owner->tileMeshes : NoMeshes), itemMeshes(owner ? owner->itemMeshes : NoMeshes)
{
    load();
}

Map::~Map()
{
    removeEnemies(*this);
}

void Map::load()
{
    readFile();
    // A grid without cells has no markers; its sizes alone may still be huge.
    if (!cells.empty())
        spawnEnemies(*this);
}

bool Map::readFile()
{
    width = depth = layerCount = 0;
    cells.clear();

    std::ifstream file(fileName);
    if (!file) {
        std::cerr << fileName << ": cannot open level file (" << std::strerror(errno) << "); level left empty\n";
        return false;
    }
    int32_t w = 0, d = 0, l = 0;
    if (!(file >> w >> d >> l)) {
        std::cerr << fileName << ": no width, depth and layer count at the start; level left empty\n";
        return false;
    }
    if (w < 0 || d < 0 || l < 0) {
        std::cerr << fileName << ": negative size " << w << " x " << d << " x " << l << "; level left empty\n";
        return false;
    }
    // A size the file could not possibly hold would only ask for a huge allocation.
    const double maxCells = static_cast<double>((remainingChars(file) + 1) / MinCharsPerNumber);
    if (static_cast<double>(w) * d * l > maxCells) {
        std::cerr << fileName << ": size " << w << " x " << d << " x " << l
                  << " needs more cells than the file holds; level left empty\n";
        return false;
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
        std::cerr << fileName << ": " << (file.eof() ? "file ends" : "not a number or out of range") << " after "
                  << read << " of " << cells.size() << " cells; the rest read as 0\n";
        return false;
    }
    return true;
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

bool Map::save() const
{
    const std::string text = serialize();
    std::string tempName = fileName + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        std::cerr << fileName << ": level not saved, cannot create a file beside it (" << std::strerror(errno)
                  << ")\n";
        return false;
    }
    // Keep the permissions the level file had; a new one gets the usual mode.
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, NewLevelFileMode & ~mask);
    }

    int writeError = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        writeError = errno;
    if (::close(fd) != 0 && writeError == 0)
        writeError = errno;
    if (writeError != 0) {
        std::cerr << fileName << ": level not saved, writing failed (" << std::strerror(writeError)
                  << "); the old file is unchanged\n";
        ::unlink(tempName.c_str());
        return false;
    }
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
        std::cerr << fileName << ": level not saved, cannot replace the file (" << std::strerror(errno)
                  << "); the old file is unchanged\n";
        ::unlink(tempName.c_str());
        return false;
    }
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
