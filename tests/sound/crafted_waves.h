#pragma once

// Small builders of WAVE files for the sound tests: any header field, any chunk, any claimed
// length, so that a test can craft the file a reader would trust.

#include "sound/sound_effects.h"
#include "sound/wave_check.h"

#include <cstdint>
#include <string>

namespace crafted_waves {

constexpr uint16_t FormatImaAdpcm = 0x11;
constexpr uint16_t FormatMsAdpcm = 0x02;
constexpr uint32_t AsksForGigabytes = 0xfffffff0u;

inline std::string little(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xffu);
    return out;
}

// A format chunk's body: the 16 bytes every WAVE format has, then `extra`.
struct Format {
    uint16_t tag = WaveFormatPcm;
    uint16_t channels = 1;
    uint32_t rate = SoundSampleRate;
    uint16_t blockAlign = 2;
    uint16_t bits = 16;
    std::string extra;

    std::string body() const
    {
        return little(tag, 2) + little(channels, 2) + little(rate, 4) + little(rate * blockAlign, 4) +
               little(blockAlign, 2) + little(bits, 2) + extra;
    }
};

// An IMA ADPCM format as sound editors write it: 4 bits a sample, with the samples a block.
inline Format imaAdpcm(uint16_t channels, uint16_t blockAlign)
{
    Format format;
    format.tag = FormatImaAdpcm;
    format.channels = channels;
    format.rate = SoundSampleRate;
    format.blockAlign = blockAlign;
    format.bits = 4;
    format.extra = little(2, 2) + little(505, 2);
    return format;
}

// A RIFF WAVE file of chunks; a chunk may claim another length than it holds.
class Riff {
public:
    Riff& chunk(const std::string& id, const std::string& body)
    {
        return claiming(id, static_cast<uint32_t>(body.size()), body);
    }
    Riff& claiming(const std::string& id, uint32_t length, const std::string& body)
    {
        chunks += id + little(length, 4) + body;
        if (body.size() % 2 == 1 && length == body.size())
            chunks += '\0';
        return *this;
    }
    std::string file() const
    {
        return "RIFF" + little(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
    }

private:
    std::string chunks;
};

// A short rising tone of 16-bit samples, or 8-bit ones.
inline std::string samples16(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += little(static_cast<uint16_t>(static_cast<int16_t>((i * 397) % 20000) - 10000), 2);
    return out;
}

inline std::string samples8(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += static_cast<char>(64 + (i * 7) % 128);
    return out;
}

} // namespace crafted_waves
