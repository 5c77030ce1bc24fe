#include "sound/mix_limiter.h"

#include "sound/sound_effects.h"
#include "sound/sound_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int32_t LowestSample = -32768;
constexpr int32_t HighestSample = 32767;
// The loudest the limiter lets through, a little under full scale.
constexpr float Ceiling = 32000.0f;
// After a loud moment the gain comes back this much of the way each this many seconds.
constexpr float ReleaseSeconds = 0.25f;
constexpr int StreamChannels = 2;
// The device may take blocks larger than asked for; room for this many times the asked size.
constexpr int BlockMargin = 8;

int16_t clamped(int64_t v)
{
    return static_cast<int16_t>(std::max<int64_t>(LowestSample, std::min<int64_t>(HighestSample, v)));
}
}

void MixLimiter::install(int channels)
{
    sum.assign(static_cast<size_t>(MixBufferSamples * StreamChannels * BlockMargin), 0);
    offsets.assign(static_cast<size_t>(channels), 0);
    currentGain = 1.0f;
    Mix_SetPostMix(postMix, this);
    installed = true;
}

void MixLimiter::remove()
{
    if (installed)
        Mix_SetPostMix(nullptr, nullptr);
    installed = false;
}

void MixLimiter::route(int channel)
{
    if (installed && channel >= 0 && static_cast<size_t>(channel) < offsets.size())
        Mix_RegisterEffect(channel, captureChannel, nullptr, this);
}

// On the mixer's thread, before the mixer adds the channel: the samples at the channel's
// volume join the sum, and the mixer is left silence to add.
void MixLimiter::captureChannel(int channel, void* stream, int length, void* self)
{
    auto& limiter = *static_cast<MixLimiter*>(self);
    if (channel < 0 || static_cast<size_t>(channel) >= limiter.offsets.size())
        return;
    int32_t& at = limiter.offsets[static_cast<size_t>(channel)];
    const int count = length / static_cast<int>(sizeof(int16_t));
    if (at + count > static_cast<int32_t>(limiter.sum.size()))
        return; // a block beyond the room kept: the mixer adds it as it would have
    auto* samples = static_cast<int16_t*>(stream);
    const int volume = Mix_Volume(channel, -1);
    int32_t* into = limiter.sum.data() + at;
    for (int i = 0; i < count; ++i)
        into[i] += samples[i] * volume / MIX_MAX_VOLUME; // as the mixer scales a channel
    std::memset(stream, 0, static_cast<size_t>(length));
    at += count;
}

void MixLimiter::postMix(void* self, uint8_t* stream, int length)
{
    auto& limiter = *static_cast<MixLimiter*>(self);
    const int count = std::min(length / static_cast<int>(sizeof(int16_t)), static_cast<int>(limiter.sum.size()));
    limiter.limit(reinterpret_cast<int16_t*>(stream), limiter.sum.data(), count);
    std::fill(limiter.sum.begin(), limiter.sum.begin() + count, 0);
    std::fill(limiter.offsets.begin(), limiter.offsets.end(), 0);
}

void MixLimiter::limit(int16_t* stream, const int32_t* added, int samples)
{
    if (samples <= 0)
        return;
    int64_t peak = 0;
    for (int i = 0; i < samples; ++i)
        peak = std::max<int64_t>(peak, std::llabs(static_cast<int64_t>(stream[i]) + added[i]));
    const float needed = static_cast<float>(peak) > Ceiling ? Ceiling / static_cast<float>(peak) : 1.0f;
    const float blockSeconds = static_cast<float>(samples / StreamChannels) / static_cast<float>(SoundSampleRate);
    const float released = currentGain + (1.0f - currentGain) * std::min(1.0f, blockSeconds / ReleaseSeconds);
    const float target = std::min(needed, released);

    if (target >= 1.0f && currentGain >= 1.0f) {
        // Nothing to bring down: the sum the mixer would have made.
        for (int i = 0; i < samples; ++i)
            stream[i] = clamped(static_cast<int64_t>(stream[i]) + added[i]);
        currentGain = 1.0f;
        return;
    }
    // Down at once from the block's first sample, so no sample of it goes over; back up
    // across the block, never above what its loudest sample allows.
    const float from = std::min(target, currentGain);
    for (int i = 0; i < samples; ++i) {
        const float g = from + (target - from) * static_cast<float>(i) / static_cast<float>(samples);
        const float v = static_cast<float>(static_cast<int64_t>(stream[i]) + added[i]) * g;
        stream[i] = clamped(std::lround(v));
    }
    currentGain = target;
}
