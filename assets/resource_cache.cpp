#include "assets/resource_cache.h"

#include "assets/image_check.h"
#include "assets/regular_file.h"

#include "scene/gl.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdio>
#include <iostream>
#include <utility>

namespace {
// Looked for in this order; PNG wins when both exist.
const char* const TextureExtensions[] = {".png", ".jpg", ""};
constexpr int32_t TextureLoadFailed = -1;
constexpr int32_t NoErrorPosition = -1;
constexpr ILint RgbBytes = 3;
constexpr ILint RgbaBytes = 4;

// The image library decodes some images to layouts other than RGB or RGBA (grey, grey
// with alpha, a palette, BGR, 16-bit samples); those it turns into RGB or RGBA here, as
// it would when making the texture. Whatever is not then RGB or RGBA bytes of the size
// the file claims has colours the game cannot show; the reason, or "" when it can.
std::string decodedImageProblem(const ImageCheck& check)
{
    const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    const bool alpha = format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA;
    const bool convertible = alpha || format == IL_RGB || format == IL_BGR || format == IL_LUMINANCE ||
                             format == IL_COLOUR_INDEX;
    if (convertible && (format != (alpha ? IL_RGBA : IL_RGB) || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE))
        ilConvertImage(alpha ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE);
    const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    const ILint bytes = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    const ILint decoded = ilGetInteger(IL_IMAGE_FORMAT);
    const bool shown = (decoded == IL_RGB && bytes == RgbBytes) || (decoded == IL_RGBA && bytes == RgbaBytes);
    if (!shown || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE || ilGetInteger(IL_IMAGE_DEPTH) != 1 ||
        width != check.width || height != check.height ||
        static_cast<int64_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) != int64_t{width} * height * bytes) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "decodes to colours the game cannot show (layout 0x%X, %d bytes a pixel, %d x %d)",
                      static_cast<unsigned>(decoded), bytes, width, height);
        return text;
    }
    return "";
}
}

ProgramFile readProgramFile(const std::string& path)
{
    ProgramFile file;
    FileRead read = readRegularFile(path, MaxProgramFileBytes);
    file.read = read.read;
    if (read.read)
        file.text = std::move(read.contents);
    else if (read.missing())
        file.complaint = path + ": lighting program file is missing\n";
    else
        file.complaint = path + ": " + read.refusal("lighting program file") + "\n";
    return file;
}

ResourceCache::ResourceCache(std::string base) : basePath(std::move(base)) {}

int32_t ResourceCache::getTexture(const std::string& name)
{
    auto found = textures.find(name);
    if (found == textures.end()) {
        loadTexture(name);
        found = textures.find(name);
    }
    return found->second;
}

int32_t ResourceCache::getProgram(const std::string& name)
{
    auto found = programs.find(name);
    if (found == programs.end()) {
        loadProgram(name);
        found = programs.find(name);
    }
    return found->second;
}

bool ResourceCache::programUsable(const std::string& name)
{
    getProgram(name);
    return failedPrograms.count(name) == 0;
}

void ResourceCache::loadTexture(const std::string& name)
{
    int32_t result = TextureLoadFailed;
    for (const char* const* extension = TextureExtensions; **extension != '\0'; ++extension) {
        const std::string path = basePath + name + *extension;
        // A missing file stays as quiet as ever (the other extension may be there);
        // anything else that is there is read whole and checked before the image
        // library sees it, from memory, so it never opens the path itself.
        result = TextureLoadFailed;
        const FileRead read = readRegularFile(path, MaxImageFileBytes);
        if (!read.read) {
            if (!read.missing())
                std::cerr << path << ": image not used, " << read.refusal("image file") << "\n";
            continue;
        }
        TextStream file(read.contents);
        const ImageCheck check = checkImage(file);
        if (!check.accepted) {
            std::cerr << path << ": image not used, " << check.reason << "\n";
            continue;
        }
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Decoded as what the check found, whatever the extension says.
        if (ilLoadL(check.kind == ImageKindPng ? IL_PNG : IL_JPG, read.contents.data(),
                    static_cast<ILuint>(read.contents.size()))) {
            const std::string problem = decodedImageProblem(check);
            if (problem.empty())
                result = static_cast<int32_t>(ilutGLBindMipmaps());
            else
                std::cerr << path << ": image not used, " << problem << "\n";
        } else {
            std::cerr << path << ": image not used, the image library cannot decode it\n";
        }
        ilDeleteImages(1, &image);
        if (result > 0)
            break;
    }
    textures[name] = result;
}

void ResourceCache::loadProgram(const std::string& name)
{
    const ProgramFile file = readProgramFile(basePath + name + ".txt");
    if (!file.read) {
        // The empty text still goes to the driver, whose report follows.
        std::fputs(file.complaint.c_str(), stderr);
        failedPrograms.insert(name);
    }
    const std::string& text = file.text;

    GLuint id = 0;
    glGenProgramsARB(1, &id);
    // The name, not the text, says which kind of program it is.
    const GLenum target = name.compare(0, 3, "frg") == 0 ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
    glBindProgramARB(target, id);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());

    GLint position = NoErrorPosition;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != NoErrorPosition) {
        const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        std::printf("Error in shader %s, line %d\n\n%s\n", name.c_str(), position,
                    message ? reinterpret_cast<const char*>(message) : "");
        std::fflush(stdout);
        failedPrograms.insert(name);
        // The rejected text also raised a GL error; it has been reported here, so it is
        // not left for whatever OpenGL call happens to look next.
        glGetError();
    }
    programs[name] = static_cast<int32_t>(id);
}
