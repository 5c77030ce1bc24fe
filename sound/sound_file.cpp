/*
 * Reads sound files through the size-limited regular-file reader. loadSoundFile also rebuilds them
 * with the game's own header, and both functions clear their output first.
 */
#include "sound/sound_file.h"

#include "assets/regular_file.h"
#include "sound/wave_check.h"

bool readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem)
{
    bytes.clear();
    // A pipe, a folder or a device in place of a sound would block or never end.
    const FileRead read = readRegularFile(path, static_cast<int64_t>(MaxSoundFileBytes));
    if (!read.read) {
        problem = read.refusal("sound file");
        return false;
    }
    bytes.assign(read.contents.begin(), read.contents.end());
    return true;
}

bool loadSoundFile(const std::string& path, std::vector<uint8_t>& wave, std::string& problem)
{
    // Cleared first, so a failure in reading leaves wave empty.
    wave.clear();
    std::vector<uint8_t> bytes;
    if (!readSoundFile(path, bytes, problem))
        return false;
    std::string wrong;
    if (!rebuildPlainWave(bytes.data(), bytes.size(), wave, wrong)) {
        problem = "not a sound the mixer can play (" + wrong + ")";
        return false;
    }
    return true;
}
