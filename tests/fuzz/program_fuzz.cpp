// The lighting-program reader: whatever stands at the program's name (a file of any bytes,
// one far over the limit, a named pipe, a folder, an endless device), it returns at once,
// with the file's exact bytes for a regular file within the limit and otherwise no text and
// one line that names the file.
#include "assets/resource_cache.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path;
    std::string content;
    const fuzz_support::InputKind kind =
        fuzz_support::writeInputOfAnyKind("frgLight.txt", data, size, MaxProgramFileBytes, path, content);
    const ProgramFile file = readProgramFile(path);

    if (kind == fuzz_support::InputRegular && static_cast<int64_t>(content.size()) <= MaxProgramFileBytes) {
        if (!file.read || file.text != content || !file.complaint.empty())
            std::abort();
        return 0;
    }
    if (file.read || !file.text.empty() || file.complaint.rfind(path + ": ", 0) != 0 ||
        std::count(file.complaint.begin(), file.complaint.end(), '\n') != 1 || file.complaint.back() != '\n')
        std::abort();
    return 0;
}
