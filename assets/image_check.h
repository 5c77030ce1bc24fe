#pragma once

#include <cstdint>
#include <istream>
#include <string>

// The image library trusts what a file's header claims: a crafted PNG or JPEG can make it
// overrun a buffer, allocate gigabytes or loop for minutes. Every image is therefore
// checked here first, and only a file that passes is handed to it.

// The largest side of an image the game takes, in pixels.
constexpr int64_t MaxImageSide = 8192;
// The most memory an image may take once decoded.
constexpr int64_t MaxImageBytes = int64_t{256} * 1024 * 1024;
// The longest image file read: no image within the limits above needs more.
constexpr int64_t MaxImageFileBytes = MaxImageBytes;

enum ImageKind : int32_t {
    ImageKindNone = 0, // neither a PNG nor a JPEG
    ImageKindPng = 1,
    ImageKindJpeg = 2,
};

struct ImageCheck {
    ImageKind kind = ImageKindNone; // what the content is, whatever the file's name says
    bool accepted = false;
    int64_t width = 0;  // as the header claims, once it was read
    int64_t height = 0;
    std::string reason; // why the image is refused; empty when accepted
};

// Reads the whole image from in: a PNG's signature, header and every chunk with its
// checksum up to IEND, or a JPEG's markers, frame header and scans up to its end-of-image
// marker. Takes time in proportion to the file and memory bounded by a few kilobytes.
ImageCheck checkImage(std::istream& in);
// The same for a file; a file that cannot be read (missing, forbidden, not a regular file,
// longer than MaxImageFileBytes) is refused with the reason.
ImageCheck checkImageFile(const std::string& path);
