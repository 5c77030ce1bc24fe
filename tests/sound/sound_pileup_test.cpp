// The loudest the game can be: every effect at once, twice over, at full volume over the
// music, through SDL's disk audio driver. The stream written holds no clipped sample, and
// the effects are still heard at full strength.

#include "app/shell_fixture.h"

#include "sound/sound_file.h"
#include "sound/sound_player.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace shell_test;

namespace {

constexpr int HighestSample = 32767;
constexpr int LowestSample = -32768;
constexpr int WavHeaderBytes = 44;
constexpr double ListenSeconds = 2.0;
constexpr float FrameStep = 1.0f / 60.0f;
// Plays of every effect started together; more than the mixer's channels hold.
constexpr int PlaysOfEach = 2;

std::vector<int16_t> samplesIn(const std::string& path, size_t skipBytes)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= skipBytes)
        return {};
    std::vector<int16_t> samples((bytes.size() - skipBytes) / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data() + skipBytes, samples.size() * sizeof(int16_t));
    return samples;
}

int peakOf(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (const int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

class SoundPileUp : public ShellTest {
protected:
    void SetUp() override
    {
        streamFile = dir.path() + "/stream.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", streamFile.c_str(), 1);
        const int blockMs = MixBufferSamples * 1000 / SoundSampleRate;
        setenv("SDL_DISKAUDIODELAY", std::to_string(blockMs).c_str(), 1);
        start(plainTower());
        ASSERT_TRUE(game().sound->running());
    }
    void TearDown() override
    {
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Frames paced in real time, so the stream runs on while they do.
    void realFrames(double seconds)
    {
        const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000.0);
        while (SDL_GetTicks() < end) {
            h().update(FrameStep);
            SDL_Delay(static_cast<Uint32>(FrameStep * 1000.0f));
        }
    }

    std::string streamFile;
};

TEST_F(SoundPileUp, EveryEffectAtOnceAtFullVolumeOverTheMusicClipsNoSample)
{
    while (game().sound->volumeStep < VolumeSteps)
        h().press(SDLK_EQUALS);
    ASSERT_EQ(game().sound->notice(), "SOUND VOLUME 8/8");
    ASSERT_FALSE(game().sound->musicMuted);

    // Without a limiter this would clip: the effects that find a free channel, started
    // together and simply added, go past full scale even without the music.
    std::vector<int32_t> plainSum;
    for (int effect = 0; effect < MixChannels - 1 && effect < SoundEffectCount; ++effect) {
        const std::vector<int16_t> samples = samplesIn(dir.path() + "/data/" + SoundEffectFiles[effect].file, WavHeaderBytes);
        plainSum.resize(std::max(plainSum.size(), samples.size()), 0);
        for (size_t i = 0; i < samples.size(); ++i)
            plainSum[i] += samples[i];
    }
    int32_t plainPeak = 0;
    for (const int32_t s : plainSum)
        plainPeak = std::max(plainPeak, std::abs(s));
    ASSERT_GT(plainPeak, HighestSample) << "this pile-up would not clip even without a limiter";

    realFrames(0.3);
    for (int round = 0; round < PlaysOfEach; ++round) {
        for (int effect = 0; effect < SoundEffectCount; ++effect)
            game().sound->play(static_cast<SoundEffect>(effect));
    }
    // The conveyor's hum on its own channel, too.
    game().soundEvents.onConveyor = true;
    game().sound->playEvents(game().soundEvents, true, FrameStep);
    realFrames(ListenSeconds);
    game().sound->stop();

    const std::vector<int16_t> stream = samplesIn(streamFile, 0);
    ASSERT_GT(stream.size(), static_cast<size_t>(ListenSeconds * SoundSampleRate));
    size_t clipped = 0, first = stream.size();
    for (size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] >= HighestSample || stream[i] <= LowestSample) {
            ++clipped;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(clipped, 0u) << "the first at sample " << first << " of " << stream.size();
    // Brought under full scale, not hushed: the loudest moment is still near it.
    EXPECT_GT(peakOf(stream), HighestSample * 3 / 4);
}

} // namespace
