/*
 * Builds triangle lists with texture coordinates, normals and positions for the .msh format,
 * checks them, and writes them out. Every triangle is stored as three consecutive Vertex entries
 * in one vector. The adders, the primitive makers and append all push onto that vector. The makers
 * (box, frustum, lat-long surface, ellipsoid) go through addSmoothTriangle, so each triangle's
 * winding follows its vertex normals. Placement composes rotations and offsets so parts can be
 * merged with append. checkMesh then tests the finished list and aborts on the first broken rule,
 * and writeMesh serializes it with toText.
 */
#include "meshbuilder.h"

#include "textfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace content {

namespace {

// A full turn in radians; aroundDirection multiplies u by it, so u in [0,1) covers one turn.
constexpr float twoPi = 6.28318530717958647692f;
// Positions closer than this are the same corner when checking closedness.
constexpr float weldGrid = 0.01f;
// checkMesh fails a mesh when any normal's length differs from one by more than this.
constexpr float normalTolerance = 1e-3f;
// Step used to differentiate surfaces numerically.
constexpr float surfaceStep = 1e-3f;

// Prints the mesh name and the problem to stderr, then aborts the process, so no caller continues
// after a failed rule.
[[noreturn]] void fail(const std::string& name, const std::string& what) {
    std::fprintf(stderr, "vertigon-content: mesh %s: %s\n", name.c_str(), what.c_str());
    std::abort();
}

// Avoids "-0" in the written files.
float tidy(float value) {
    // -0.0f compares equal to 0.0f, so a negative zero is replaced by a positive zero; every other
    // value passes through unchanged.
    return value == 0.0f ? 0.0f : value;
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalized(Vec3 a) {
    const float len = length(a);
    // A zero vector comes back as zero instead of being divided by zero; worstNormalError then
    // reports it with an error of one.
    return len > 0.0f ? a * (1.0f / len) : a;
}

Vec3 aroundDirection(float u) {
    const float angle = twoPi * u;
    // The y component is always zero, so the result is a horizontal unit vector; for example, u =
    // 0.25 gives an angle of pi/2 and the direction (1, 0, 0).
    return {std::sin(angle), 0.0f, std::cos(angle)};
}

Placement Placement::identity() { return Placement(); }

Placement Placement::translation(Vec3 offset) {
    Placement p;
    p.offset = offset;
    return p;
}

Placement Placement::rotationX(float radians) {
    Placement p;
    const float c = std::cos(radians), s = std::sin(radians);
    // Right-handed rotation about x: rotationX(pi/2) maps (0,1,0) through rows 1 and 2 to (0,0,1).
    p.rows[1][1] = c;
    p.rows[1][2] = -s;
    p.rows[2][1] = s;
    p.rows[2][2] = c;
    return p;
}

Placement Placement::rotationY(float radians) {
    Placement p;
    const float c = std::cos(radians), s = std::sin(radians);
    p.rows[0][0] = c;
    p.rows[0][2] = s;
    p.rows[2][0] = -s;
    p.rows[2][2] = c;
    return p;
}

Placement Placement::rotationZ(float radians) {
    Placement p;
    const float c = std::cos(radians), s = std::sin(radians);
    p.rows[0][0] = c;
    p.rows[0][1] = -s;
    p.rows[1][0] = s;
    p.rows[1][1] = c;
    return p;
}

// The rotations multiply as matrices, and the offset is other's offset carried through this
// placement. The result therefore equals this.applyToPoint(other.applyToPoint(p)). So
// translation(t) * rotationY(a) rotates a point first and then moves it by t.
Placement Placement::operator*(const Placement& other) const {
    Placement result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result.rows[r][c] = rows[r][0] * other.rows[0][c] + rows[r][1] * other.rows[1][c] +
                                rows[r][2] * other.rows[2][c];
        }
    }
    result.offset = applyToPoint(other.offset);
    return result;
}

// The offset is left out, so normals and other directions are only rotated, never moved.
Vec3 Placement::applyToDirection(Vec3 d) const {
    return {rows[0][0] * d.x + rows[0][1] * d.y + rows[0][2] * d.z,
            rows[1][0] * d.x + rows[1][1] * d.y + rows[1][2] * d.z,
            rows[2][0] * d.x + rows[2][1] * d.y + rows[2][2] * d.z};
}

Vec3 Placement::applyToPoint(Vec3 p) const { return applyToDirection(p) + offset; }

UvMapping swatch(Vec2 uv) {
    // u and v are ignored; every vertex of the part gets the same texture coordinate.
    return [uv](float, float) { return uv; };
}

UvMapping uvRect(float s0, float t0, float s1, float t1) {
    // Linear interpolation inside the rectangle: (u, v) = (0.5, 0.5) lands at its centre, and (1,
    // 1) lands at (s1, t1).
    return [=](float u, float v) { return Vec2{s0 + (s1 - s0) * u, t0 + (t1 - t0) * v}; };
}

void MeshBuilder::addFlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC) {
    // The normal comes from cross(b - a, c - a), so corners given counter-clockwise from outside
    // produce an outward normal. All three vertices share it, which shades the triangle flat.
    const Vec3 normal = normalized(cross(b - a, c - a));
    vertices.push_back({uvA, normal, a});
    vertices.push_back({uvB, normal, b});
    vertices.push_back({uvC, normal, c});
}

void MeshBuilder::addFlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC,
                              Vec2 uvD) {
    // The quad is split along the diagonal a-c. If the four corners are not coplanar, the two
    // halves get different normals.
    addFlatTriangle(a, b, c, uvA, uvB, uvC);
    addFlatTriangle(a, c, d, uvA, uvC, uvD);
}

void MeshBuilder::addFacingTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC,
                                    Vec3 outward) {
    // If the corner order makes the face normal point away from outward, b and c are swapped
    // together with their texture coordinates. Example: a = (0,0,0), b = (1,0,0), c = (0,0,1)
    // gives a cross product of (0,-1,0). With outward = +y the dot product is negative, so the
    // triangle is stored as a, c, b.
    if (dot(cross(b - a, c - a), outward) >= 0.0f) {
        addFlatTriangle(a, b, c, uvA, uvB, uvC);
    } else {
        addFlatTriangle(a, c, b, uvA, uvC, uvB);
    }
}

void MeshBuilder::addFacingQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvB, Vec2 uvC,
                                Vec2 uvD, Vec3 outward) {
    // The choice is made from triangle a-b-c alone. The reversed order a, d, c, b keeps the same
    // a-c diagonal, so both halves flip together.
    if (dot(cross(b - a, c - a), outward) >= 0.0f) {
        addFlatQuad(a, b, c, d, uvA, uvB, uvC, uvD);
    } else {
        addFlatQuad(a, d, c, b, uvA, uvD, uvC, uvB);
    }
}

void MeshBuilder::addSmoothTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    const Vec3 faceNormal = cross(b.position - a.position, c.position - a.position);
    const Vec3 normalSum = a.normal + b.normal + c.normal;
    vertices.push_back(a);
    // The face normal is compared with the sum of the three vertex normals. Vertex a stays first,
    // and only b and c trade places when the two disagree.
    if (dot(faceNormal, normalSum) >= 0.0f) {
        vertices.push_back(b);
        vertices.push_back(c);
    } else {
        vertices.push_back(c);
        vertices.push_back(b);
    }
}

void MeshBuilder::append(const MeshBuilder& part, const Placement& placement) {
    // The part is tested in its own coordinates before it is placed, and a part that is open or
    // wound inward aborts through fail.
    if (part.unmatchedEdgeCount() != 0 || part.signedVolume() <= 0.0) {
        fail("part", "parts must be closed and wound outward");
    }
    for (const Vertex& v : part.vertices) {
        // Normals are only rotated and then renormalized; positions are rotated and offset.
        vertices.push_back({v.uv, normalized(placement.applyToDirection(v.normal)),
                            placement.applyToPoint(v.position)});
    }
}

// Sums the signed volumes of the tetrahedra formed by the origin and each triangle. For a closed
// surface the total does not depend on the origin; a unit cube wound outward gives +1.
double MeshBuilder::signedVolume() const {
    double volume = 0.0;
    // Only complete groups of three vertices are read, so any trailing partial triangle is
    // skipped.
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const Vec3 a = vertices[i].position, b = vertices[i + 1].position,
                   c = vertices[i + 2].position;
        volume += static_cast<double>(dot(a, cross(b, c))) / 6.0;
    }
    return volume;
}

int MeshBuilder::unmatchedEdgeCount() const {
    using Corner = std::tuple<long, long, long>;
    auto corner = [](Vec3 p) {
        // Positions are rounded to a 0.01 grid, so corners that round to the same cell count as
        // one corner. For example, 0.004 and -0.004 both round to 0.
        return Corner{std::lround(p.x / weldGrid), std::lround(p.y / weldGrid),
                      std::lround(p.z / weldGrid)};
    };
    // Keys are directed edges (from corner, to corner), and the value counts how many triangle
    // sides run that way.
    std::map<std::pair<Corner, Corner>, int> edges;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        for (int e = 0; e < 3; ++e) {
            const Corner from = corner(vertices[i + e].position);
            const Corner to = corner(vertices[i + (e + 1) % 3].position);
            ++edges[{from, to}];
        }
    }
    int unmatched = 0;
    // Each key's count is compared with the count of its reverse edge, and the absolute
    // differences are summed over all keys.
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        const int reverseCount = reverse == edges.end() ? 0 : reverse->second;
        if (reverseCount != count) {
            unmatched += std::abs(count - reverseCount);
        }
    }
    // The sum is halved, rounding up, so the result is zero exactly when every directed edge
    // occurs as often as its reverse.
    return unmatched / 2 + unmatched % 2;
}

float MeshBuilder::worstNormalError() const {
    float worst = 0.0f;
    for (const Vertex& v : vertices) {
        // The largest |length - 1| over all vertices is kept; a zero normal contributes 1.
        worst = std::fmax(worst, std::fabs(length(v.normal) - 1.0f));
    }
    return worst;
}

int MeshBuilder::flippedTriangleCount() const {
    int flipped = 0;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const Vec3 faceNormal = cross(vertices[i + 1].position - vertices[i].position,
                                      vertices[i + 2].position - vertices[i].position);
        const Vec3 normalSum = vertices[i].normal + vertices[i + 1].normal + vertices[i + 2].normal;
        // A dot product of zero also counts as flipped, so degenerate triangles and triangles
        // whose normals are perpendicular to the face are reported too.
        if (dot(faceNormal, normalSum) <= 0.0f) {
            ++flipped;
        }
    }
    return flipped;
}

std::string MeshBuilder::toText() const {
    // The first line holds the triangle count. It is followed by one line per vertex in the order
    // s t nx ny nz x y z, matching T2F_N3F_V3F, with up to six significant digits per value.
    std::string text = std::to_string(triangleCount()) + "\n";
    char line[256];
    for (const Vertex& v : vertices) {
        std::snprintf(line, sizeof line, "%.6g %.6g %.6g %.6g %.6g %.6g %.6g %.6g\n",
                      tidy(v.uv.s), tidy(v.uv.t), tidy(v.normal.x), tidy(v.normal.y),
                      tidy(v.normal.z), tidy(v.position.x), tidy(v.position.y),
                      tidy(v.position.z));
        text += line;
    }
    return text;
}

// Each face gets its own four vertices carrying the face normal, which keeps edges sharp.
// Neighbouring faces share corner positions, so the box's edges still match for the closedness
// check.
MeshBuilder makeBox(Vec3 lo, Vec3 hi, const UvMapping& mapping) {
    MeshBuilder box;
    struct Face {
        Vec3 normal;
        Vec3 corners[4];
    };
    // Corners are listed counter-clockwise as seen along each face normal. For the +x face,
    // cross(b - a, c - a) points along +x when hi is greater than lo.
    const Face faces[] = {
        {{1, 0, 0}, {{hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}},
        {{-1, 0, 0}, {{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}},
        {{0, 1, 0}, {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}},
        {{0, -1, 0}, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}},
        {{0, 0, 1}, {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}},
        {{0, 0, -1}, {{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}},
    };
    // Corner i takes mapping(cornerU[i], cornerV[i]): (0,0), (1,0), (1,1), (0,1) around each face.
    const float cornerU[4] = {0, 1, 1, 0};
    const float cornerV[4] = {0, 0, 1, 1};
    for (const Face& face : faces) {
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {mapping(cornerU[i], cornerV[i]), face.normal, face.corners[i]};
        }
        box.addSmoothTriangle(v[0], v[1], v[2]);
        box.addSmoothTriangle(v[0], v[2], v[3]);
    }
    return box;
}

MeshBuilder makeFrustum(float radius0, float radius1, float y0, float y1, int segments,
                        const UvMapping& sideMapping, const UvMapping& capMapping,
                        bool smoothSides) {
    MeshBuilder frustum;
    const float height = y1 - y0;
    // A horizontal direction scaled by the height plus the vertical term (radius0 - radius1) is
    // perpendicular to the slanted side. For a cylinder the vertical term is zero and the normal
    // is horizontal. For a cone with radius0 = 1, radius1 = 0 and height 1, it tilts 45 degrees
    // upward.
    auto sideNormal = [&](float u) {
        return normalized(aroundDirection(u) * height + Vec3{0.0f, radius0 - radius1, 0.0f});
    };
    auto capUv = [&](float u) {
        const Vec3 d = aroundDirection(u);
        // The circle of directions is mapped into the square centred at (0.5, 0.5). For example, u
        // = 0 gives d = (0,0,1) and texture point (0.5, 0).
        return capMapping(0.5f + 0.5f * d.x, 0.5f - 0.5f * d.z);
    };
    const Vec3 down{0, -1, 0}, up{0, 1, 0};
    const Vertex bottomCentre{capMapping(0.5f, 0.5f), down, {0, y0, 0}};
    const Vertex topCentre{capMapping(0.5f, 0.5f), up, {0, y1, 0}};
    // Each segment adds two side triangles, a top cap triangle and a bottom cap triangle; when
    // radius1 is zero or less, it adds a single triangle to the apex instead of the top pieces. A
    // segments value of zero or less yields an empty mesh.
    for (int i = 0; i < segments; ++i) {
        const float u0 = static_cast<float>(i) / segments;
        const float u1 = static_cast<float>(i + 1) / segments;
        const float uMid = (u0 + u1) * 0.5f;
        // Smooth sides take the normal at each segment edge, so neighbouring segments share edge
        // normals. Faceted sides use the mid-segment normal on both edges, which makes each
        // segment flat.
        const Vec3 n0 = smoothSides ? sideNormal(u0) : sideNormal(uMid);
        const Vec3 n1 = smoothSides ? sideNormal(u1) : sideNormal(uMid);
        const Vec3 b0 = aroundDirection(u0) * radius0 + Vec3{0, y0, 0};
        const Vec3 b1 = aroundDirection(u1) * radius0 + Vec3{0, y0, 0};
        const Vertex vb0{sideMapping(u0, 0), n0, b0};
        const Vertex vb1{sideMapping(u1, 0), n1, b1};
        if (radius1 > 0.0f) {
            const Vec3 t0 = aroundDirection(u0) * radius1 + Vec3{0, y1, 0};
            const Vec3 t1 = aroundDirection(u1) * radius1 + Vec3{0, y1, 0};
            const Vertex vt0{sideMapping(u0, 1), n0, t0};
            const Vertex vt1{sideMapping(u1, 1), n1, t1};
            frustum.addSmoothTriangle(vb0, vb1, vt1);
            frustum.addSmoothTriangle(vb0, vt1, vt0);
            frustum.addSmoothTriangle(topCentre, {capUv(u0), up, t0}, {capUv(u1), up, t1});
        } else {
            // Each segment has its own apex vertex at the same position, with the mid-segment
            // normal and texture coordinate.
            const Vertex apex{sideMapping(uMid, 1), sideNormal(uMid), {0, y1, 0}};
            frustum.addSmoothTriangle(vb0, vb1, apex);
        }
        // The bottom cap is a fan around bottomCentre; addSmoothTriangle orders each fan triangle
        // so it faces down.
        frustum.addSmoothTriangle(bottomCentre, {capUv(u0), down, b0}, {capUv(u1), down, b1});
    }
    return frustum;
}

MeshBuilder makeLatLongSurface(const std::function<Vec3(float u, float v)>& surface, Vec3 centre,
                               int slices, int stacks, const UvMapping& mapping) {
    MeshBuilder mesh;
    auto vertexAt = [&](float u, float v) {
        const Vec3 p = surface(u, v);
        Vec3 normal;
        // At the poles the normal is simply the direction from centre to the point.
        if (v <= 0.0f || v >= 1.0f) {
            normal = normalized(p - centre);
        } else {
            // v is clamped to [0,1] for the difference step, but u is not. The surface is
            // therefore also called with u slightly below 0 and slightly above 1.
            const float vLow = std::fmax(0.0f, v - surfaceStep);
            const float vHigh = std::fmin(1.0f, v + surfaceStep);
            const Vec3 alongU = surface(u + surfaceStep, v) - surface(u - surfaceStep, v);
            const Vec3 alongV = surface(u, vHigh) - surface(u, vLow);
            normal = normalized(cross(alongU, alongV));
            // The cross-product sign depends on how the surface runs, so the normal is flipped
            // whenever it points toward the centre.
            if (dot(normal, p - centre) < 0.0f) {
                normal = normal * -1.0f;
            }
        }
        return Vertex{mapping(u, v), normal, p};
    };
    for (int i = 0; i < slices; ++i) {
        const float u0 = static_cast<float>(i) / slices;
        const float u1 = static_cast<float>(i + 1) / slices;
        const float uMid = (u0 + u1) * 0.5f;
        for (int j = 0; j < stacks; ++j) {
            const float v0 = static_cast<float>(j) / stacks;
            const float v1 = static_cast<float>(j + 1) / stacks;
            // The first stack is a single triangle from the bottom pole, placed at uMid, and the
            // last stack is a single triangle to the top pole. The stacks between them are quads
            // made of two triangles. For example, 4 slices and 3 stacks give 4 * (1 + 2 + 1) = 16
            // triangles.
            if (j == 0) {
                mesh.addSmoothTriangle(vertexAt(uMid, 0.0f), vertexAt(u1, v1), vertexAt(u0, v1));
            } else if (j == stacks - 1) {
                mesh.addSmoothTriangle(vertexAt(u0, v0), vertexAt(u1, v0), vertexAt(uMid, 1.0f));
            } else {
                mesh.addSmoothTriangle(vertexAt(u0, v0), vertexAt(u1, v0), vertexAt(u1, v1));
                mesh.addSmoothTriangle(vertexAt(u0, v0), vertexAt(u1, v1), vertexAt(u0, v1));
            }
        }
    }
    return mesh;
}

MeshBuilder makeEllipsoid(Vec3 centre, Vec3 radii, int slices, int stacks,
                          const UvMapping& mapping) {
    auto surface = [centre, radii](float u, float v) {
        // Latitude runs from -pi/2 at v = 0 to +pi/2 at v = 1, so v = 0 is the bottom point at
        // centre.y - radii.y and v = 0.5 is the equator.
        const float latitude = (v - 0.5f) * (twoPi / 2.0f);
        const Vec3 around = aroundDirection(u) * std::cos(latitude);
        return Vec3{centre.x + radii.x * around.x, centre.y + radii.y * std::sin(latitude),
                    centre.z + radii.z * around.z};
    };
    return makeLatLongSurface(surface, centre, slices, stacks, mapping);
}

// The rules are checked in this order, and the first one broken aborts. maxTriangles must be set,
// because with its default of zero every non-empty mesh exceeds it. Closedness and volume are only
// tested when limits.closed is set.
void checkMesh(const std::string& name, const MeshBuilder& mesh, const MeshCheckLimits& limits) {
    if (mesh.triangleCount() == 0) {
        fail(name, "has no triangles");
    }
    if (mesh.triangleCount() > limits.maxTriangles) {
        fail(name, "has " + std::to_string(mesh.triangleCount()) + " triangles, more than " +
                       std::to_string(limits.maxTriangles));
    }
    if (mesh.worstNormalError() > normalTolerance) {
        fail(name, "has normals that are not unit length");
    }
    if (mesh.flippedTriangleCount() != 0) {
        fail(name, std::to_string(mesh.flippedTriangleCount()) +
                       " triangles wind against their normals");
    }
    if (limits.closed) {
        if (mesh.unmatchedEdgeCount() != 0) {
            fail(name, "is not closed (" + std::to_string(mesh.unmatchedEdgeCount()) +
                           " unmatched edges)");
        }
        if (mesh.signedVolume() <= 0.0) {
            fail(name, "encloses a negative volume: its triangles wind inward");
        }
    }
}


void writeMesh(const std::string& folder, const std::string& name, const MeshBuilder& mesh,
               const std::string& textureName) {
    // Appending "attr" to the .msh path gives NAME.mshattr, which holds a single texture line.
    const std::string path = folder + "/" + name + ".msh";
    writeTextFile(path, mesh.toText());
    writeTextFile(path + "attr", "texture " + textureName + "\n");
}

}  // namespace content
