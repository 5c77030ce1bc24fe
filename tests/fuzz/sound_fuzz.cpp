// The sound path of the game: any file in a sound's place is read and checked, and what the
// check rebuilds is loaded by the mixer as the game loads it, as an effect (SDL's WAVE reader
// and the conversion to the mixer's format) and as the music (the mixer's own WAVE stream
// reader). Both readers trust the header, so what the check hands on must be a file they
// take whole: one they refuse means the rebuild went wrong. SDL and the mixer are not
// instrumented; the run looks for crashes, hangs and runaway allocations inside them.
#include "fuzz_support.h"
#include "sound/sound_effects.h"
#include "sound/sound_file.h"
#include "sound/sound_player.h"
#include "sound/wave_check.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int FuzzOutputChannels = 2; // as the game opens the mixer
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    // The dummy driver mixes on its own thread like a real device, without one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(SoundSampleRate, AUDIO_S16SYS, FuzzOutputChannels, MixBufferSamples) != 0) {
        std::fprintf(stderr, "sound fuzz: cannot open the mixer (%s)\n", SDL_GetError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_support::writeInput("sound.wav", data, size);
    std::vector<uint8_t> wave;
    std::string problem;
    if (!loadSoundFile(path, wave, problem))
        return 0;
    if (wave.size() < PlainWaveHeaderBytes)
        std::abort();

    Mix_Chunk* effect = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size())), 1);
    if (effect == nullptr)
        std::abort();
    Mix_FreeChunk(effect);

    SDL_RWops* stream = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    Mix_Music* music = stream != nullptr ? Mix_LoadMUS_RW(stream) : nullptr;
    if (music == nullptr)
        std::abort();
    Mix_FreeMusic(music);
    SDL_RWclose(stream);
    return 0;
}
