// The tower file reader: whatever bytes a tower file holds, it returns at once with the tower
// unpacked whole or one line saying why not, and writes nothing but regular files of a
// tower's own names, inside the folder it was given.
#include "fuzz_support.h"
#include "towerfile/tower_file_reader.h"
#include "towerfile/tower_file_rules.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// The harness's own folder under the temporary folder (tests/fuzz/run empties it).
fs::path scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    std::string pattern = (fs::temp_directory_path() / "vertigon-tower-fuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    scratch = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = scratch / "tower";
    const fs::path outside = scratch / "outside";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::remove_all(outside, error);
    fs::create_directory(folder);
    fs::create_directory(outside);
    const TowerFileContents contents =
        unpackTowerArchive(std::string(reinterpret_cast<const char*>(data), size), folder.string());
    if (contents.read != contents.why.empty() || contents.why.find('\n') != std::string::npos)
        std::abort();
    // Only regular files of a tower's names, each one the reader says it wrote.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const TowerEntryKind kind = towerEntryKind(name);
        if (!fs::is_regular_file(fs::symlink_status(entry.path())) || kind == TowerEntryNone ||
            kind == TowerEntryManifest ||
            std::find(contents.files.begin(), contents.files.end(), name) == contents.files.end())
            std::abort();
        if (fs::file_size(entry.path()) > static_cast<uintmax_t>(MaxTowerEntryBytes))
            std::abort();
    }
    if (!fs::is_empty(outside))
        std::abort();
    fs::remove_all(folder, error);
    return 0;
}
