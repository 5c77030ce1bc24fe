/*
 * Tests a checker that reads the header of a PNG or JPEG from a stream or a file and either
 * accepts it, giving its kind and size, or refuses it with a reason text. Each crafted input runs
 * through checkImage on an in-memory stream. Each shipped image runs through checkImageFile by
 * path. Refused cases are matched against part of the reason. Accepted cases pin the exact limits:
 * 8192 on a side, 256 MB decoded and 64 scans.
 */
#include "assets/image_check.h"

#include "support/crafted_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Ends in a slash, so file names are appended straight to it.
const std::string ShippedData = std::string(VERTIGON_SOURCE_DIR) + "/data/";

// Wraps in-memory bytes in a stream, so crafted cases reach the checker through the same stream
// interface it uses for input.
ImageCheck check(const std::string& bytes)
{
    std::istringstream in(bytes);
    return checkImage(in);
}

// The crafted PNG with one byte changed.
std::string withByte(std::string bytes, size_t at, char value)
{
    // The bytes arrive by value, so the shared crafted image stays whole for the other cases. The
    // index must lie inside the string, because operator[] does no bounds check.
    bytes[at] = value;
    return bytes;
}

// Where the tEXt chunk of a solidPng starts: after the signature and the 25-byte IHDR chunk.
constexpr size_t TextChunkAt = 8 + 25;

TEST(ImageCheck, CraftedHeadersAreRefusedWithTheirReason)
{
    const std::string png = solidPng(4, 4, 200, 100, 50);
    const std::string jpeg = jpegClaiming(16, 16, 3);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The IHDR sizes follow the PNG layout of a 4-byte big-endian length before each chunk. So the
    // byte at TextChunkAt is the top byte of the tEXt length, and 0x80 there makes a length of
    // 2^31 or more. Sizes are worked in MB of decoded pixels: 8192 x 8192 at 16-bit RGBA is 8
    // bytes a pixel, 536,870,912 bytes, shown as 512 MB. The "without image data" case keeps the
    // first 33 bytes, the signature and IHDR, and closes at once with IEND.
    const std::vector<Case> cases = {
        {"PNG claiming 65536 x 65537", pngClaiming(65536, 65537, 8, PngRgba),
         "65536 x 65537 pixels, more than 8192 on a side"},
        {"grey PNG of 16384 x 16384", pngClaiming(16384, 16384, 8, PngGrey),
         "16384 x 16384 pixels, more than 8192 on a side"},
        {"PNG one pixel too wide", pngClaiming(8193, 1, 8, PngGrey), "8193 x 1 pixels, more than 8192 on a side"},
        {"PNG of 16-bit RGBA at the side limit", pngClaiming(8192, 8192, 16, PngRgba),
         "8192 x 8192 pixels decode to 512 MB, more than 256 MB"},
        {"PNG of zero width", pngClaiming(0, 16, 8, PngRgb), "zero width or height (0 x 16)"},
        {"PNG of zero height", pngClaiming(16, 0, 8, PngRgb), "zero width or height (16 x 0)"},
        {"PNG side beyond 2^31", pngClaiming(0x80000000u, 1, 8, PngRgb), "malformed PNG header"},
        {"PNG with a depth its colour type cannot have", pngClaiming(4, 4, 4, PngRgb), "malformed PNG header"},
        {"PNG with a broken signature", withByte(png, 6, '\x1b'), "malformed PNG signature"},
        {"PNG whose first chunk is not IHDR", withByte(png, 12, 'X'), "malformed PNG header (no IHDR chunk first)"},
        {"PNG header with a bad checksum", withByte(png, 17, '\x05'), "bad checksum in the PNG header"},
        {"PNG with a bad checksum in its image data", withByte(png, png.size() - 20, '\x7f'),
         "bad checksum in PNG chunk IDAT"},
        {"PNG with a text-chunk length one too large", withByte(png, TextChunkAt + 3, '\x18'),
         "bad checksum in PNG chunk tEXt"},
        {"PNG with a text-chunk length far too large", withByte(png, TextChunkAt + 1, '\x40'),
         "PNG ends inside its tEXt chunk"},
        {"PNG with a chunk length beyond 2^31", withByte(png, TextChunkAt, '\x80'), "malformed PNG chunk"},
        {"PNG cut before IEND", png.substr(0, png.size() - 12), "PNG ends before its IEND chunk"},
        {"PNG cut inside a chunk", png.substr(0, png.size() - 20), "PNG ends inside its IDAT chunk"},
        {"PNG cut inside its header", png.substr(0, 20), "PNG ends inside its header"},
        {"PNG without image data",
         png.substr(0, 33) + pngChunk("IEND", ""), "PNG holds no image data"},
        {"JPEG claiming 65500 x 43715", jpegClaiming(65500, 43715, 3),
         "65500 x 43715 pixels, more than 8192 on a side"},
        {"JPEG claiming gigabytes within the side limit", jpegClaiming(8192, 8192, 4, true, 2),
         "8192 x 8192 pixels decode to 768 MB, more than 256 MB"},
        {"JPEG of zero height", jpegClaiming(16, 0, 3), "zero width or height (16 x 0)"},
        {"four-component (CMYK or YCCK) JPEG", jpegClaiming(16, 8, 4), "CMYK or YCCK JPEG, colours the game cannot show"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() - 3), "JPEG ends before its end-of-image marker"},
        {"JPEG cut inside a segment", jpeg.substr(0, 30), "JPEG ends before its end-of-image marker"},
        {"JPEG without a scan", jpeg.substr(0, jpeg.find("\xFF\xDA")) + "\xFF\xD9", "JPEG holds no image data"},
        {"JPEG with data where a marker belongs", jpeg.substr(0, 2) + "xyz" + jpeg.substr(2),
         "malformed JPEG (data where a marker belongs)"},
        {"JPEG with a scan before its frame", "\xFF\xD8" + jpeg.substr(jpeg.find("\xFF\xDA")),
         "malformed JPEG (a scan before the frame header)"},
        {"JPEG whose quantisation table overruns its segment",
         withByte(jpeg, jpeg.find("\xFF\xDB") + 4, '\x10'), "malformed JPEG quantisation tables"},
        {"JPEG whose Huffman table claims more symbols than it holds",
         withByte(jpeg, jpeg.find("\xFF\xC4") + 6, '\x02'), "malformed JPEG Huffman tables"},
        {"JPEG scan naming more components than its frame", withByte(jpeg, jpeg.find("\xFF\xDA") + 4, '\x04'),
         "malformed JPEG scan header"},
        {"JPEG frame with a sampling factor of 0", withByte(jpeg, jpeg.find("\xFF\xC0") + 11, '\x10'),
         "malformed JPEG frame header"},
        {"JPEG of five components", jpegClaiming(16, 16, 5), "malformed JPEG frame header"},
        {"progressive JPEG of 65 scans", jpegClaiming(16, 16, 1, true, 65), "JPEG of more than 64 scans"},
        {"text with an image's name", "not a picture at all\n", "not a PNG or JPEG image"},
        {"GIF", "GIF89a\x01\x00\x01\x00", "not a PNG or JPEG image"},
        {"empty file", "", "not a PNG or JPEG image"},
    };
    // Every case runs on its own. SCOPED_TRACE puts the case name on any failure, and EXPECT
    // rather than ASSERT lets the later cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck result = check(c.bytes);
        EXPECT_FALSE(result.accepted);
        // Only a substring must match, so the checker may add detail around the expected reason.
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

// These cases sit exactly on the limits the refusals cross. 8192 on a side passes where 8193 is
// refused, and 64 scans pass where 65 are refused. An 8-bit RGBA PNG of 8192 x 8192 decodes to
// 268,435,456 bytes, exactly 256 MB, and is accepted, so only sizes above 256 MB are refused.
TEST(ImageCheck, WellFormedImagesUpToTheLimitsPass)
{
    struct Case {
        const char* name;
        std::string bytes;
        ImageKind kind;
        int64_t width, height;
    };
    const std::vector<Case> cases = {
        {"small RGB PNG", solidPng(4, 3, 1, 2, 3), ImageKindPng, 4, 3},
        {"RGBA PNG at the side limit", pngClaiming(8192, 8192, 8, PngRgba), ImageKindPng, 8192, 8192},
        {"wide grey PNG", pngClaiming(8192, 1, 16, PngGrey), ImageKindPng, 8192, 1},
        {"small JPEG", jpegClaiming(16, 8, 3), ImageKindJpeg, 16, 8},
        {"three-component JPEG at the side limit", jpegClaiming(8192, 8192, 3), ImageKindJpeg, 8192, 8192},
        {"progressive grey JPEG at the side limit", jpegClaiming(8192, 8192, 1, true, 3), ImageKindJpeg, 8192, 8192},
        {"progressive JPEG of 64 scans", jpegClaiming(16, 16, 3, true, 64), ImageKindJpeg, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck result = check(c.bytes);
        EXPECT_TRUE(result.accepted) << result.reason;
        // An accepted image carries an empty reason, not a leftover message.
        EXPECT_EQ(result.reason, "");
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
    }
}

// Only files directly in the data folder with the exact lower-case extensions .png or .jpg are
// checked. The expected kind comes from the extension.
TEST(ImageCheck, EveryShippedImagePasses)
{
    int images = 0;
    for (const auto& entry : fs::directory_iterator(ShippedData)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".png" && extension != ".jpg")
            continue;
        SCOPED_TRACE(entry.path().string());
        const ImageCheck result = checkImageFile(entry.path().string());
        EXPECT_TRUE(result.accepted) << result.reason;
        EXPECT_EQ(result.kind, extension == ".png" ? ImageKindPng : ImageKindJpeg);
        ++images;
    }
    // Keeps the test from passing when the folder holds no images at all.
    EXPECT_GT(images, 0);
}

TEST(ImageCheck, AShippedImageCutAnywhereIsRefused)
{
    for (const char* name : {"test.png", "tower.jpg"}) {
        const std::string bytes = readBytes(ShippedData + name);
        ASSERT_FALSE(bytes.empty()) << name;
        // Every prefix from 0 bytes up to one short of the whole file must be refused with some
        // reason. ASSERT ends the test at the first prefix that is accepted.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const ImageCheck result = check(bytes.substr(0, length));
            ASSERT_FALSE(result.accepted) << name << " cut to " << length << " bytes";
            ASSERT_FALSE(result.reason.empty());
        }
    }
    // Pins one exact reason: a cut at 76 bytes of test.png falls inside its tEXt chunk.
    EXPECT_EQ(check(readBytes(ShippedData + "test.png").substr(0, 76)).reason, "PNG ends inside its tEXt chunk");
}

TEST(ImageCheck, AFileThatCannotBeOpenedIsRefused)
{
    const ImageCheck result = checkImageFile(ShippedData + "no such image.png");
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.kind, ImageKindNone);
    // The reason is compared whole and carries the system's error text in parentheses. The kind
    // stays ImageKindNone, because nothing was read.
    EXPECT_EQ(result.reason, "cannot open the file (No such file or directory)");
}

} // namespace
