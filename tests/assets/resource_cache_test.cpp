/*
 * Tests ResourceCache against real files and a live GL context: textures are looked up by name
 * under the cache's base folder, trying .png before .jpg, and programs are read from .txt files
 * and compiled as ARB programs. Each test writes its inputs into a fresh temporary data folder,
 * asks the cache, then reads the answer back from the driver, through the texture's first texel or
 * the current program binding. Refused images are checked on captured standard error and program
 * compile errors on captured standard output. Both kinds of load are remembered per name,
 * successes and failures alike, so many tests delete or add a file after the first request to show
 * it is not read again.
 */
#include "assets/resource_cache.h"

#include "scene/gl.h"
#include "support/crafted_images.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "support/temp_data.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The id getTexture answers with when no image could be loaded for a name.
constexpr int32_t Missing = -1;
constexpr int JpegTolerance = 40; // JPEG is lossy, even for one flat colour

// A valid fragment program; compiled as a vertex program it is rejected, which is how the tests
// tell which target a name was compiled for.
const char* const FragmentOnly = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
const char* const GoodVertex = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
// Reads a vertex attribute that does not exist, so the driver rejects it with an error position
// and message.
const char* const BrokenVertex = "!!ARBvp1.0\nMOV result.position, vertex.nowhere;\nEND\n";

struct Rgb {
    int r, g, b;
};

// Writes an 8 x 8 picture of one colour; the image library picks the file format from the
// extension of path.
void writeSolidJpg(const std::string& path, unsigned char r, unsigned char g, unsigned char b)
{
    constexpr int Side = 8;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < Side * Side; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(Side, Side, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data());
    // Without overwrite enabled the image library refuses to save over an existing file.
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSaveImage(path.c_str())) << path;
    ilDeleteImages(1, &image);
}

// The first texel of a texture's full-size level.
Rgb texelOf(int32_t texture)
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // A texture name that holds no image reports zero size; the impossible colour -1 then fails
    // any near() check instead of reading an empty buffer.
    if (width <= 0 || height <= 0)
        return Rgb{-1, -1, -1};
    // Sized for the whole level, because glGetTexImage writes every texel, not only the first.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // Rows are packed tight: with the default alignment of 4, a 5-wide RGB row of 15 bytes would
    // be padded to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return Rgb{rgb[0], rgb[1], rgb[2]};
}

// Compares channel by channel; a tolerance of 0 demands the exact colour.
bool near(const Rgb& got, const Rgb& want, int tolerance)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

// Tests use this to see which target getProgram left the id bound to.
GLint boundProgram(GLenum target)
{
    GLint id = 0;
    glGetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &id);
    return id;
}

// The driver's message for the last program text it was given; empty when it returns none.
std::string driverMessage()
{
    const GLubyte* text = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The ARB program extensions report -1 here when the last program text loaded without error.
GLint driverPosition()
{
    GLint position = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    return position;
}

class Resources : public ::testing::Test {
protected:
    // Every test makes GL calls, so a context must exist before the first one.
    void SetUp() override { ensureGlWindow(); }
    // Any GL error left behind by the cache or the test fails the test.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    std::string file(const std::string& relative) const { return dir.path() + "/" + relative; }

    // Declared before cache, so the temporary folder is made before the cache and removed after
    // it.
    TempDataDir dir;
    ResourceCache cache{"data/"};
};

class Programs : public Resources {
protected:
    void SetUp() override
    {
        Resources::SetUp();
        ASSERT_TRUE(GLEW_ARB_vertex_program && GLEW_ARB_fragment_program) << "the driver offers ARB programs";
    }
    void TearDown() override
    {
        // A rejected program text leaves GL_INVALID_OPERATION behind; that is the driver's answer.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Requests a program with standard output captured.
    int32_t request(const std::string& name, std::string& printed)
    {
        // getProgram reports compile errors on standard output, so it is captured around the
        // single call.
        testing::internal::CaptureStdout();
        const int32_t id = cache.getProgram(name);
        printed = testing::internal::GetCapturedStdout();
        return id;
    }
};

} // namespace

TEST_F(Resources, PngWinsOverJpgOfTheSameName)
{
    // Red PNG and blue JPG under one name, so the texel shows which file was read; PNG is
    // lossless, so tolerance 0.
    writeSolidPng(file("data/wood.png"), 255, 0, 0);
    writeSolidJpg(file("data/wood.jpg"), 0, 0, 255);
    const int32_t texture = cache.getTexture("wood");
    ASSERT_GT(texture, 0);
    EXPECT_TRUE(near(texelOf(texture), {255, 0, 0}, 0));
}

TEST_F(Resources, JpgIsUsedWhenThereIsNoPng)
{
    writeSolidJpg(file("data/stone.jpg"), 0, 0, 255);
    const int32_t texture = cache.getTexture("stone");
    ASSERT_GT(texture, 0);
    const Rgb texel = texelOf(texture);
    EXPECT_TRUE(near(texel, {0, 0, 255}, JpegTolerance)) << texel.r << "," << texel.g << "," << texel.b;
}

TEST_F(Resources, TextureFileIsReadOnceAndItsTextureKept)
{
    writeSolidPng(file("data/grass.png"), 0, 255, 0);
    const int32_t first = cache.getTexture("grass");
    ASSERT_GT(first, 0);
    // Once the file is gone, only a kept texture can answer the second request with the same id
    // and the same green.
    ASSERT_EQ(std::remove(file("data/grass.png").c_str()), 0);
    EXPECT_EQ(cache.getTexture("grass"), first);
    EXPECT_TRUE(near(texelOf(first), {0, 255, 0}, 0));
}

TEST_F(Resources, MissingTextureIsRememberedAsAFailure)
{
    EXPECT_EQ(cache.getTexture("late"), Missing);
    // The file appears only after the first request has failed.
    writeSolidPng(file("data/late.png"), 255, 255, 0);
    EXPECT_EQ(cache.getTexture("late"), Missing) << "no second look at the disk";
}

TEST_F(Resources, TextureNamesAreCaseSensitive)
{
    writeSolidPng(file("data/Test.png"), 255, 0, 0);
    // Two names differing in case only, each with its own colour, so a mix-up shows in the texels.
    writeSolidPng(file("data/test.png"), 0, 0, 255);
    const int32_t upper = cache.getTexture("Test");
    const int32_t lower = cache.getTexture("test");
    ASSERT_GT(upper, 0);
    ASSERT_GT(lower, 0);
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(near(texelOf(upper), {255, 0, 0}, 0));
    EXPECT_TRUE(near(texelOf(lower), {0, 0, 255}, 0));
}

TEST_F(Resources, TexturesAreLookedUpUnderTheBaseFolderAsGiven)
{
    dir.write("data/skins/readme.txt", "");
    writeSolidPng(file("data/skins/metal.png"), 10, 20, 30);
    ResourceCache skins("data/skins/");
    EXPECT_GT(skins.getTexture("metal"), 0);
    // The cache rooted at data/ does not search its subfolders.
    EXPECT_EQ(cache.getTexture("metal"), Missing);
}

// Images that crash, hang or starve the image library, each refused before it gets there.
struct BadImage {
    const char* name;
    std::string bytes;
    // Text expected somewhere in the single line written to standard error.
    const char* reason;
};

std::vector<BadImage> badImages(const std::string& goodJpeg)
{
    const std::string png = solidPng(8, 8, 10, 200, 30);
    // Skips the 8-byte PNG signature and the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum); the chunk length is big-endian, so its low byte is the fourth.
    const size_t textLength = 8 + 25 + 3; // low byte of the tEXt chunk's length
    std::string badTextLength = png;
    badTextLength[textLength] = static_cast<char>(badTextLength[textLength] + 1);
    std::string badChecksum = png;
    // The last 12 bytes are the empty IEND chunk and the 4 before them a checksum, so a byte 20
    // from the end sits in the data of the chunk before, whose stored checksum then no longer
    // matches.
    badChecksum[badChecksum.size() - 20] ^= 0x55;
    // A real file from the source tree, so the cut lands inside the chunk named by its reason.
    const std::string shippedTest = readBytes(std::string(VERTIGON_SOURCE_DIR) + "/data/test.png");
    // Worked size for deep: 8192 x 8192 pixels x 4 channels x 2 bytes each is 512 MiB, past the
    // 256 MB limit though each side is within 8192.
    return {
        {"huge", pngClaiming(65536, 65537, 8, PngRgba), "65536 x 65537 pixels, more than 8192 on a side"},
        {"wide", jpegClaiming(65500, 43715, 3), "65500 x 43715 pixels, more than 8192 on a side"},
        {"grey", pngClaiming(16384, 16384, 8, PngGrey), "16384 x 16384 pixels, more than 8192 on a side"},
        {"greedy", jpegClaiming(8192, 8192, 4, true, 2), "decode to 768 MB, more than 256 MB"},
        {"deep", pngClaiming(8192, 8192, 16, PngRgba), "decode to 512 MB, more than 256 MB"},
        {"textlength", badTextLength, "bad checksum in PNG chunk tEXt"},
        {"checksum", badChecksum, "bad checksum in PNG chunk IDAT"},
        {"cutpng", shippedTest.substr(0, 76), "PNG ends inside its tEXt chunk"},
        {"cutjpg", goodJpeg.substr(0, goodJpeg.size() / 2), "JPEG ends before its end-of-image marker"},
        {"note", "just some text\n", "not a PNG or JPEG image"},
    };
}

// Each bad PNG is paired with a good JPG of the same name, so a refusal must be reported and then
// fall through to the JPG.
TEST_F(Resources, RefusedImageIsReportedAndTheNextExtensionTried)
{
    writeSolidJpg(file("data/blue.jpg"), 0, 0, 255);
    const std::string goodJpeg = readBytes(file("data/blue.jpg"));
    for (const BadImage& bad : badImages(goodJpeg)) {
        SCOPED_TRACE(bad.name);
        const std::string name = bad.name;
        writeBytes(file("data/" + name + ".png"), bad.bytes);
        writeBytes(file("data/" + name + ".jpg"), goodJpeg);
        testing::internal::CaptureStderr();
        const int32_t texture = cache.getTexture(name);
        const std::string errors = testing::internal::GetCapturedStderr();
        // rfind at position 0 returning 0 means the message starts with the file path and the
        // refusal text.
        EXPECT_EQ(errors.rfind("data/" + name + ".png: image not used, ", 0), 0u) << errors;
        EXPECT_NE(errors.find(bad.reason), std::string::npos) << errors;
        // Exactly one newline: one report per refused file, and nothing from the image library.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        ASSERT_GT(texture, 0);
        const Rgb texel = texelOf(texture);
        EXPECT_TRUE(near(texel, {0, 0, 255}, JpegTolerance)) << texel.r << "," << texel.g << "," << texel.b;
    }
}

TEST_F(Resources, RefusedLastImageLeavesTheTextureMissing)
{
    writeSolidJpg(file("data/blue.jpg"), 0, 0, 255);
    const std::string goodJpeg = readBytes(file("data/blue.jpg"));
    for (const BadImage& bad : badImages(goodJpeg)) {
        SCOPED_TRACE(bad.name);
        const std::string name = bad.name;
        // The bad image is the only candidate under its name, so nothing can be fallen back to.
        writeBytes(file("data/" + name + ".jpg"), bad.bytes);
        testing::internal::CaptureStderr();
        const int32_t texture = cache.getTexture(name);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.rfind("data/" + name + ".jpg: image not used, ", 0), 0u) << errors;
        EXPECT_NE(errors.find(bad.reason), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(texture, Missing);
        // A second request must neither load anything nor print the report again.
        EXPECT_EQ(cache.getTexture(name), Missing) << "remembered like any failed load";
    }
}

// A CMYK JPEG decodes to four channels that would be drawn as red, green, blue and alpha:
// the picture would come out in the wrong colours, so it is refused like a bad image, and
// the same picture saved as RGB is used.
TEST_F(Resources, CmykJpegIsRefusedAndItsRgbTwinUsed)
{
    const std::string colour = "xc:rgb(200,100,50)";
    // convertImage passes these arguments on; xc: is a canvas of one colour, here written out in
    // CMYK.
    ASSERT_TRUE(convertImage({"-size", "8x8", colour, "-colorspace", "CMYK", file("data/ink.jpg")}));
    // Quality 100 keeps the lossy JPEG close to the exact colour.
    ASSERT_TRUE(convertImage({"-size", "8x8", colour, "-quality", "100", file("data/twin.jpg")}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.getTexture("ink"), Missing);
    const int32_t twin = cache.getTexture("twin");
    const std::string errors = testing::internal::GetCapturedStderr();
    // The whole of standard error: the ink refusal and nothing at all for the twin.
    EXPECT_EQ(errors, "data/ink.jpg: image not used, CMYK or YCCK JPEG, colours the game cannot show (save it as "
                      "RGB)\n");
    ASSERT_GT(twin, 0);
    const Rgb texel = texelOf(twin);
    EXPECT_TRUE(near(texel, {200, 100, 50}, JpegTolerance)) << texel.r << "," << texel.g << "," << texel.b;
}

// Grey, palette and 16-bit images decode to other layouts than RGB; they are turned into
// RGB before they become textures, and keep their colours.
TEST_F(Resources, GreyPaletteAndDeepImagesKeepTheirColours)
{
    struct Case {
        const char* name;
        std::vector<std::string> format; // convert's arguments before the output file
        Rgb expected;
    };
    const std::vector<Case> cases = {
        {"grey", {"-size", "4x4", "xc:rgb(90,90,90)", "-type", "Grayscale"}, {90, 90, 90}},
        {"palette", {"-size", "4x4", "xc:rgb(10,200,30)", "-type", "Palette"}, {10, 200, 30}},
        {"deep", {"-size", "4x4", "xc:rgb(40,80,160)", "-depth", "16"}, {40, 80, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.format;
        // The PNG: prefix makes the converter write PNG whatever the file name says.
        arguments.push_back("PNG:" + file(std::string("data/") + c.name + ".png"));
        ASSERT_TRUE(convertImage(arguments));
        testing::internal::CaptureStderr();
        const int32_t texture = cache.getTexture(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_GT(texture, 0);
        const Rgb texel = texelOf(texture);
        // Tolerance 1 allows one step of rounding when grey, palette and 16-bit layouts become
        // 8-bit RGB.
        EXPECT_TRUE(near(texel, c.expected, 1)) << texel.r << "," << texel.g << "," << texel.b;
    }
}

TEST_F(Resources, ImagesAreDecodedAsWhatTheyHoldWhateverTheirName)
{
    // A crafted PNG, made without the image library, loads to the same colour.
    writeBytes(file("data/made.png"), solidPng(8, 8, 10, 200, 30));
    // A PNG named .jpg and a JPEG named .png both load.
    writeBytes(file("data/swapped.jpg"), solidPng(4, 4, 255, 255, 0));
    writeSolidJpg(file("data/real.jpg"), 0, 0, 255);
    // The JPEG bytes are copied under a .png name.
    writeBytes(file("data/other.png"), readBytes(file("data/real.jpg")));
    testing::internal::CaptureStderr();
    const int32_t made = cache.getTexture("made");
    const int32_t swapped = cache.getTexture("swapped");
    const int32_t other = cache.getTexture("other");
    // No refusal is expected for any of the three, whatever their extensions.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GT(made, 0);
    ASSERT_GT(swapped, 0);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(near(texelOf(made), {10, 200, 30}, 0));
    EXPECT_TRUE(near(texelOf(swapped), {255, 255, 0}, 0));
    EXPECT_TRUE(near(texelOf(other), {0, 0, 255}, JpegTolerance));
}

TEST_F(Programs, NameStartingWithFrgIsCompiledAsAFragmentProgram)
{
    dir.write("data/frgLight.txt", FragmentOnly);
    std::string printed;
    const int32_t id = request("frgLight", printed);
    EXPECT_EQ(printed, "");
    EXPECT_GT(id, 0);
    // The id must end up bound to the fragment target, not the vertex one.
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), id);
}

TEST_F(Programs, ShortOrOtherNamesAreCompiledAsVertexPrograms)
{
    dir.write("data/fr.txt", FragmentOnly);
    std::string printed;
    // Two letters are too short to carry the frg prefix, so this falls to the vertex case.
    const int32_t id = request("fr", printed);
    EXPECT_EQ(printed.rfind("Error in shader fr, line ", 0), 0u) << "a fragment text fails as a vertex program";
    // Even a text that failed to compile is bound as a vertex program under its id.
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), id);

    dir.write("data/vtxLight.txt", GoodVertex);
    const int32_t vertex = request("vtxLight", printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), vertex);
}

TEST_F(Programs, SyntaxErrorIsReportedOnceInThreeLines)
{
    dir.write("data/vtxBroken.txt", BrokenVertex);
    std::string printed;
    const int32_t id = request("vtxBroken", printed);
    // Read right after the request, before any other program text replaces the driver's last
    // error.
    const GLint position = driverPosition();
    ASSERT_NE(position, -1);
    // Three lines: a header with the driver's error position, an empty line, then the driver's
    // message.
    EXPECT_EQ(printed, "Error in shader vtxBroken, line " + std::to_string(position) + "\n\n" + driverMessage() + "\n");
    EXPECT_GT(id, 0) << "the program name is kept even though it did not compile";

    // Same id again and nothing printed: a failed compile is reported once and its name kept.
    EXPECT_EQ(request("vtxBroken", printed), id);
    EXPECT_EQ(printed, "") << "later requests are silent";
}

TEST_F(Programs, ProgramFileIsReadOnce)
{
    dir.write("data/vtxOnce.txt", GoodVertex);
    std::string printed;
    const int32_t id = request("vtxOnce", printed);
    // With the file gone, only the remembered program can answer the second request.
    ASSERT_EQ(std::remove(file("data/vtxOnce.txt").c_str()), 0);
    EXPECT_EQ(request("vtxOnce", printed), id);
    EXPECT_EQ(printed, "");
}

TEST_F(Programs, MissingProgramFileIsReportedAndItsNameStillKept)
{
    std::string printed;
    const int32_t id = request("vtxAbsent", printed);
    EXPECT_EQ(printed.rfind("Error in shader vtxAbsent, line ", 0), 0u) << printed;
    EXPECT_GT(id, 0);
    // The file now exists, but the name was already settled by the failed first request.
    dir.write("data/vtxAbsent.txt", GoodVertex);
    EXPECT_EQ(request("vtxAbsent", printed), id);
    EXPECT_EQ(printed, "");
}

TEST_F(Programs, OnlyAProgramWhoseFileIsThereAndCompilesIsUsable)
{
    dir.write("data/vtxGood.txt", GoodVertex);
    dir.write("data/vtxBroken.txt", BrokenVertex);
    struct Case {
        const char* name;
        bool usable;
        const char* complaint; // on standard error, besides the driver's report
    };
    const Case cases[] = {
        {"vtxGood", true, ""},
        {"vtxBroken", false, ""},
        {"vtxAbsent", false, "data/vtxAbsent.txt: lighting program file is missing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(cache.programUsable(c.name), c.usable);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.complaint);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Standard output is silent exactly when the program is usable.
        EXPECT_EQ(printed.empty(), c.usable) << printed;
        // The rejected text's GL error went with its report.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::string again;
        // programUsable already made the request, so asking again returns the same id without a
        // second report.
        EXPECT_EQ(request(c.name, again), cache.getProgram(c.name));
        EXPECT_EQ(again, "") << "asked once, reported once";
        EXPECT_EQ(cache.programUsable(c.name), c.usable);
    }
}
