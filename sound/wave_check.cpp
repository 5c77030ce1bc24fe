/*
 * Checks a sound file's bytes and rebuilds them as a minimal PCM WAVE file. rebuildPlainWave runs
 * three checks in order, each stopping at the first problem and leaving a short message in
 * `problem`. findChunks records where the format and data chunks lie, checkFormat reads and vets
 * the format fields into a PlainWaveFormat, and checkSamples bounds the data chunk by that format.
 * Only when all three pass does writePlainWave emit a fresh 44-byte header followed by the
 * original samples, so the pointers in Chunks must stay valid inside the caller's buffer until
 * then.
 */
#include "sound/wave_check.h"

#include <cstring>

namespace {
constexpr size_t RiffHeaderBytes = 12; // "RIFF", its size, "WAVE"
constexpr size_t ChunkHeadBytes = 8;   // a chunk's id and size
constexpr size_t IdBytes = 4;
constexpr uint16_t ByteSampleBits = 8;  // unsigned 8-bit samples
constexpr uint16_t WordSampleBits = 16; // signed 16-bit samples
constexpr uint32_t CommonSampleRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

// Format tags a sound editor may write, named so that the refusal says what the file is.
struct FormatName {
    uint16_t tag;
    const char* name;
};
constexpr FormatName FormatNames[] = {
    {0x0002, "MS ADPCM"},   {0x0003, "floating-point"}, {0x0006, "A-law"},
    {0x0007, "mu-law"},     {0x0011, "IMA ADPCM"},      {0x0055, "MP3"},
    {0xfffe, "extensible"},
};

// Assembles the value byte by byte, so the result is little-endian whatever the host's byte order;
// two bytes must be readable at `at`.
uint16_t little16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t little32(const uint8_t* at)
{
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

// Appends the low `bytes` bytes of value, least significant first: 0x1234 with 2 gives 0x34, then
// 0x12.
void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four bytes, so each id passed must have at least four characters, as every
// literal here does.
void putId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + IdBytes);
}

// A chunk's id as it can be printed: its four letters, or "an unnamed" for other bytes.
std::string chunkName(const uint8_t* id)
{
    std::string name;
    // Any byte outside printable ASCII ends the name at once, so raw control bytes from the file
    // never reach the message.
    for (size_t i = 0; i < IdBytes; ++i) {
        if (id[i] < ' ' || id[i] > '~')
            return "an unnamed";
        name += static_cast<char>(id[i]);
    }
    return "the '" + name + "'";
}

// A tag not in the table is printed as a decimal number: 0x1234 gives "encoded as format 4660".
std::string formatName(uint16_t tag)
{
    for (const FormatName& known : FormatNames) {
        if (known.tag == tag)
            return std::string(known.name) + "-encoded";
    }
    return "encoded as format " + std::to_string(tag);
}

// Each pointer points into the caller's file buffer and stays null until its chunk is found; the
// lengths come from the chunk headers, already checked against the RIFF end.
struct Chunks {
    const uint8_t* format = nullptr; // the format chunk's body
    uint32_t formatBytes = 0;
    const uint8_t* data = nullptr;   // the samples
    uint32_t dataBytes = 0;
};

// Walks the chunks of the RIFF body, each of which must lie within it, and finds the one
// format chunk and the one data chunk.
bool findChunks(const uint8_t* file, size_t size, Chunks& chunks, std::string& problem)
{
    if (size < RiffHeaderBytes || std::memcmp(file, "RIFF", IdBytes) != 0 ||
        std::memcmp(file + ChunkHeadBytes, "WAVE", IdBytes) != 0) {
        problem = "not a RIFF WAVE file";
        return false;
    }
    // The size field counts the bytes after its own 8-byte head, so a field of 36 gives riffEnd
    // 44. The 64-bit sum keeps a field of 0xFFFFFFFF from wrapping. Bytes in the file past riffEnd
    // are never read.
    const uint64_t riffEnd = uint64_t{ChunkHeadBytes} + little32(file + IdBytes);
    if (riffEnd > size || riffEnd < RiffHeaderBytes) {
        problem = "the header claims " + std::to_string(riffEnd) + " bytes, the file holds " + std::to_string(size);
        return false;
    }
    uint64_t at = RiffHeaderBytes;
    // After an odd-length last chunk without its pad byte, `at` lands one past riffEnd, and this
    // test ends the loop there. Chunks other than "fmt " and "data" are stepped over unread.
    while (at < riffEnd) {
        if (riffEnd - at < ChunkHeadBytes) {
            problem = "a chunk's header is cut short";
            return false;
        }
        const uint8_t* head = file + at;
        const uint64_t body = at + ChunkHeadBytes;
        const uint32_t length = little32(head + IdBytes);
        // Compares the length with the space left instead of adding it to body, so no sum can
        // overflow. With at 12 and riffEnd 44, body is 20 and a length of 30 exceeds the 24 left.
        if (length > riffEnd - body) {
            problem = chunkName(head) + " chunk claims " + std::to_string(length) + " bytes, only " +
                      std::to_string(riffEnd - body) + " are left in the file";
            return false;
        }
        if (std::memcmp(head, "fmt ", IdBytes) == 0) {
            if (chunks.format != nullptr) {
                problem = "two format chunks";
                return false;
            }
            chunks.format = file + body;
            chunks.formatBytes = length;
        } else if (std::memcmp(head, "data", IdBytes) == 0) {
            if (chunks.data != nullptr) {
                problem = "two data chunks";
                return false;
            }
            chunks.data = file + body;
            chunks.dataBytes = length;
        }
        // A chunk of odd length is followed by a pad byte, which the last one may lack.
        at = body + length + (length & 1u);
    }
    if (chunks.format == nullptr) {
        problem = "no format chunk";
        return false;
    }
    if (chunks.data == nullptr) {
        problem = "no data chunk";
        return false;
    }
    return true;
}

bool checkFormat(const Chunks& chunks, PlainWaveFormat& format, std::string& problem)
{
    // Only the first 16 bytes are read; any extension bytes after them are ignored. The byte rate
    // at offset 8 is skipped because writePlainWave recomputes it.
    if (chunks.formatBytes < MinWaveFormatBytes) {
        problem = "the format chunk is cut short (" + std::to_string(chunks.formatBytes) + " bytes, " +
                  std::to_string(MinWaveFormatBytes) + " needed)";
        return false;
    }
    const uint8_t* fields = chunks.format;
    const uint16_t tag = little16(fields);
    format.channels = little16(fields + 2);
    format.sampleRate = little32(fields + 4);
    const uint16_t blockAlign = little16(fields + 12);
    format.bitsPerSample = little16(fields + 14);
    // All fields are read before any test, and the tag is tested first, so a compressed file is
    // named by its encoding even when its other fields are odd too.
    if (tag != WaveFormatPcm) {
        problem = formatName(tag) + ", not plain PCM";
        return false;
    }
    if (format.channels < MinWaveChannels || format.channels > MaxWaveChannels) {
        problem = std::to_string(format.channels) + " channels, not 1 or 2";
        return false;
    }
    if (format.bitsPerSample != ByteSampleBits && format.bitsPerSample != WordSampleBits) {
        problem = std::to_string(format.bitsPerSample) + " bits per sample, not 8 or 16";
        return false;
    }
    // With 2 channels of 16 bits the frame is 4 bytes, so a block align of 2 is refused.
    if (blockAlign != format.frameBytes()) {
        problem = "block align " + std::to_string(blockAlign) + ", not the " + std::to_string(format.frameBytes()) +
                  " bytes of a sample frame";
        return false;
    }
    // The common rates also rule out a rate of 0, which keeps the length limit and the rebuilt
    // byte rate above zero.
    if (!isCommonSampleRate(format.sampleRate)) {
        problem = "sample rate " + std::to_string(format.sampleRate) + " Hz, not a common rate from 8000 to 48000 Hz";
        return false;
    }
    return true;
}

bool checkSamples(const Chunks& chunks, const PlainWaveFormat& format, std::string& problem)
{
    const uint32_t frameBytes = format.frameBytes();
    // frameBytes is at least 1 here, since checkFormat allowed only 1 or 2 channels of 8 or 16
    // bits, so the modulo below cannot divide by zero.
    if (chunks.dataBytes == 0) {
        problem = "no samples";
        return false;
    }
    if (chunks.dataBytes % frameBytes != 0) {
        problem = "samples of " + std::to_string(chunks.dataBytes) + " bytes, not a whole number of " +
                  std::to_string(frameBytes) + "-byte frames";
        return false;
    }
    // The product is 64-bit. At 22050 Hz the limit is 4,410,000 frames, which is 8,820,000 bytes
    // of mono 16-bit sound.
    if (chunks.dataBytes / frameBytes > uint64_t{MaxWaveSeconds} * format.sampleRate) {
        problem = "longer than " + std::to_string(MaxWaveSeconds) + " s";
        return false;
    }
    return true;
}

void writePlainWave(const PlainWaveFormat& format, const uint8_t* samples, uint32_t sampleBytes,
                    std::vector<uint8_t>& wave)
{
    // An odd data length gets one zero pad byte. 1001 bytes of 8-bit mono give a RIFF size of 36 +
    // 1001 + 1 = 1038.
    const uint32_t pad = sampleBytes & 1u;
    wave.clear();
    wave.reserve(PlainWaveHeaderBytes + sampleBytes + pad);
    putId(wave, "RIFF");
    putLittle(wave, static_cast<uint32_t>(PlainWaveHeaderBytes - ChunkHeadBytes) + sampleBytes + pad, 4);
    putId(wave, "WAVE");
    putId(wave, "fmt ");
    putLittle(wave, MinWaveFormatBytes, 4);
    putLittle(wave, WaveFormatPcm, 2);
    putLittle(wave, format.channels, 2);
    putLittle(wave, format.sampleRate, 4);
    // The byte rate is 44100 for mono 16-bit at 22050 Hz. It stays far below 2^32 because the rate
    // is at most 48000 and a frame at most 4 bytes.
    putLittle(wave, format.sampleRate * format.frameBytes(), 4);
    putLittle(wave, format.frameBytes(), 2);
    putLittle(wave, format.bitsPerSample, 2);
    putId(wave, "data");
    putLittle(wave, sampleBytes, 4);
    wave.insert(wave.end(), samples, samples + sampleBytes);
    if (pad != 0)
        wave.push_back(0);
}
}

bool isCommonSampleRate(uint32_t rate)
{
    for (uint32_t common : CommonSampleRates) {
        if (rate == common)
            return true;
    }
    return false;
}

bool rebuildPlainWave(const uint8_t* file, size_t size, std::vector<uint8_t>& wave, std::string& problem)
{
    // `wave` is cleared before any check, so every failed check leaves it empty. The order of the
    // checks matters: checkFormat and checkSamples rely on findChunks having found both chunks
    // within the file.
    wave.clear();
    Chunks chunks;
    PlainWaveFormat format;
    if (!findChunks(file, size, chunks, problem) || !checkFormat(chunks, format, problem) ||
        !checkSamples(chunks, format, problem))
        return false;
    writePlainWave(format, chunks.data, chunks.dataBytes, wave);
    return true;
}
