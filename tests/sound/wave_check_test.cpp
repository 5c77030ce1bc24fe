// The sound check: which WAVE files pass, what it says of the others, and the plain file it
// rebuilds, which holds exactly the samples of the one it was given.

#include "sound/crafted_waves.h"
#include "sound/wave_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace crafted_waves;

namespace {

// Feeds rebuildPlainWave crafted WAVE files, one table row each, and checks two things: an
// accepted file yields a rebuilt file, and a refused one gives its exact message and an empty
// output. checkCases builds the table from Riff, Format and the helpers here, and WaveCheck runs
// each row as its own named test. WaveRebuild then checks that the output for an accepted file
// matches, byte for byte, the plain file that Riff and Format build from the checked fields and
// the samples alone.
constexpr uint16_t FormatExtensible = 0xfffe;
constexpr uint16_t FormatUnknown = 0x1234;
constexpr uint32_t LowestRate = 8000;

struct CheckCase {
    const char* name;
    std::string file;
    // The test reads only the first character, so an empty string marks a row whose file must be
    // accepted.
    const char* problem; // empty: accepted
};

// A format chunk, then one data chunk. With Format() and 100 sample bytes this is 12 + 24 + 108 =
// 144 bytes.
std::string pcm(const Format& format, const std::string& samples)
{
    return Riff().chunk("fmt ", format.body()).chunk("data", samples).file();
}

// The file with its RIFF size set to what it holds, as after bytes were added at its end.
std::string withRiffSize(std::string file)
{
    constexpr size_t RiffSizeAt = 4;
    constexpr size_t RiffHeadBytes = 8;
    // The size counts everything after the RIFF id and the size field. For the plain 144-byte file
    // plus three bytes it becomes 139, so the size check passes and the chunk walk reaches the
    // stray bytes.
    file.replace(RiffSizeAt, 4, little(static_cast<uint32_t>(file.size() - RiffHeadBytes), 4));
    return file;
}

Format with(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
    Format format;
    format.tag = tag;
    format.channels = channels;
    format.rate = rate;
    format.blockAlign = blockAlign;
    format.bits = bits;
    return format;
}

std::vector<CheckCase> checkCases()
{
    const std::string tone = samples16(50);
    const std::string file = pcm(Format(), tone);
    std::string riffClaimsMore = file;
    // Only the two low bytes change. The file's own size, 136, fits in them, so the high bytes
    // stay zero and the claim becomes 1000, which with the eight header bytes is the 1008 the
    // message names.
    riffClaimsMore[4] = static_cast<char>(0xe8); // 1000 bytes after the first eight
    riffClaimsMore[5] = 0x03;
    // At 8-bit mono a frame is one byte, so at LowestRate this many bytes is exactly the longest
    // sound allowed, and one more byte goes past it.
    const uint32_t longestFrames = MaxWaveSeconds * LowestRate;
    return {
        {"Plain", file, ""},
        {"NotRiff", "RIFX" + file.substr(4), "not a RIFF WAVE file"},
        {"TooShortForAHeader", "RIFF", "not a RIFF WAVE file"},
        {"RiffClaimsMoreThanTheFile", riffClaimsMore, "the header claims 1008 bytes, the file holds 144"},
        {"ChunkHeaderCutShort", withRiffSize(file + "abc"), "a chunk's header is cut short"},
        {"TwoFormatChunks",
         Riff().chunk("fmt ", Format().body()).chunk("fmt ", Format().body()).chunk("data", tone).file(),
         "two format chunks"},
        {"TwoDataChunks", Riff().chunk("fmt ", Format().body()).chunk("data", tone).chunk("data", tone).file(),
         "two data chunks"},
        {"NoFormatChunk", Riff().chunk("data", tone).file(), "no format chunk"},
        {"NoDataChunk", Riff().chunk("fmt ", Format().body()).file(), "no data chunk"},
        {"UnnamedChunkRunsPast", Riff().chunk("fmt ", Format().body()).claiming("\x01\x02\x03\x04", 99, "").file(),
         "an unnamed chunk claims 99 bytes, only 0 are left in the file"},
        {"Extensible", pcm(with(FormatExtensible, 1, SoundSampleRate, 2, 16), tone),
         "extensible-encoded, not plain PCM"},
        {"UnknownFormat", pcm(with(FormatUnknown, 1, SoundSampleRate, 2, 16), tone),
         "encoded as format 4660, not plain PCM"},
        {"NoChannels", pcm(with(WaveFormatPcm, 0, SoundSampleRate, 0, 16), tone), "0 channels, not 1 or 2"},
        {"ThreeChannels", pcm(with(WaveFormatPcm, 3, SoundSampleRate, 6, 16), tone), "3 channels, not 1 or 2"},
        {"TwentyFourBits", pcm(with(WaveFormatPcm, 1, SoundSampleRate, 3, 24), tone),
         "24 bits per sample, not 8 or 16"},
        {"BlockAlignTooLarge", pcm(with(WaveFormatPcm, 1, SoundSampleRate, 4, 16), tone),
         "block align 4, not the 2 bytes of a sample frame"},
        {"UncommonRate", pcm(with(WaveFormatPcm, 1, 22051, 2, 16), tone),
         "sample rate 22051 Hz, not a common rate from 8000 to 48000 Hz"},
        {"NoSamples", pcm(Format(), ""), "no samples"},
        {"HalfAFrame", pcm(Format(), tone + "x"), "samples of 101 bytes, not a whole number of 2-byte frames"},
        {"LongestSound", pcm(with(WaveFormatPcm, 1, LowestRate, 1, 8), samples8(longestFrames)), ""},
        {"LongerThanTheLongest", pcm(with(WaveFormatPcm, 1, LowestRate, 1, 8), samples8(longestFrames + 1)),
         "longer than 200 s"},
        // The last chunk of odd length may lack its pad byte.
        {"LastOddChunkWithoutPad", withRiffSize(file + "LIST" + little(3, 4) + "abc"), ""},
    };
}

class WaveCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WaveCheck, AcceptsOnlyThePlainForm)
{
    const CheckCase& c = GetParam();
    const std::string& file = c.file;
    std::vector<uint8_t> wave;
    std::string problem;
    const bool accepted =
        rebuildPlainWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), wave, problem);
    // A refused file must leave wave empty as well as give the exact message.
    if (c.problem[0] == '\0') {
        EXPECT_TRUE(accepted) << problem;
        EXPECT_FALSE(wave.empty());
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_EQ(problem, c.problem);
        EXPECT_TRUE(wave.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WaveCheck, ::testing::ValuesIn(checkCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

// Whatever else the file holds, the rebuilt one is the plain 44-byte header of the checked
// fields, then the samples and their pad byte.
TEST(WaveRebuild, KeepsOnlyTheFormatAndTheSamples)
{
    // Two channels of one byte make a block of 2. The byte rate written is 11025 × 2 = 22050, and
    // the two extra bytes make this format chunk 18 bytes long instead of the plain 16.
    Format stereo8 = with(WaveFormatPcm, 2, 11025, 2, 8);
    stereo8.extra = little(0, 2);
    const std::string samples = samples8(2 * 301);
    const std::string file = Riff()
                                 .chunk("LIST", "INFOabc")
                                 .chunk("fmt ", stereo8.body())
                                 .chunk("fact", little(301, 4))
                                 .chunk("data", samples)
                                 .chunk("junk", "xyz")
                                 .file();
    std::vector<uint8_t> wave;
    std::string problem;
    ASSERT_TRUE(rebuildPlainWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), wave, problem))
        << problem;
    // The plain form has no extra bytes and no LIST, fact or junk chunks, so the expected file is
    // built from the same fields and samples alone.
    stereo8.extra.clear();
    const std::string plain = Riff().chunk("fmt ", stereo8.body()).chunk("data", samples).file();
    // The 602 sample bytes are even, so no pad byte follows them here.
    ASSERT_EQ(plain.size(), PlainWaveHeaderBytes + samples.size());
    EXPECT_EQ(std::string(wave.begin(), wave.end()), plain);

    // An odd count of 8-bit mono samples keeps its pad byte, counted in the RIFF size.
    const std::string odd = samples8(301);
    // This file is already plain, since Riff pads the 301-byte data chunk, so the rebuilt file
    // must equal its input.
    const std::string oddFile = pcm(with(WaveFormatPcm, 1, 8000, 1, 8), odd);
    ASSERT_TRUE(rebuildPlainWave(reinterpret_cast<const uint8_t*>(oddFile.data()), oddFile.size(), wave, problem))
        << problem;
    EXPECT_EQ(std::string(wave.begin(), wave.end()), oddFile);
    EXPECT_EQ(wave.size(), PlainWaveHeaderBytes + odd.size() + 1);
}

} // namespace
