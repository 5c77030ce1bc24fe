// The level reader: any file becomes a level whose grid matches its sizes, reads in time
// and memory in proportion to the file, answers every query, and saves to a text that
// reads back as the same grid.
#include "fuzz_support.h"
#include "world/map.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_support::writeInput("level.map", data, size);
    Map level(path, 0, nullptr);
    if (level.width < 0 || level.depth < 0 || level.layerCount < 0 ||
        level.cells.size() != static_cast<size_t>(level.width) * level.depth * level.layerCount)
        std::abort();

    for (int32_t layer : {-1, 0, 1, 2})
        for (int32_t x : {-5, 0, level.width - 1, level.width + 10})
            for (int32_t z : {-5, 0, level.depth - 1, level.depth + 10})
                (void)level.getCell(x, z, layer);
    for (float x : {-1e9f, -150.0f, 0.0f, 49.0f, 1e9f})
        for (float z : {-1e9f, -150.0f, 0.0f, 49.0f, 1e9f}) {
            (void)level.tileAt(x, z, 20.0f);
            (void)level.groundAt(x, z, 20.0f);
            (void)level.itemAt(x, z);
        }

    // Every level is written, empty grids too: its text grows with its cells and rows, which
    // the size limits bound, and it reads back as the same grid.
    const std::string text = level.serialize();
    const std::string copyPath =
        fuzz_support::writeInput("copy.map", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Map copy(copyPath, 0, nullptr);
    if (copy.width != level.width || copy.depth != level.depth || copy.layerCount != level.layerCount ||
        copy.cells != level.cells)
        std::abort();
    return 0;
}
