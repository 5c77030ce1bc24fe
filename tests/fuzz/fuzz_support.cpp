#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>

namespace fuzz_support {

namespace {
// Formats everything, keeps nothing: the messages are still built, as in the game.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

NullBuffer nullBuffer;
std::string scratch;

void removeScratch()
{
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
}
}

void enterScratchFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vertigon-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("vertigon fuzz: scratch folder");
        std::abort();
    }
    scratch = pattern;
    std::atexit(removeScratch);
    std::cerr.rdbuf(&nullBuffer);
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratch + "/" + name;
    // A fresh file each time: truncating one that was just written makes some file
    // systems flush it to disk, which costs milliseconds per input.
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzz_support
