// The world file's level count: always within 0 to MaxLevels, and equal to what formatted
// extraction of a wide integer reads, cut to the limit.
#include "fuzz_support.h"
#include "world/level_count.h"

#include <cstdlib>
#include <limits>
#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const int32_t count = readLevelCount(in, "data/world.txt");
    if (count < 0 || count > MaxLevels)
        std::abort();

    // Extraction stores the type's limit for a number beyond it, and 0 for no number.
    std::istringstream reference(text);
    int64_t wide = 0;
    reference >> wide;
    const int64_t expected = wide <= 0 ? 0 : (wide > MaxLevels ? MaxLevels : wide);
    if (count != expected)
        std::abort();
    return 0;
}
