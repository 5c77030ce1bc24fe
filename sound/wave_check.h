#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// SDL's WAVE reader and the mixer's music reader trust what a file's header claims: a crafted
// sound can make them divide by zero, allocate gigabytes or read past a buffer. Every sound
// file is therefore checked here first, and only the plain form the game needs is taken:
// uncompressed PCM, one or two channels, 8 or 16 bits, at a common sample rate. The
// readers are then handed a file rebuilt here from the checked fields and the samples, so
// they only ever see a header the game wrote itself.

constexpr uint16_t WaveFormatPcm = 1;
constexpr uint16_t MinWaveChannels = 1;
constexpr uint16_t MaxWaveChannels = 2;
constexpr uint32_t MinWaveFormatBytes = 16; // a PCM format chunk's fields
// The longest sound taken: the size limit's worth of the game's own mono 16-bit sound at
// 22050 Hz is about 190 s. An effect is converted whole to the mixer's format, so this bounds
// its memory too.
constexpr uint32_t MaxWaveSeconds = 200;
// The header of a rebuilt file: RIFF, its format chunk and the data chunk's head.
constexpr size_t PlainWaveHeaderBytes = 44;

// What a plain sound's format chunk says, once checked.
struct PlainWaveFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0; // sample frames a second
    uint16_t bitsPerSample = 0;

    uint16_t frameBytes() const { return static_cast<uint16_t>(channels * (bitsPerSample / CHAR_BIT)); }
};

// Whether the rate is one a sound file of the game may have: 8000, 11025, 16000, 22050,
// 32000, 44100 or 48000 Hz.
bool isCommonSampleRate(uint32_t rate);

// Checks a sound file's bytes: a RIFF WAVE file, every chunk within the file, one format
// chunk of the plain form above, one data chunk of whole frames, no longer than
// MaxWaveSeconds. When it passes, `wave` gets the same samples behind a 44-byte header made
// from the checked fields and the result is true; otherwise `problem` says what is wrong in a
// few words ("IMA ADPCM-encoded, not plain PCM") and `wave` is empty.
bool rebuildPlainWave(const uint8_t* file, size_t size, std::vector<uint8_t>& wave, std::string& problem);
