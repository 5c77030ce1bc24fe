#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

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

InputKind writeInputOfAnyKind(const std::string& name, const uint8_t* data, size_t size, int64_t limit,
                              std::string& path, std::string& content)
{
    // A first byte from 1 to 4 (a control character no text file starts with) picks
    // another kind, with the rest as content; any other input, the shipped files among
    // them, is a regular file of all its bytes.
    const bool other = size > 0 && data[0] >= InputOverLimit && data[0] <= InputEndless;
    const InputKind kind = other ? static_cast<InputKind>(data[0]) : InputRegular;
    content.assign(reinterpret_cast<const char*>(data) + (other ? 1 : 0), size - (other ? 1 : 0));
    path = scratch + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
    case InputRegular:
    case InputOverLimit: {
        std::ofstream file(path, std::ios::binary);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        file.close();
        if (kind == InputOverLimit && ::truncate(path.c_str(), static_cast<off_t>(limit + 1)) != 0)
            std::abort();
        break;
    }
    case InputPipe:
        if (::mkfifo(path.c_str(), 0600) != 0)
            std::abort();
        break;
    case InputFolder:
        std::filesystem::create_directory(path);
        break;
    case InputEndless:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    }
    return kind;
}

} // namespace fuzz_support
