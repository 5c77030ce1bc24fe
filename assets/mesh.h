#pragma once

#include "scene/box.h"
#include "scene/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextureLookup;

// The longest mesh file read: some hundreds of thousands of triangles, more than a frame
// can draw.
constexpr int64_t MaxMeshFileBytes = int64_t{64} * 1024 * 1024;
// An attribute file holds a few words; anything longer is not one.
constexpr int64_t MaxAttributeFileBytes = 64 * 1024;

// A textured triangle list read from a ".msh" file, drawn with one array call.
// Its texture is named by the attribute file beside it (mesh path + "attr").
class Mesh : public Object {
public:
    // Floats per vertex: s, t, nx, ny, nz, x, y, z (GL_T2F_N3F_V3F).
    static constexpr int FloatsPerVertex = 8;
    static constexpr int FloatsPerTriangle = 3 * FloatsPerVertex;

    // An empty file name gives an empty mesh without a word. The texture the attributes
    // name comes from textures; without one the mesh has texture 0.
    explicit Mesh(const std::string& fileName, TextureLookup* textures = nullptr);
    ~Mesh() override;

    // Reads the key and value pairs; a missing file leaves the attributes as they are.
    void loadAttributes(const std::string& attributeFileName);
    // Through the installed drawing; without one nothing is drawn.
    void render(RenderContext* ctx) override;
    // The triangles with their texture, then the children (OpenGL: the game's library).
    void draw(RenderContext* ctx);
    // Draws the triangles of a mesh read before, which it shares and never copies (every
    // enemy draws the one enemy mesh), with that mesh's texture, bounds and attributes.
    void shareShape(std::shared_ptr<const Mesh> from);
    // The mesh whose triangles this one draws: the one it shares, or itself.
    const Mesh& shape() const { return sharedShape ? *sharedShape : *this; }

    int32_t triangleCount = 0;
    std::vector<float> vertices; // FloatsPerTriangle * triangleCount values; none when the shape is shared
    int32_t texture = 0;         // texture 0 when the attributes name none
    Box bounds;                  // of the vertex positions, in the mesh's own space; empty without triangles

private:
    std::shared_ptr<const Mesh> sharedShape; // null: the mesh draws its own triangles
};
