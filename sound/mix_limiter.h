#pragma once

#include <cstdint>
#include <vector>

// Keeps the mix under full scale however many effects overlap, at every volume.
//
// The mixer adds each channel into the 16-bit stream and clips every sum as it goes, so a
// limiter after the mix would only see what was already clipped. The effects' channels
// are therefore summed here instead, wide, at the volume the mixer would give them, and
// the mixer adds silence for them; after the mix (the mixer's post-mix hook) the stream,
// which then holds the music alone, gets that sum added, and a gain that drops at once
// when a block would go over full scale and comes back slowly brings it under. Below full
// scale the gain is one and the stream is what the mixer would have made.
class MixLimiter {
public:
    MixLimiter() = default;
    MixLimiter(const MixLimiter&) = delete;
    MixLimiter& operator=(const MixLimiter&) = delete;

    // Once the mixer is open: sets the post-mix hook. `channels` is the mixer's channel count.
    void install(int channels);
    // Before the mixer closes: takes the hook away.
    void remove();
    // A channel has just started a sound: its samples go into the limiter's sum (the
    // mixer forgets a channel's effects when its sound ends, so every start is routed).
    void route(int channel);

    // Applies the gain to one block of 16-bit samples, `sum` being the wide sum to add; the
    // mixer's thread runs it through the hook, a test may run it directly.
    void limit(int16_t* stream, const int32_t* sum, int samples);
    float gain() const { return currentGain; }

private:
    static void captureChannel(int channel, void* stream, int length, void* self);
    static void postMix(void* self, uint8_t* stream, int length);

    std::vector<int32_t> sum;        // this block's effects, sample by sample
    std::vector<int32_t> offsets;    // per channel, samples summed in this block so far
    float currentGain = 1.0f;
    bool installed = false;
};
