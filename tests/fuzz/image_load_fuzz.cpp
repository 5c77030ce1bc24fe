// The image library behind the check: whatever the check accepts, DevIL decodes (or
// refuses) in bounded time and memory. DevIL itself is not instrumented; the run looks
// for hangs, crashes and runaway allocations inside it on inputs that pass the check.
#include "assets/image_check.h"
#include "fuzz_support.h"

#include <IL/il.h>

#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    ilInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const ImageCheck check = checkImage(in);
    if (!check.accepted)
        return 0;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // From a file, as the resource cache loads it: DevIL reads files and memory through
    // different callbacks, and their ends behave differently.
    const std::string path = fuzz_support::writeInput("image", data, size);
    ilLoad(check.kind == ImageKindPng ? IL_PNG : IL_JPG, path.c_str());
    ilDeleteImages(1, &image);
    return 0;
}
