// The sounds the content generator wrote into data/ (the content test holds data/ to what
// the generator writes): the format the game loads, a sensible length, no clipping, and a
// loudness that sits with the others.

#include "sound/sound_effects.h"
#include "sound/sound_file.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Wav {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<int16_t> samples;
};

uint32_t little(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// Reads the chunks of a RIFF WAVE file; fails the test when it is not one.
Wav readWav(const std::string& path)
{
    Wav wav;
    std::vector<uint8_t> bytes;
    std::string problem;
    EXPECT_TRUE(readSoundFile(path, bytes, problem)) << problem;
    constexpr size_t RiffHeader = 12;
    if (bytes.size() < RiffHeader || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << path << " is not a RIFF WAVE file";
        return wav;
    }
    for (size_t at = RiffHeader; at + 8 <= bytes.size();) {
        const std::string id(reinterpret_cast<const char*>(bytes.data() + at), 4);
        const size_t size = little(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) {
            ADD_FAILURE() << path << ": chunk " << id << " runs past the end";
            break;
        }
        if (id == "fmt ") {
            wav.format = static_cast<uint16_t>(little(bytes, body, 2));
            wav.channels = static_cast<uint16_t>(little(bytes, body + 2, 2));
            wav.rate = little(bytes, body + 4, 4);
            wav.bits = static_cast<uint16_t>(little(bytes, body + 14, 2));
        } else if (id == "data") {
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
        }
        at = body + size + (size & 1);
    }
    return wav;
}

constexpr double FullScale = 32768.0;
// No sample within a tenth of full scale: mixed with another sound, none clips at once.
constexpr double MostPeak = 0.9;

double rmsDecibels(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(samples.size(), 1))) / FullScale;
    return 20.0 * std::log10(std::max(rms, 1e-9));
}

struct Expected {
    double shortest, longest; // seconds
    double quietest, loudest; // RMS over the whole sound, dB of full scale
    bool loops;               // played over and over: its end must meet its start
};

// Editor clicks are short and quieter; the fanfare is the longest effect; the music is the
// only long sound, a minute at least so a long climb does not wear it, and is mixed in lower
// still by the game.
Expected expectedFor(const std::string& file)
{
    if (file == MusicFile)
        return {60.0, 120.0, -26.0, -12.0, true};
    if (file == SoundEffectFiles[SoundSummit].file)
        return {1.0, 3.0, -24.0, -10.0, false};
    if (file.rfind("editor-", 0) == 0)
        return {0.03, 0.4, -26.0, -10.0, false};
    if (file == SoundEffectFiles[SoundConveyor].file)
        return {0.2, 2.0, -24.0, -10.0, true};
    return {0.08, 1.5, -24.0, -10.0, false};
}

TEST(ShippedSounds, EveryEffectAndTheMusicHaveTheGamesFormatALengthNoClippingAndALoudnessInRange)
{
    testing_support::TempDataDir dir;
    dir.copyShippedSounds();
    std::vector<std::string> files;
    for (const SoundEffectFile& entry : SoundEffectFiles)
        files.emplace_back(entry.file);
    files.emplace_back(MusicFile);

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Wav wav = readWav(dir.path() + "/data/" + file);
        EXPECT_EQ(wav.format, 1) << "PCM";
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, static_cast<uint32_t>(SoundSampleRate));
        EXPECT_EQ(wav.bits, 16);
        ASSERT_FALSE(wav.samples.empty());

        const Expected expected = expectedFor(file);
        const double seconds = static_cast<double>(wav.samples.size()) / SoundSampleRate;
        EXPECT_GE(seconds, expected.shortest);
        EXPECT_LE(seconds, expected.longest);

        int peak = 0;
        for (int16_t s : wav.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LE(peak / FullScale, MostPeak) << "peak " << peak;

        const double loudness = rmsDecibels(wav.samples);
        EXPECT_GE(loudness, expected.quietest);
        EXPECT_LE(loudness, expected.loudest);

        // No click where a sound starts, nor where it ends; a loop's end runs on into its start
        // as smoothly as one sample into the next.
        constexpr int MostEdge = 100;
        constexpr int MostSeamStep = 1000;
        EXPECT_LE(std::abs(static_cast<int>(wav.samples.front())), MostEdge);
        const int last = wav.samples.back();
        if (expected.loops)
            EXPECT_LE(std::abs(last - wav.samples.front()), MostSeamStep) << "last sample " << last;
        else
            EXPECT_LE(std::abs(last), MostEdge) << "last sample " << last;
    }
}

} // namespace
