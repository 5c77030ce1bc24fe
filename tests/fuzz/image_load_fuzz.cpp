// The image library behind the check: whatever the check accepts, DevIL decodes (or
// refuses) in bounded time and memory. DevIL itself is not instrumented; the run looks
// for hangs, crashes and runaway allocations inside it on inputs that pass the check.
#include "assets/image_check.h"
#include "fuzz_support.h"

#include <IL/il.h>
#include <zlib.h>

#include <sstream>
#include <string>

namespace {
constexpr size_t PngSignatureBytes = 8;
constexpr size_t ChunkHeadBytes = 8; // length and type
constexpr size_t ChunkCrcBytes = 4;

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    return (uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// Most mutations of a PNG break a checksum and stop at the check; with the checksums put
// right, they reach the decoder instead.
void repairPngChecksums(std::string& bytes)
{
    size_t at = PngSignatureBytes;
    while (at + ChunkHeadBytes + ChunkCrcBytes <= bytes.size()) {
        const uint32_t length = bigEndian32(bytes, at);
        if (length > bytes.size() - at - ChunkHeadBytes - ChunkCrcBytes)
            return;
        const size_t crcAt = at + ChunkHeadBytes + length;
        const uint32_t crc = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4));
        for (size_t i = 0; i < ChunkCrcBytes; ++i)
            bytes[crcAt + i] = static_cast<char>(crc >> (24 - 8 * i));
        at = crcAt + ChunkCrcBytes;
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    ilInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    repairPngChecksums(bytes);
    std::istringstream in(bytes);
    const ImageCheck check = checkImage(in);
    if (!check.accepted)
        return 0;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // From memory, as the resource cache loads it: DevIL reads files and memory through
    // different callbacks, and their ends behave differently.
    ilLoadL(check.kind == ImageKindPng ? IL_PNG : IL_JPG, bytes.data(), static_cast<ILuint>(bytes.size()));
    ilDeleteImages(1, &image);
    return 0;
}
