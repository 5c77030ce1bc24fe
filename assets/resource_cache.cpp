#include "assets/resource_cache.h"

#include "assets/image_check.h"

#include "scene/gl.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

namespace {
// Looked for in this order; PNG wins when both exist.
const char* const TextureExtensions[] = {".png", ".jpg", ""};
constexpr int32_t TextureLoadFailed = -1;
constexpr int32_t NoErrorPosition = -1;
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
        // A missing file stays as quiet as ever; anything else that is there is checked
        // before the image library sees it.
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            result = TextureLoadFailed;
            continue;
        }
        const ImageCheck check = checkImage(file);
        file.close();
        if (!check.accepted) {
            std::cerr << path << ": image not used, " << check.reason << "\n";
            result = TextureLoadFailed;
            continue;
        }
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Decoded as what the check found, whatever the extension says.
        if (ilLoad(check.kind == ImageKindPng ? IL_PNG : IL_JPG, path.c_str())) {
            result = static_cast<int32_t>(ilutGLBindMipmaps());
            ilDeleteImages(1, &image);
            if (result > 0)
                break;
        } else {
            ilDeleteImages(1, &image);
            result = TextureLoadFailed;
        }
    }
    textures[name] = result;
}

void ResourceCache::loadProgram(const std::string& name)
{
    const std::string path = basePath + name + ".txt";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The empty text still goes to the driver, whose report follows.
        std::fprintf(stderr, "%s: lighting program file is missing\n", path.c_str());
        failedPrograms.insert(name);
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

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
