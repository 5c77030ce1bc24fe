// The mesh attribute reader: whatever stands at the attribute file's name (a file of any
// bytes, one far over the limit, a named pipe, a folder, an endless device), it returns at
// once with the key and value pairs of a regular file within the limit and nothing otherwise.
#include "assets/mesh.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <map>
#include <sstream>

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
        fuzz_support::writeInputOfAnyKind("mesh.mshattr", data, size, MaxAttributeFileBytes, path, content);
    Mesh mesh("no such mesh.msh");
    mesh.loadAttributes(path);

    // Words in pairs, a last key without a value mapping to "", a later pair winning.
    std::map<std::string, std::string> expected;
    if (kind == fuzz_support::InputRegular && static_cast<int64_t>(content.size()) <= MaxAttributeFileBytes) {
        std::istringstream words(content);
        std::string key;
        while (words >> key) {
            std::string value;
            words >> value;
            expected[key] = value;
        }
    }
    if (mesh.attributes != expected)
        std::abort();
    return 0;
}
