// Crafted sound files in place of an effect and of the music, loaded by the game's own sound
// player with the real mixer (SDL's dummy audio driver): SDL's readers trust a WAVE header, so
// each crafted file must be refused before they see it, named in one line and left silent,
// while every other sound loads; a plain file loads and sounds the same.

#include "sound/crafted_waves.h"
#include "support/text_lines.h"
#include "sound/sound_file.h"
#include "sound/sound_player.h"
#include "sound/wave_check.h"
#include "support/temp_data.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace crafted_waves;

namespace {

std::string plainFile()
{
    return Riff().chunk("fmt ", Format().body()).chunk("data", samples16(2205)).file();
}

struct CraftedSound {
    const char* name;
    std::string file;
    const char* problem; // in the line that names the file; empty: the sound loads
};

std::vector<CraftedSound> craftedSounds()
{
    Format zeroRate;
    zeroRate.rate = 0;
    Format noBits;
    noBits.bits = 0;
    Format msAdpcm;
    msAdpcm.tag = FormatMsAdpcm;
    msAdpcm.bits = 4;
    msAdpcm.blockAlign = 256;
    msAdpcm.extra = little(32, 2) + little(500, 2) + little(7, 2) + std::string(28, '\x7f');
    Format stereo8;
    stereo8.channels = 2;
    stereo8.rate = 11025;
    stereo8.bits = 8;
    stereo8.blockAlign = 2;
    stereo8.extra = little(0, 2); // the 18-byte format chunk some editors write
    const std::string adpcmBlocks(2048, '\x5a');
    return {
        {"ImaAdpcmWithBlockAlignZero",
         Riff().chunk("fmt ", imaAdpcm(1, 0).body()).chunk("data", adpcmBlocks).file(),
         "IMA ADPCM-encoded, not plain PCM"},
        {"ImaAdpcmWith200Channels",
         Riff().chunk("fmt ", imaAdpcm(200, 256).body()).chunk("data", adpcmBlocks).file(),
         "IMA ADPCM-encoded, not plain PCM"},
        {"MsAdpcmWithBadPredictor",
         Riff().chunk("fmt ", msAdpcm.body()).chunk("data", std::string(256, '\x40')).file(),
         "MS ADPCM-encoded, not plain PCM"},
        // SDL's reader allocates each chunk's claimed length before reading it.
        {"ChunkAskingForFourGigabytes",
         Riff().claiming("LIST", AsksForGigabytes, "INFO").chunk("fmt ", Format().body()).chunk("data", samples16(64)).file(),
         "the 'LIST' chunk claims 4294967280 bytes, only 164 are left in the file"},
        {"DataClaimingMoreThanTheFileHolds",
         Riff().chunk("fmt ", Format().body()).claiming("data", 1000, samples16(100)).file(),
         "the 'data' chunk claims 1000 bytes, only 200 are left in the file"},
        {"FormatChunkCutShort",
         Riff().chunk("fmt ", Format().body().substr(0, 12)).chunk("data", samples16(100)).file(),
         "the format chunk is cut short (12 bytes, 16 needed)"},
        {"ZeroSampleRate",
         Riff().chunk("fmt ", zeroRate.body()).chunk("data", samples16(100)).file(),
         "sample rate 0 Hz, not a common rate from 8000 to 48000 Hz"},
        {"ZeroBitsPerSample",
         Riff().chunk("fmt ", noBits.body()).chunk("data", samples16(100)).file(),
         "0 bits per sample, not 8 or 16"},
        {"NoSoundAtAll", "RIFF this is no sound\n", "not a RIFF WAVE file"},
        {"PlainMono16Bit", plainFile(), ""},
        // Another plain form, with another chunk before the samples and an 18-byte format chunk.
        {"PlainStereo8BitWithAnotherChunk",
         Riff().chunk("fmt ", stereo8.body()).chunk("LIST", "INFOab").chunk("data", samples8(2 * 1103)).file(),
         ""},
    };
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CraftedSounds : public ::testing::TestWithParam<CraftedSound> {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.copyShippedSounds();
    }

    testing_support::TempDataDir dir;
    SoundPlayer player;
};

// In place of the jump and of the music at once: both are named, or both load, and every
// other effect loads either way.
TEST_P(CraftedSounds, AreRefusedWithOneLineEachOrLoad)
{
    const CraftedSound& crafted = GetParam();
    dir.write("data/jump.wav", crafted.file);
    dir.write("data/music.wav", crafted.file);

    ::testing::internal::CaptureStderr();
    player.start("data/");
    const std::vector<std::string> lines = linesOf(::testing::internal::GetCapturedStderr());

    ASSERT_TRUE(player.running());
    for (const SoundEffectFile& entry : SoundEffectFiles) {
        if (entry.effect != SoundJump) {
            EXPECT_NE(player.effectSound(entry.effect), nullptr) << entry.file;
        }
    }
    if (crafted.problem[0] == '\0') {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        ASSERT_NE(player.effectSound(SoundJump), nullptr);
        EXPECT_TRUE(player.hasMusic());
        // Sounds the same: the samples the mixer holds are those SDL makes of the file itself.
        Mix_Chunk* direct = Mix_LoadWAV_RW(SDL_RWFromConstMem(crafted.file.data(), static_cast<int>(crafted.file.size())), 1);
        ASSERT_NE(direct, nullptr) << Mix_GetError();
        const Mix_Chunk* loaded = player.effectSound(SoundJump);
        ASSERT_EQ(loaded->alen, direct->alen);
        EXPECT_EQ(std::memcmp(loaded->abuf, direct->abuf, direct->alen), 0);
        Mix_FreeChunk(direct);
        player.play(SoundJump);
        return;
    }
    EXPECT_EQ(player.effectSound(SoundJump), nullptr);
    EXPECT_FALSE(player.hasMusic());
    const std::string ending = std::string(": not a sound the mixer can play (") + crafted.problem +
                               "); that sound stays silent";
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "data/jump.wav" + ending);
    EXPECT_EQ(lines[1], "data/music.wav" + ending);
    // The game plays on: a silent effect asked for is simply not heard.
    player.play(SoundJump);
    player.play(SoundLandSoft);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedSounds, ::testing::ValuesIn(craftedSounds()),
                         [](const ::testing::TestParamInfo<CraftedSound>& row) { return std::string(row.param.name); });

// The shipped sounds already have the plain header the check writes: each comes back byte
// for byte, so the game sounds exactly as before.
TEST(ShippedSounds, ComeThroughTheCheckUnchanged)
{
    testing_support::TempDataDir dir;
    dir.copyShippedSounds();
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data")) {
        const std::string path = entry.path().string();
        std::vector<uint8_t> wave;
        std::string problem;
        ASSERT_TRUE(loadSoundFile(path, wave, problem)) << path << ": " << problem;
        const std::string file = readBytes(path);
        EXPECT_EQ(std::string(wave.begin(), wave.end()), file) << path;
        ++count;
    }
    EXPECT_EQ(count, static_cast<size_t>(SoundEffectCount) + 1);
}

} // namespace
