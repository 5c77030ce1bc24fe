// Triangle meshes for the game's ".msh" format (GL_T2F_N3F_V3F triangles,
// counter-clockwise seen from outside, unit outward normals).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace content {

struct Vec2 {
    float s = 0.0f;
    float t = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 a);
Vec3 normalized(Vec3 a);

struct Vertex {
    Vec2 uv;
    Vec3 normal;
    Vec3 position;
};

// A rigid placement (rotation then translation) used to put parts together.
class Placement {
public:
    static Placement identity();
    static Placement translation(Vec3 offset);
    static Placement rotationX(float radians);
    static Placement rotationY(float radians);
    static Placement rotationZ(float radians);

    // (this * other) applies other first, then this.
    Placement operator*(const Placement& other) const;
    Vec3 applyToPoint(Vec3 p) const;
    Vec3 applyToDirection(Vec3 d) const;

private:
    float rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 offset;
};

// Maps a point on a surface (parameters u around, v along) to texture space.
using UvMapping = std::function<Vec2(float u, float v)>;

// Constant texture coordinate: the whole part takes one colour swatch.
UvMapping swatch(Vec2 uv);
// u, v stretched over a rectangle of the texture.
UvMapping uvRect(float s0, float t0, float s1, float t1);

class MeshBuilder {
public:
    // Flat triangle, corners counter-clockwise seen from outside.
    void addFlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC);
    // Flat quad a-b-c-d, counter-clockwise seen from outside.
    void addFlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC, Vec2 uvD);
    // Flat triangle or quad (corners in order around it) that turns its front
    // toward the outward side whichever way the corners run.
    void addFacingTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC, Vec3 outward);
    void addFacingQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC, Vec2 uvD,
                       Vec3 outward);
    // Triangle with its own vertex normals; the winding is chosen to agree
    // with the normals.
    void addSmoothTriangle(const Vertex& a, const Vertex& b, const Vertex& c);

    void append(const MeshBuilder& part, const Placement& placement = Placement::identity());

    int triangleCount() const { return static_cast<int>(vertices.size() / 3); }
    const std::vector<Vertex>& allVertices() const { return vertices; }

    // Volume enclosed by the triangles, positive when they wind outward.
    double signedVolume() const;
    // Number of directed edges without a partner running the other way
    // (zero for a closed, consistently wound surface).
    int unmatchedEdgeCount() const;
    // Largest deviation of a normal's length from one.
    float worstNormalError() const;
    // Number of triangles whose winding disagrees with their vertex normals.
    int flippedTriangleCount() const;

    std::string toText() const;

private:
    std::vector<Vertex> vertices;
};

// Closed primitives in local coordinates.

// Axis-aligned box; each face gets the given texture mapping over (u, v).
MeshBuilder makeBox(Vec3 minCorner, Vec3 maxCorner, const UvMapping& mapping);

// Closed frustum around the y axis from y0 to y1 (radius1 may be zero for a
// cone). Smooth sides when smoothSides is set, otherwise faceted.
MeshBuilder makeFrustum(float radius0, float radius1, float y0, float y1, int segments,
                        const UvMapping& sideMapping, const UvMapping& capMapping,
                        bool smoothSides);

// Closed surface from a map of (u around in [0,1), v from bottom pole 0 to top
// pole 1) to positions; normals follow the surface and point away from centre.
MeshBuilder makeLatLongSurface(const std::function<Vec3(float u, float v)>& surface,
                               Vec3 centre, int slices, int stacks, const UvMapping& mapping);

// Ellipsoid with the given radii.
MeshBuilder makeEllipsoid(Vec3 centre, Vec3 radii, int slices, int stacks,
                          const UvMapping& mapping);

// Direction around the y axis used by the lat-long surfaces: u = 0 faces +z,
// 0.25 faces +x, 0.5 faces -z (the front of the characters), 0.75 faces -x.
Vec3 aroundDirection(float u);

struct MeshCheckLimits {
    int maxTriangles = 0;
    bool closed = true;
};

// Aborts with a message when the mesh breaks a rule (budget, winding,
// normals, closedness, volume).
void checkMesh(const std::string& name, const MeshBuilder& mesh, const MeshCheckLimits& limits);

// Writes NAME.msh and NAME.mshattr into the folder.
void writeMesh(const std::string& folder, const std::string& name, const MeshBuilder& mesh,
               const std::string& textureName);

}  // namespace content
