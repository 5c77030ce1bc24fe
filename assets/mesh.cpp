#include "assets/mesh.h"

#include "app/game.h"
#include "assets/resource_cache.h"
#include "scene/gl.h"

#include <fstream>
#include <iostream>

namespace {
// Every number in a mesh file takes at least one character and one separator.
constexpr std::streamoff MinCharsPerNumber = 2;

// The number of characters left in the stream after its read position.
std::streamoff remainingChars(std::ifstream& file)
{
    const std::streamoff here = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(here);
    return end - here;
}
}

Mesh::Mesh(const std::string& fileName)
{
    std::ifstream file(fileName);
    if (file) {
        int32_t count = 0;
        if (!(file >> count)) {
            std::cerr << fileName << ": no triangle count at the start of the mesh file\n";
        } else if (count < 0 ||
                   static_cast<std::streamoff>(count) * FloatsPerTriangle >
                       (remainingChars(file) + 1) / MinCharsPerNumber) {
            // A count the file cannot hold would only ask for a huge, useless allocation.
            std::cerr << fileName << ": triangle count " << count << " does not fit the file; mesh left empty\n";
        } else {
            triangleCount = count;
            vertices.assign(static_cast<size_t>(count) * FloatsPerTriangle, 0.0f);
            size_t read = 0;
            while (read < vertices.size() && file >> vertices[read])
                ++read;
            if (read < vertices.size())
                std::cerr << fileName << ": mesh data ends after " << read << " of " << vertices.size()
                          << " numbers; the rest read as 0\n";
        }
        file.close();
        loadAttributes(fileName + "attr");
    } else {
        std::cerr << fileName << ": cannot open mesh file\n";
    }

    const auto textureName = attributes.find("texture");
    if (textureName != attributes.end() && theGame != nullptr && theGame->resources)
        texture = theGame->resources->getTexture(textureName->second);
}

Mesh::~Mesh()
{
    vertices.clear();
    triangleCount = 0;
}

void Mesh::loadAttributes(const std::string& attributeFileName)
{
    std::ifstream file(attributeFileName);
    if (!file)
        return;
    // Key and value words in pairs; a last key without a value maps to "".
    std::string key;
    while (file >> key) {
        std::string value;
        file >> value;
        attributes[key] = value;
    }
}

void Mesh::render(RenderContext* ctx)
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * triangleCount);
    renderChildren(ctx);
}
