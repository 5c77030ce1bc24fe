// The real game with SDL's disk audio driver: the mixed stream is written to a file,
// sample for sample, and read back here.
//
// How the stream's time meets the game's: the test counts every byte the mixer hands to
// the device (an effect on the whole mix, on the mixer's thread), so at any moment of the game it knows
// the stream's position "now", the point where a sound asked for at that moment can start
// at the earliest. The disk driver writes each mixed block to the file in the same order;
// the blocks mixed at start-up, before the hook was set, are the file's length less the
// count once the device is closed, so count plus that is an offset into the file. The driver is told to wait one block's
// length between blocks, so the stream runs at the device's pace, and the frames here are
// paced in real time too: a game that held a sound back for a frame or two would show it as
// a later start in the stream.

#include "app/shell_fixture.h"

#include "sound/sound_file.h"
#include "editor/editor.h"
#include "sound/sound_player.h"
#include "world/map.h"

#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace shell_test;

namespace {

constexpr int StreamChannels = 2;
constexpr int BytesPerFrame = StreamChannels * 2; // 16-bit stereo
// The latest an effect may start after the frame that raised it.
constexpr double MaxStartDelay = 0.050;
// How long the player stands still, music off, before the jump; and how long the test
// listens after it (a plain jump lands only after about 0.8 s).
constexpr double StillSeconds = 1.0;
constexpr double AfterJumpSeconds = 0.5;
constexpr float FrameStep = 1.0f / 60.0f;

std::atomic<uint64_t> mixedBytes{0};

// On the mixer's thread: only counts. A posteffect: the post-mix hook is the game's limiter,
// and every block passes both with the same length.
void countMixed(int, void*, int len, void*)
{
    mixedBytes += static_cast<uint64_t>(len);
}

// The stream position now, in sample frames counted from the hook's setting.
size_t streamNow()
{
    return static_cast<size_t>(mixedBytes.load() / BytesPerFrame);
}

// The test's positions are counted from the hook's setting; the blocks before it are dropped.
std::vector<int16_t> fromHook(const std::vector<int16_t>& samples)
{
    const size_t counted = static_cast<size_t>(mixedBytes.load() / sizeof(int16_t));
    if (counted > samples.size()) {
        ADD_FAILURE() << "the file holds less than the mixer made";
        return {};
    }
    return std::vector<int16_t>(samples.end() - static_cast<std::ptrdiff_t>(counted), samples.end());
}

std::vector<int16_t> readSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

// The samples of a mono 16-bit WAV file as the generator writes it (44-byte header).
std::vector<int16_t> wavSamples(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string problem;
    EXPECT_TRUE(readSoundFile(path, bytes, problem)) << problem;
    constexpr size_t HeaderBytes = 44;
    std::vector<int16_t> samples((bytes.size() - HeaderBytes) / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data() + HeaderBytes, samples.size() * sizeof(int16_t));
    return samples;
}

size_t framesOf(double seconds)
{
    return static_cast<size_t>(seconds * SoundSampleRate);
}

// What the stream held around a jump: the jump's frame and the end of the listening.
struct Heard {
    std::vector<int16_t> stream;
    size_t jumpAt;
    size_t listenedTo;
};

class SoundStream : public ShellTest {
protected:
    void SetUp() override { startOn(plainTower()); }

    void startOn(const std::vector<std::string>& levels)
    {
        streamFile = dir.path() + "/stream.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", streamFile.c_str(), 1);
        const int blockMs = MixBufferSamples * 1000 / SoundSampleRate;
        setenv("SDL_DISKAUDIODELAY", std::to_string(blockMs).c_str(), 1);
        start(levels);
        ASSERT_TRUE(game().sound->running());
        mixedBytes = 0;
        Mix_UnregisterEffect(MIX_CHANNEL_POST, countMixed); // a game before may have left it
        Mix_RegisterEffect(MIX_CHANNEL_POST, countMixed, nullptr, nullptr);
    }

    // Frames paced in real time, the logic alone (drawing would only slow the test).
    void realFrames(double seconds)
    {
        const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000.0);
        while (SDL_GetTicks() < end) {
            h().update(FrameStep);
            SDL_Delay(static_cast<Uint32>(FrameStep * 1000.0f));
        }
    }

    // Closes the device, so the whole stream is in the file, and returns its left channel.
    std::vector<int16_t> finishStream()
    {
        // Counted until the device is closed, so the file ends where the count does.
        game().sound->stop(); // closing the mixer removes the counting effect too
        const std::vector<int16_t> both = fromHook(readSamples(streamFile));
        std::vector<int16_t> left(both.size() / StreamChannels);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = both[i * StreamChannels];
            EXPECT_EQ(both[i * StreamChannels + 1], left[i]) << "mono effects play alike on both sides, at " << i;
        }
        return left;
    }

    // Lands, then stands still with the music off until the landing's sound is long over.
    void landAndStandStill()
    {
        h().press(SDLK_m, KMOD_LSHIFT);
        land();
        realFrames(StillSeconds);
    }

    Heard jumpAndListen();
    size_t findJump(const Heard& heard, int32_t volumeStep);

    std::string streamFile;
    size_t jumpLength = 0; // sample frames of the jump's sound, once findJump has read it
};

// The first offset in [from, to) where the jump's samples, at the effects' volume, lie in
// the stream; the stream's size when there is none.
size_t findSound(const std::vector<int16_t>& stream, const std::vector<int16_t>& sound, int volume, size_t from,
                 size_t to)
{
    for (size_t at = from; at < to && at + sound.size() <= stream.size(); ++at) {
        bool same = true;
        for (size_t i = 0; i < sound.size() && same; ++i)
            same = std::abs(stream[at + i] - sound[i] * volume / MIX_MAX_VOLUME) <= 1;
        if (same)
            return at;
    }
    return stream.size();
}

bool silent(const std::vector<int16_t>& stream, size_t from, size_t to, size_t* loud = nullptr)
{
    for (size_t i = from; i < to && i < stream.size(); ++i) {
        if (stream[i] != 0) {
            if (loud != nullptr)
                *loud = i;
            return false;
        }
    }
    return true;
}

// Jumps now, keeps Space held while listening (one press is one jump, and one jump one
// sound), then closes the stream.
Heard SoundStream::jumpAndListen()
{
    Heard heard;
    heard.jumpAt = streamNow();
    h().hold(SDLK_SPACE);
    h().update(FrameStep);
    EXPECT_EQ(game().player->jumpCount, 1) << "the player jumps in this frame";
    realFrames(AfterJumpSeconds);
    heard.listenedTo = streamNow();
    heard.stream = finishStream();
    EXPECT_GE(heard.stream.size(), heard.listenedTo);
    return heard;
}

// Where the jump's sound, at the given effects volume step, starts after the jump; the
// stream's size when it is not there.
size_t SoundStream::findJump(const Heard& heard, int32_t volumeStep)
{
    const std::vector<int16_t> jump = wavSamples(dir.path() + "/data/jump.wav");
    jumpLength = jump.size();
    return findSound(heard.stream, jump, volumeStep * MIX_MAX_VOLUME / VolumeSteps, heard.jumpAt,
                     heard.jumpAt + framesOf(AfterJumpSeconds));
}

TEST_F(SoundStream, TheJumpSoundsWithin50MillisecondsOnceAndStandingStillIsSilent)
{
    landAndStandStill();
    const size_t stillFrom = streamNow() - framesOf(StillSeconds / 2);
    const Heard heard = jumpAndListen();

    size_t loud = 0;
    EXPECT_TRUE(silent(heard.stream, stillFrom, heard.jumpAt, &loud))
        << "a sound while standing still with the music off, " << (heard.jumpAt - loud) << " frames before the jump";

    const size_t found = findJump(heard, DefaultVolumeStep);
    ASSERT_LT(found, heard.stream.size()) << "the jump's sound is not in the stream after the jump";
    const double delay = static_cast<double>(found - heard.jumpAt) / SoundSampleRate;
    EXPECT_LE(delay, MaxStartDelay) << "the jump's sound starts " << delay * 1000.0 << " ms after the jump";
    EXPECT_TRUE(silent(heard.stream, found + jumpLength, heard.listenedTo, &loud))
        << "more sound after the jump's, " << (loud - found) << " frames after it started";
}

TEST_F(SoundStream, AfterMNothingPlays)
{
    landAndStandStill();
    h().press(SDLK_m);
    EXPECT_TRUE(game().sound->muted);
    EXPECT_EQ(game().sound->notice(), "SOUND OFF (M)");
    const Heard heard = jumpAndListen();
    size_t loud = 0;
    EXPECT_TRUE(silent(heard.stream, heard.jumpAt, heard.listenedTo, &loud))
        << "sound " << (loud - heard.jumpAt) << " frames after M";
}

TEST_F(SoundStream, MUnmutesAndTheNextJumpSoundsAgain)
{
    landAndStandStill();
    h().press(SDLK_m);
    h().press(SDLK_m);
    EXPECT_FALSE(game().sound->muted);
    EXPECT_EQ(game().sound->notice(), "SOUND ON");
    const Heard heard = jumpAndListen();
    EXPECT_LT(findJump(heard, DefaultVolumeStep), heard.stream.size());
}

TEST_F(SoundStream, TheVolumeKeysStepTheEffectsVolume)
{
    landAndStandStill();
    h().press(SDLK_MINUS);
    h().press(SDLK_MINUS);
    EXPECT_EQ(game().sound->volumeStep, DefaultVolumeStep - 2);
    EXPECT_EQ(game().sound->notice(), "SOUND VOLUME 4/8");
    const Heard heard = jumpAndListen();
    EXPECT_LT(findJump(heard, DefaultVolumeStep - 2), heard.stream.size())
        << "the jump at volume step " << DefaultVolumeStep - 2;
}

// Two conveyors running into each other under the landing point hold the player there.
class ConveyorHum : public SoundStream {
protected:
    void SetUp() override
    {
        std::vector<std::string> levels = plainTower();
        levels[TopLevel] = levelWith({}, {{CentreCell, CentreCell, TileRight}, {CentreCell + 1, CentreCell, TileLeft}});
        startOn(levels);
    }
};

TEST_F(ConveyorHum, HumsWhileThePlayerRidesAConveyorAndStopsWhenPausedOrOffIt)
{
    constexpr double Stretch = 0.6;
    // Stopping takes the block being mixed, and the next at most.
    const size_t settle = 2 * MixBufferSamples;
    h().press(SDLK_m, KMOD_LSHIFT);
    land();
    realFrames(Stretch);
    const size_t riding = streamNow();
    realFrames(Stretch);
    h().press(SDLK_p);
    const size_t paused = streamNow();
    realFrames(Stretch);
    h().press(SDLK_p);
    const size_t resumed = streamNow();
    realFrames(Stretch);
    // Onto plain floor (a short drop, so a soft landing first).
    game().placePlayer(cellCentre(1, 1, TopLevel));
    const size_t off = streamNow();
    realFrames(Stretch);
    const size_t end = streamNow();
    const std::vector<int16_t> stream = finishStream();

    EXPECT_FALSE(silent(stream, riding, paused)) << "no hum on the conveyor";
    size_t loud = 0;
    EXPECT_TRUE(silent(stream, paused + settle, resumed, &loud)) << "hum while paused, at " << loud - paused;
    EXPECT_FALSE(silent(stream, resumed + settle, off)) << "no hum after resuming on the conveyor";
    const size_t landingOver = off + framesOf(0.25);
    EXPECT_TRUE(silent(stream, landingOver, end, &loud)) << "hum off the conveyor, at " << loud - off;
}

TEST_F(SoundStream, TheEditorSoundsARefusedUndoAndASave)
{
    h().press(SDLK_m, KMOD_LSHIFT);
    h().press(SDLK_e, Ctrl);
    ASSERT_EQ(game().state, StateEditor);
    realFrames(0.3);
    const size_t undoAt = streamNow();
    h().press(SDLK_z, Ctrl); // nothing to undo yet
    realFrames(0.5);
    // Ctrl-S writes only edited levels: one cell changes first. The save is done when the
    // key's handling returns (its file written and synced).
    ASSERT_TRUE(game().editor->editCell(0, 0, LayerTiles, TileIce));
    h().press(SDLK_s, Ctrl);
    const size_t saveAt = streamNow();
    EXPECT_EQ(game().editor->notice.text(), "SAVED: 1 level");
    realFrames(0.5);
    const std::vector<int16_t> stream = finishStream();
    const int volume = DefaultVolumeStep * MIX_MAX_VOLUME / VolumeSteps;
    const struct {
        const char* file;
        size_t at;
    } heard[] = {{"editor-refused.wav", undoAt}, {"editor-saved.wav", saveAt}};
    for (const auto& h : heard) {
        const std::vector<int16_t> sound = wavSamples(dir.path() + "/data/" + h.file);
        EXPECT_LT(findSound(stream, sound, volume, h.at, h.at + framesOf(MaxStartDelay)), stream.size()) << h.file;
    }
}

} // namespace
