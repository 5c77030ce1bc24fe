#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Image files made byte by byte, as someone crafting a bad texture would: PNGs with
// correct checksums (zlib's CRC, not the game's own) and JPEG marker streams, with
// whatever header they are told to claim.
namespace testing_support {

constexpr int32_t PngGrey = 0;
constexpr int32_t PngRgb = 2;
constexpr int32_t PngRgba = 6;

// One PNG chunk: length, type, data and the CRC over type and data.
std::string pngChunk(const std::string& type, const std::string& data);
// The 13 data bytes of an IHDR chunk (no compression, filter or interlace).
std::string pngHeaderData(uint32_t width, uint32_t height, int32_t bits, int32_t colour);
// A complete, decodable width x height RGB PNG of one colour, with a tEXt chunk
// before its image data.
std::string solidPng(uint32_t width, uint32_t height, unsigned char r, unsigned char g, unsigned char b);
// A PNG whose header claims width x height and whose image data is a few bytes only:
// everything a decoder reads before it allocates the image is well formed.
std::string pngClaiming(uint32_t width, uint32_t height, int32_t bits, int32_t colour);

// A JPEG marker stream whose frame header claims width x height with the given number of
// components, followed by tables, the given number of scans of a few bytes each and the
// end-of-image marker. A progressive frame keeps its coefficients between scans.
std::string jpegClaiming(uint32_t width, uint32_t height, int32_t components, bool progressive = false,
                         int32_t scans = 1);

// An image made by ImageMagick's convert from the arguments (the output path last), run
// with an argument list; false when it could not make it.
bool convertImage(const std::vector<std::string>& arguments);

// The file's bytes, and a file made of bytes.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

} // namespace testing_support
