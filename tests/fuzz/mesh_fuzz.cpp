// The mesh reader: any file becomes a mesh whose vertex array matches its triangle count,
// read in time and memory in proportion to the file, without a running game.
#include "assets/mesh.h"
#include "fuzz_support.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_support::writeInput("mesh.msh", data, size);
    Mesh mesh(path);
    if (mesh.triangleCount < 0 ||
        mesh.vertices.size() != static_cast<size_t>(mesh.triangleCount) * Mesh::FloatsPerTriangle)
        std::abort();
    // A number out of float range reads as 0: the stream's stand-in, the largest float,
    // must never reach a vertex.
    for (float value : mesh.vertices)
        if (!std::isfinite(value) || std::fabs(value) == FLT_MAX)
            std::abort();
    return 0;
}
