#include "sound/sound_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
}

bool readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem)
{
    bytes.clear();
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        problem = std::string("cannot open sound file (") + std::strerror(errno) + ")";
        return false;
    }
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        if (bytes.size() + got > MaxSoundFileBytes) {
            problem = "sound file is larger than " + std::to_string(MaxSoundFileBytes) + " bytes";
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    if (std::ferror(file.get())) {
        problem = std::string("cannot read sound file (") + std::strerror(errno) + ")";
        bytes.clear();
        return false;
    }
    return true;
}
