// The image check: any bytes are accepted as a PNG or JPEG within the limits, or refused
// with a reason; time in proportion to the input.
#include "assets/image_check.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const ImageCheck check = checkImage(in);
    if (check.accepted) {
        if (check.kind == ImageKindNone || !check.reason.empty() || check.width < 1 || check.height < 1 ||
            check.width > MaxImageSide || check.height > MaxImageSide)
            std::abort();
    } else if (check.reason.empty()) {
        std::abort();
    }
    return 0;
}
