#include "assets/mesh.h"

#include "assets/regular_file.h"
#include "assets/texture_lookup.h"
#include "scene/drawing.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {
// Every number in a mesh file takes at least one character and one separator.
constexpr std::streamoff MinCharsPerNumber = 2;

// The number of characters left in the stream after its read position; 0 when the
// stream cannot tell (it is then read without room set aside).
std::streamoff remainingChars(std::istream& file)
{
    const std::streamoff here = file.tellg();
    if (here < 0)
        return 0;
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(here);
    return end > here ? end - here : 0;
}

// Reads up to `wanted` numbers onto the end of `values`, stopping at the end of the file
// or at the first token that is not a number in float range (which is not kept: the
// stream would leave the largest float in its place).
void readNumbers(std::istream& file, size_t wanted, std::vector<float>& values)
{
    // Room for what the file can hold at most, not for what its count claims.
    const std::streamoff fits = (remainingChars(file) + 1) / MinCharsPerNumber;
    values.reserve(std::min(wanted, static_cast<size_t>(std::max<std::streamoff>(fits, 0))));
    float value = 0.0f;
    while (values.size() < wanted && file >> value)
        values.push_back(value);
}

// The box around every vertex position drawn. A position that is not a finite number
// cannot be bounded, and such a mesh is then never taken to be out of view.
Box positionBounds(const std::vector<float>& vertices)
{
    constexpr size_t PositionOffset = 5; // x, y, z follow s, t, nx, ny, nz
    Box box;
    for (size_t v = 0; v + Mesh::FloatsPerVertex <= vertices.size(); v += Mesh::FloatsPerVertex) {
        const Vector3 p{vertices[v + PositionOffset], vertices[v + PositionOffset + 1], vertices[v + PositionOffset + 2]};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return EverywhereBox;
        include(box, p);
    }
    return box;
}
}

Mesh::Mesh(const std::string& fileName, TextureLookup* textures)
{
    // No file at all: a body that is moved but never drawn, such as the tower check's.
    if (fileName.empty())
        return;
    const FileRead meshFile = readRegularFile(fileName, MaxMeshFileBytes);
    if (meshFile.read) {
        TextStream file(meshFile.contents);
        int32_t count = 0;
        if (!(file >> count)) {
            std::cerr << fileName << ": no triangle count at the start of the mesh file\n";
        } else if (count < 0) {
            std::cerr << fileName << ": triangle count " << count << " is negative; mesh left empty\n";
        } else {
            const size_t wanted = static_cast<size_t>(count) * FloatsPerTriangle;
            readNumbers(file, wanted, vertices);
            if (vertices.size() < wanted) {
                // Whatever the count says, the mesh holds the triangles the file holds; a
                // triangle cut short keeps the numbers it has and the rest read as 0.
                const bool ended = file.eof();
                const size_t read = vertices.size();
                const size_t kept = (read + FloatsPerTriangle - 1) / FloatsPerTriangle;
                vertices.resize(kept * FloatsPerTriangle, 0.0f);
                std::cerr << fileName << ": triangle count " << count << ", but "
                          << (ended ? "the file ends" : "a token that is not a number in float range stops it")
                          << " after " << read << " of " << wanted << " numbers; the mesh keeps " << kept
                          << " triangles" << (vertices.size() > read ? ", the rest of the last read as 0" : "")
                          << "\n";
            }
            triangleCount = static_cast<int32_t>(vertices.size() / FloatsPerTriangle);
            bounds = positionBounds(vertices);
        }
        loadAttributes(fileName + "attr");
    } else {
        std::cerr << fileName << ": " << meshFile.refusal("mesh file") << "; mesh left empty\n";
    }

    const auto textureName = attributes.find("texture");
    if (textureName != attributes.end() && textures != nullptr)
        texture = textures->getTexture(textureName->second);
}

void Mesh::shareShape(std::shared_ptr<const Mesh> from)
{
    // A mesh that shares its shape has no triangles of its own to keep.
    triangleCount = 0;
    vertices = std::vector<float>();
    texture = from->texture;
    bounds = from->bounds;
    attributes = from->attributes;
    sharedShape = std::move(from);
}

Mesh::~Mesh()
{
    vertices.clear();
    triangleCount = 0;
}

void Mesh::loadAttributes(const std::string& attributeFileName)
{
    const FileRead read = readRegularFile(attributeFileName, MaxAttributeFileBytes);
    if (!read.read) {
        // A mesh without an attribute file simply has no texture; one that is there but
        // cannot be read is a mistake worth a line.
        if (!read.missing())
            std::cerr << attributeFileName << ": " << read.refusal("mesh attribute file") << "; no texture\n";
        return;
    }
    TextStream file(read.contents);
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
    if (Drawing* drawing = installedDrawing())
        drawing->drawMesh(*this, ctx);
}
