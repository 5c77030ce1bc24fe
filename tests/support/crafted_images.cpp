/*
 * Builds image files in memory byte by byte. Big-endian helpers and zlib's compress and crc32
 * supply the PNG chunk framing and image data. JPEG segments are built the same way, each prefixed
 * with its own length. Images can also be made by spawning ImageMagick's convert, and the results
 * are read and written as raw bytes.
 */
#include "support/crafted_images.h"

#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

// The process's environment, handed unchanged to the spawned convert.
extern char** environ;

namespace testing_support {

namespace {
const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);

// Most significant byte first: 13 becomes the bytes 0, 0, 0, 13.
std::string bigEndian32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string bigEndian16(uint32_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string deflated(const std::string& raw)
{
    // compressBound is the worst-case size; compress lowers size to the bytes it actually wrote,
    // so the result is cut to that length.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> out(size);
    // Throws rather than return a partial stream, so a test never gets image data that silently
    // fails to decode.
    if (compress(out.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("zlib could not compress");
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

std::string jpegSegment(unsigned char marker, const std::string& body)
{
    // The length field counts its own two bytes plus the body, but not the marker: a 14-byte body
    // gets length 16.
    return std::string{'\xFF', static_cast<char>(marker)} + bigEndian16(static_cast<uint32_t>(body.size() + 2)) + body;
}
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    // The CRC covers type and data, while the length written first counts only the data.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()),
                            static_cast<uInt>(typed.size()));
    return bigEndian32(static_cast<uint32_t>(data.size())) + typed + bigEndian32(static_cast<uint32_t>(crc));
}

std::string pngHeaderData(uint32_t width, uint32_t height, int32_t bits, int32_t colour)
{
    // Four bytes of width, four of height, then bit depth, colour type and three zero bytes: 13
    // bytes in all.
    return bigEndian32(width) + bigEndian32(height) +
           std::string{static_cast<char>(bits), static_cast<char>(colour), 0, 0, 0};
}

std::string solidPng(uint32_t width, uint32_t height, unsigned char r, unsigned char g, unsigned char b)
{
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        // Each scanline starts with a filter byte, so a row is 1 + 3 × width bytes, for example 13
        // bytes when width is 4.
        raw += '\0'; // filter type: none
        for (uint32_t x = 0; x < width; ++x)
            raw += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
    // The tEXt length is given explicitly because the string holds a NUL between keyword and text,
    // which would otherwise end it.
    return PngSignature + pngChunk("IHDR", pngHeaderData(width, height, 8, PngRgb)) +
           pngChunk("tEXt", std::string("Comment\0made for a test", 23)) + pngChunk("IDAT", deflated(raw)) +
           pngChunk("IEND", "");
}

std::string pngClaiming(uint32_t width, uint32_t height, int32_t bits, int32_t colour)
{
    // The image data is always 64 compressed zero bytes, whatever size the header claims.
    return PngSignature + pngChunk("IHDR", pngHeaderData(width, height, bits, colour)) +
           pngChunk("IDAT", deflated(std::string(64, '\0'))) + pngChunk("IEND", "");
}

std::string jpegClaiming(uint32_t width, uint32_t height, int32_t components, bool progressive, int32_t scans)
{
    std::string jpeg = "\xFF\xD8";
    jpeg += jpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    jpeg += jpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01')); // one flat quantisation table
    // Height is written before width, then the component count.
    std::string frame = std::string(1, '\x08') + bigEndian16(height) + bigEndian16(width) +
                        std::string(1, static_cast<char>(components));
    // Components are numbered from 1, each followed by the same two bytes.
    for (int32_t c = 0; c < components; ++c)
        frame += {static_cast<char>(c + 1), '\x11', '\0'};
    jpeg += jpegSegment(progressive ? 0xC2 : 0xC0, frame);
    // A Huffman table with one code for the symbol 0.
    jpeg += jpegSegment(0xC4, std::string("\0\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
    for (int32_t s = 0; s < scans; ++s) {
        std::string scan = std::string(1, static_cast<char>(components));
        for (int32_t c = 0; c < components; ++c)
            scan += {static_cast<char>(c + 1), '\0'};
        scan += {'\0', '\x3F', '\0'};
        // A stuffed 0xFF and a restart marker inside the data, as real scans hold.
        jpeg += jpegSegment(0xDA, scan) + std::string("\x12\x34\xFF\x00\x56\xFF\xD0\x78", 8);
    }
    // Each scan's bytes follow its segment and are not counted in the segment's length.
    return jpeg + "\xFF\xD9";
}

bool convertImage(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"convert"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words' own buffers, so words must outlive the spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for convert; a spawn failure returns false without waiting.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // True only when convert exited normally with status 0; a signal or a nonzero status counts as
    // failure.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // trunc replaces any existing content rather than overwriting only its start.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testing_support
