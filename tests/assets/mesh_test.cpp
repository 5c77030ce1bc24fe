/*
 * Tests Mesh loading and drawing. Each test writes a mesh text file into a temporary data folder,
 * and sometimes a sibling ".mshattr" file. The mesh file holds a triangle count followed by eight
 * floats per vertex. The test then builds a Mesh with the game's resource cache while capturing
 * standard error. It checks the triangle count, vertex array, bounding box, attribute map, texture
 * and how many complaint lines were written. The Meshes fixture makes sure a GL window exists and
 * points theGame at its own Game for the length of one test. MeshDrawing also resets matrices and
 * state and clears to black, so pixels read back show only what the mesh drew.
 */
#include "assets/mesh.h"

#include "app/game.h"
#include "assets/resource_cache.h"
#include "scene/gl.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A triangle is three vertices of Mesh::FloatsPerVertex floats each. The tests use this count to
// size expected arrays when a short file is padded with zeros.
constexpr int FloatsPerTriangle = Mesh::FloatsPerTriangle;

// 24 distinct values: s, t, nx, ny, nz, x, y, z of three vertices.
std::vector<float> distinctTriangle()
{
    // The values run -3, -2.5, ... up to 8.5. Every one is exact in float, so the exact vector
    // comparisons in the tests cannot fail on rounding.
    std::vector<float> v;
    for (int i = 0; i < FloatsPerTriangle; ++i)
        v.push_back(0.5f * static_cast<float>(i) - 3.0f);
    return v;
}

// No separator goes before the first value. Default stream formatting prints these quarter and
// eighth steps exactly, so the file parses back to the same floats.
std::string joined(const std::vector<float>& values, const std::string& separator)
{
    std::ostringstream out;
    for (size_t i = 0; i < values.size(); ++i)
        out << (i ? separator : "") << values[i];
    return out.str();
}

// One triangle facing +z that covers the middle of the window in identity space.
std::string centreTriangleText(float z = 0.0f)
{
    std::ostringstream out;
    // The leading "1" is the announced triangle count. Each following line is s t, the normal (0,
    // 0, 1), then x y z.
    out << "1\n";
    // With identity matrices these corners are normalised device coordinates. At y = 0 the
    // triangle spans x from -0.25 to 0.25, so the window's centre pixel lies inside it.
    const float corners[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
    for (const auto& c : corners)
        out << "0 0  0 0 1  " << c[0] << ' ' << c[1] << ' ' << z << '\n';
    return out.str();
}

bool lit(const Pixel& p)
{
    // Any non-zero channel counts as drawn, because the window is cleared to black.
    return p.r + p.g + p.b > 0;
}

int lineCount(const std::string& text)
{
    // This counts newline characters, so each complaint is expected to end its line. A message
    // without a trailing newline would count as zero.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Meshes look their textures up in the game's cache, handed to them, in a fresh data folder.
class Meshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        // theGame is cleared again in TearDown, so no later code is left holding a pointer to this
        // fixture's destroyed Game.
        theGame = &game;
    }
    void TearDown() override
    {
        theGame = nullptr;
        // Any GL error still pending after the test fails it here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Builds a mesh with standard error captured.
    std::unique_ptr<Mesh> load(const std::string& fileName, std::string* complaints = nullptr)
    {
        // Capture starts before construction so that everything the constructor writes to standard
        // error is caught. When complaints is null the text is dropped.
        testing::internal::CaptureStderr();
        auto mesh = std::make_unique<Mesh>(fileName, game.resources.get());
        const std::string err = testing::internal::GetCapturedStderr();
        if (complaints)
            *complaints = err;
        return mesh;
    }

    // dir is declared before game, so the folder is created before the game and removed only after
    // the game is destroyed.
    TempDataDir dir;
    Game game{PresetWindowedBasic};
};

// A window cleared to black with identity matrices and nothing but the mesh's own state.
class MeshDrawing : public Meshes {
protected:
    void SetUp() override
    {
        Meshes::SetUp();
        // Identity matrices and no depth test, lighting, culling or texturing make a pixel's
        // colour just the current glColor wherever a triangle covers it.
        glViewport(0, 0, TestWindowWidth, TestWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        // Texturing is switched off again here because RenderBindsTheMeshTexture enables it, and
        // every test shares the same window.
        glDisable(GL_TEXTURE_2D);
        Meshes::TearDown();
    }
    // This pixel falls inside the triangle from centreTriangleText.
    static Pixel centre() { return readPixel(TestWindowWidth / 2, TestWindowHeight / 2); }
};

} // namespace

struct LayoutCase {
    const char* rule;
    std::string separator;
};

// Failure output then shows the rule text instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.rule;
}

class MeshLayout : public Meshes, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MeshLayout, OneTriangleIsReadInFileOrderWhateverTheWhitespace)
{
    const std::vector<float> values = distinctTriangle();
    // For the "\r\n" case the file reads "1\r\n-3\r\n-2.5\r\n...", so carriage returns must count
    // as whitespace.
    dir.write("data/tri.msh", "1" + GetParam().separator + joined(values, GetParam().separator) + "\n");
    std::string complaints;
    const auto mesh = load("data/tri.msh", &complaints);
    ASSERT_EQ(mesh->triangleCount, 1);
    EXPECT_EQ(mesh->vertices, values);
    EXPECT_EQ(complaints, "");
}

INSTANTIATE_TEST_SUITE_P(Mesh, MeshLayout,
                         ::testing::Values(LayoutCase{"spaces", " "}, LayoutCase{"one number a line", "\n"},
                                           LayoutCase{"tabs and blank lines", "\t\n\n  "},
                                           LayoutCase{"carriage returns", "\r\n"}));

TEST_F(Meshes, NumbersMayCarrySignFractionAndExponent)
{
    // The first "1" is the count and the next eight tokens are the forms under test. Sixteen ones
    // complete the 24 numbers. "3E-1" and 0.3f round to the same float, so they compare equal.
    dir.write("data/forms.msh", "1 +2 -1.5e1 .25 3E-1 -0 7. 1e2 -2.5 " + joined(std::vector<float>(16, 1.0f), " "));
    const auto mesh = load("data/forms.msh");
    ASSERT_EQ(mesh->triangleCount, 1);
    const std::vector<float> head(mesh->vertices.begin(), mesh->vertices.begin() + 8);
    EXPECT_EQ(head, (std::vector<float>{2.0f, -15.0f, 0.25f, 0.3f, -0.0f, 7.0f, 100.0f, -2.5f}));
}

TEST_F(Meshes, VertexLayoutIsTextureNormalPosition)
{
    // GL_T2F_N3F_V3F: eight floats per vertex, position last.
    dir.write("data/layout.msh", centreTriangleText(0.75f));
    const auto mesh = load("data/layout.msh");
    ASSERT_EQ(mesh->vertices.size(), static_cast<size_t>(FloatsPerTriangle));
    for (int v = 0; v < 3; ++v) {
        // Vertex v starts at v * FloatsPerVertex. Offset 4 is the normal's z and offset 7 is the
        // position's z.
        const float* vertex = &mesh->vertices[static_cast<size_t>(v) * Mesh::FloatsPerVertex];
        EXPECT_EQ(vertex[4], 1.0f) << "normal z of vertex " << v;
        EXPECT_EQ(vertex[7], 0.75f) << "position z of vertex " << v;
    }
}

TEST_F(Meshes, ZeroTrianglesGiveAnEmptyMesh)
{
    dir.write("data/none.msh", "0\n");
    std::string complaints;
    const auto mesh = load("data/none.msh", &complaints);
    EXPECT_EQ(mesh->triangleCount, 0);
    EXPECT_TRUE(mesh->vertices.empty());
    EXPECT_EQ(complaints, "");
}

// The box around a mesh's positions decides whether it may be left out of a frame, so it
// must hold every vertex drawn: the zeros of a triangle cut short too.
struct BoundsCase {
    const char* name;
    const char* text;
    Vector3 min, max;
};

class MeshBounds : public Meshes, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(MeshBounds, HoldEveryVertexPositionDrawn)
{
    dir.write("data/boxed.msh", GetParam().text);
    const auto mesh = load("data/boxed.msh");
    const Box& box = mesh->bounds;
    EXPECT_EQ(box.min.x, GetParam().min.x);
    EXPECT_EQ(box.min.y, GetParam().min.y);
    EXPECT_EQ(box.min.z, GetParam().min.z);
    EXPECT_EQ(box.max.x, GetParam().max.x);
    EXPECT_EQ(box.max.y, GetParam().max.y);
    EXPECT_EQ(box.max.z, GetParam().max.z);
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, MeshBounds,
    ::testing::Values(
        // Texture coordinates and normals play no part, only x, y, z.
        BoundsCase{"OneTriangle", "1\n 9 9 9 9 9 -1 2 3  -9 -9 -9 -9 -9 4 -5 6  0 0 0 0 0 2 1 -7\n",
                   {-1, -5, -7}, {4, 2, 6}},
        BoundsCase{"TwoTriangles",
                   "2\n 0 0 0 1 0 1 1 1  0 0 0 1 0 2 1 1  0 0 0 1 0 1 2 1\n"
                   " 0 0 0 1 0 -10 1 1  0 0 0 1 0 1 1 30  0 0 0 1 0 1 1 1\n",
                   {-10, 1, 1}, {2, 2, 30}},
        BoundsCase{"CutShortKeepsItsZeros", "1\n 0 0 0 1 0 5 6 7\n", {0, 0, 0}, {5, 6, 7}}),
    [](const ::testing::TestParamInfo<BoundsCase>& c) { return std::string(c.param.name); });

TEST_F(Meshes, MeshWithoutTrianglesHasAnEmptyBox)
{
    // A token that is not a number, a negative count and (below) a missing file all leave no
    // triangles, and so no box.
    for (const char* text : {"0\n", "x\n", "-3\n"}) {
        dir.write("data/none.msh", text);
        EXPECT_TRUE(isEmpty(load("data/none.msh")->bounds)) << text;
    }
    EXPECT_TRUE(isEmpty(load("data/missing.msh")->bounds));
}

TEST_F(Meshes, NumbersAfterTheAnnouncedTrianglesAreIgnored)
{
    const std::vector<float> values = distinctTriangle();
    // Reading stops after count times FloatsPerTriangle numbers. The trailing junk line is never
    // parsed.
    dir.write("data/extra.msh", "1\n" + joined(values, " ") + "\n99 98 97 not-even-numbers\n");
    const auto mesh = load("data/extra.msh");
    EXPECT_EQ(mesh->triangleCount, 1);
    EXPECT_EQ(mesh->vertices, values);
}

struct AttributeCase {
    const char* rule;
    const char* text;
    const char* texture; // the value of "texture" in the map
};

void PrintTo(const AttributeCase& c, std::ostream* os)
{
    *os << c.rule;
}

class MeshAttributes : public Meshes, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(MeshAttributes, TextureNamedInTheAttributeFileIsLoadedThroughTheCache)
{
    const AttributeCase& c = GetParam();
    writeSolidPng(dir.path() + "/data/wood.png", 200, 100, 0);
    writeSolidPng(dir.path() + "/data/metal.png", 50, 50, 50);
    dir.write("data/crate.msh", centreTriangleText());
    // The attribute file is named after the mesh file with "attr" appended, next to it in the same
    // folder.
    dir.write("data/crate.mshattr", c.text);
    const auto mesh = load("data/crate.msh");
    ASSERT_EQ(mesh->attributes.count("texture"), 1u) << c.rule;
    EXPECT_EQ(mesh->attributes.at("texture"), c.texture) << c.rule;
    // The mesh's texture is compared with what the cache returns for the same name. This shows the
    // mesh got its texture through the cache.
    EXPECT_EQ(mesh->texture, game.resources->getTexture(c.texture)) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, MeshAttributes,
    ::testing::Values(AttributeCase{"one line", "texture wood\n", "wood"},
                      AttributeCase{"key and value on two lines", "texture\nwood", "wood"},
                      AttributeCase{"a repeated key keeps the later value", "texture wood\ntexture metal\n", "metal"},
                      AttributeCase{"a last key without value is empty", "colour red texture", ""},
                      AttributeCase{"other pairs around it", "shine 3 texture wood glow 1\n", "wood"}));

TEST_F(Meshes, EveryPairOfTheAttributeFileIsKept)
{
    // The mesh has no triangles, but its attribute file is still read.
    dir.write("data/box.msh", "0");
    dir.write("data/box.mshattr", "shine 3\n\ncolour red glow\n");
    const auto mesh = load("data/box.msh");
    EXPECT_EQ(mesh->attributes, (std::map<std::string, std::string>{{"shine", "3"}, {"colour", "red"}, {"glow", ""}}));
    EXPECT_EQ(mesh->texture, 0) << "no texture named: the default texture";
}

TEST_F(Meshes, TwoMeshesNamingOneTextureShareIt)
{
    writeSolidPng(dir.path() + "/data/ice.png", 180, 220, 255);
    for (const char* name : {"data/a.msh", "data/b.msh"}) {
        dir.write(name, centreTriangleText());
        dir.write(std::string(name) + "attr", "texture ice\n");
    }
    const auto a = load("data/a.msh");
    const auto b = load("data/b.msh");
    // A texture loaded from a real image gets a name above 0, unlike the default texture 0.
    EXPECT_GT(a->texture, 0);
    EXPECT_EQ(a->texture, b->texture);
}

TEST_F(Meshes, MeshWithoutAttributeFileBindsTheDefaultTexture)
{
    dir.write("data/plain.msh", centreTriangleText());
    const auto mesh = load("data/plain.msh");
    EXPECT_EQ(mesh->texture, 0);
    EXPECT_TRUE(mesh->attributes.empty());
}

TEST_F(Meshes, MissingMeshFileGivesAnEmptyMeshAndSaysSoOnce)
{
    dir.write("data/ghost.mshattr", "texture wood\n");
    std::string complaints;
    const auto mesh = load("data/ghost.msh", &complaints);
    EXPECT_EQ(mesh->triangleCount, 0);
    EXPECT_TRUE(mesh->vertices.empty());
    // Here the attribute file exists, yet it stays unread because the mesh file itself is missing.
    EXPECT_TRUE(mesh->attributes.empty()) << "the attribute file of a missing mesh is not read";
    EXPECT_EQ(mesh->texture, 0);
    EXPECT_EQ(lineCount(complaints), 1);
    EXPECT_NE(complaints.find("data/ghost.msh"), std::string::npos) << complaints;
}

TEST_F(Meshes, ShortFileLeavesTheUnreadNumbersZero)
{
    // Two triangles announced, the file cut after 30 of 48 numbers.
    std::vector<float> values;
    for (int i = 0; i < 30; ++i)
        values.push_back(1.0f + 0.125f * static_cast<float>(i));
    dir.write("data/cut.msh", "2\n" + joined(values, " "));
    dir.write("data/cut.mshattr", "texture wood");
    std::string complaints;
    const auto mesh = load("data/cut.msh", &complaints);
    ASSERT_EQ(mesh->triangleCount, 2);
    std::vector<float> expected = values;
    // The 18 numbers the file never gave are expected as zeros, filling both announced triangles.
    expected.resize(2 * FloatsPerTriangle, 0.0f);
    EXPECT_EQ(mesh->vertices, expected);
    EXPECT_EQ(mesh->attributes.at("texture"), "wood") << "the attribute file is still read";
    EXPECT_EQ(lineCount(complaints), 1);
}

TEST_F(Meshes, ReadingStopsAtATokenThatIsNotANumber)
{
    // The 0.5 and the twenty 9s after "oops" are dropped rather than read on. So only three values
    // survive, and the other 21 numbers of the triangle are zero.
    std::vector<float> rest(20, 9.0f);
    dir.write("data/typo.msh", "1\n0.125 0.25 0.375 oops 0.5 " + joined(rest, " "));
    std::string complaints;
    const auto mesh = load("data/typo.msh", &complaints);
    ASSERT_EQ(mesh->triangleCount, 1);
    std::vector<float> expected{0.125f, 0.25f, 0.375f};
    expected.resize(FloatsPerTriangle, 0.0f);
    EXPECT_EQ(mesh->vertices, expected);
    EXPECT_EQ(lineCount(complaints), 1);
}

// A file that announces more triangles than it holds keeps what it holds, however its
// numbers are written; reading stops at the first token that is not a number in float
// range, which reads as 0 like the rest of its triangle.
struct ShortMeshCase {
    const char* rule;
    std::string count;             // the announced triangle count
    std::vector<std::string> held; // the numbers that follow it
    int32_t kept;                  // triangles kept
    std::vector<float> read;       // the values read; the rest of the kept triangles are 0
};

void PrintTo(const ShortMeshCase& c, std::ostream* os)
{
    *os << c.rule;
}

// `triangles` whole triangles of distinct numbers, each written as `form` gives it.
std::vector<std::string> numbersText(int triangles, std::string (*form)(float))
{
    std::vector<std::string> out;
    for (int i = 0; i < triangles * FloatsPerTriangle; ++i)
        out.push_back(form(0.25f * static_cast<float>(i) - 2.0f));
    return out;
}
std::vector<float> numbersRead(int triangles)
{
    std::vector<float> out;
    for (int i = 0; i < triangles * FloatsPerTriangle; ++i)
        out.push_back(0.25f * static_cast<float>(i) - 2.0f);
    return out;
}
std::string plainForm(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}
// The same values in the longest form a file might use: a sign, many digits, an exponent.
std::string longForm(float v)
{
    std::ostringstream out;
    out << std::showpos << std::scientific << std::setprecision(12) << v;
    return out.str();
}
std::vector<std::string> withAt(std::vector<std::string> numbers, size_t at, const std::string& token)
{
    numbers[at] = token;
    return numbers;
}
template <class T> std::vector<T> firstOf(std::vector<T> values, size_t n)
{
    values.resize(n);
    return values;
}

class ShortMesh : public Meshes, public ::testing::WithParamInterface<ShortMeshCase> {};

TEST_P(ShortMesh, KeepsTheTrianglesTheFileHoldsWithOneComplaint)
{
    const ShortMeshCase& c = GetParam();
    // The count and then each number go on a line of their own.
    std::string text = c.count + "\n";
    for (const std::string& number : c.held)
        text += number + "\n";
    dir.write("data/short.msh", text);
    dir.write("data/short.mshattr", "texture wood\n");
    std::string complaints;
    const auto mesh = load("data/short.msh", &complaints);
    ASSERT_EQ(mesh->triangleCount, c.kept);
    std::vector<float> expected = c.read;
    // The kept triangles are filled out with zeros past the last value read.
    expected.resize(static_cast<size_t>(c.kept) * FloatsPerTriangle, 0.0f);
    EXPECT_EQ(mesh->vertices, expected);
    // Room is set aside for what the file holds, never for what its count claims.
    EXPECT_LE(mesh->vertices.capacity(), std::max(text.size(), expected.size()));
    EXPECT_EQ(lineCount(complaints), 1) << complaints;
    EXPECT_NE(complaints.find("data/short.msh"), std::string::npos) << complaints;
    EXPECT_EQ(mesh->attributes.count("texture"), 1u);
    // The padded mesh is drawn with a null argument. Render then works over exactly kept times
    // FloatsPerTriangle floats.
    mesh->render(nullptr);
}

// Kept is the number of triangles at least partly read. For example, 30 numbers read give 2 (30 >
// 24), 5 give 1, and 24 give 1. So an out-of-range token at index 24 drops the whole second
// triangle, while one at index 30 keeps it.
INSTANTIATE_TEST_SUITE_P(
    Mesh, ShortMesh,
    ::testing::Values(
        ShortMeshCase{"three announced, two held", "3", numbersText(2, plainForm), 2, numbersRead(2)},
        ShortMeshCase{"three announced, two held, long numbers", "3", numbersText(2, longForm), 2, numbersRead(2)},
        ShortMeshCase{"ten announced, one held, long numbers", "10", numbersText(1, longForm), 1, numbersRead(1)},
        ShortMeshCase{"huge count, one held", "2000000000", numbersText(1, plainForm), 1, numbersRead(1)},
        ShortMeshCase{"largest count, two held", "2147483647", numbersText(2, longForm), 2, numbersRead(2)},
        ShortMeshCase{"one announced, three numbers given", "1", {"0.5", "1.5", "2.5"}, 1, {0.5f, 1.5f, 2.5f}},
        ShortMeshCase{"five announced, a triangle and a quarter held", "5",
                      firstOf(numbersText(2, plainForm), 30), 2, firstOf(numbersRead(2), 30)},
        ShortMeshCase{"a number above float range", "2", withAt(numbersText(2, plainForm), 5, "1e39"), 1,
                      firstOf(numbersRead(1), 5)},
        ShortMeshCase{"a number below float range", "2", withAt(numbersText(2, plainForm), 30, "-3.5e38"), 2,
                      firstOf(numbersRead(2), 30)},
        ShortMeshCase{"an out-of-range number opening a triangle", "2",
                      withAt(numbersText(2, longForm), 24, "+1.0e+999"), 1, numbersRead(1)}));

struct HostileCase {
    const char* rule;
    const char* text;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.rule;
}

class HostileMesh : public Meshes, public ::testing::WithParamInterface<HostileCase> {};

// Each of these gives an empty mesh, one line on standard error and no allocation
// for a count the file cannot hold (the sanitizer's allocator would abort on one).
TEST_P(HostileMesh, GivesAnEmptyMeshWithOneComplaint)
{
    dir.write("data/bad.msh", GetParam().text);
    dir.write("data/bad.mshattr", "texture wood\n");
    std::string complaints;
    const auto mesh = load("data/bad.msh", &complaints);
    EXPECT_EQ(mesh->triangleCount, 0) << GetParam().rule;
    EXPECT_TRUE(mesh->vertices.empty()) << GetParam().rule;
    // Exactly one complaint line is expected, even when the count is huge or cannot be parsed.
    EXPECT_EQ(lineCount(complaints), 1) << GetParam().rule << ": " << complaints;
    EXPECT_EQ(mesh->attributes.count("texture"), 1u) << "the file opened, so its attributes are read";
    // The text in each case below yields no number read after a valid count. So nothing is kept,
    // whatever the count claims.
    mesh->render(nullptr); // draws nothing, reads nothing
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, HostileMesh,
    ::testing::Values(HostileCase{"negative count", "-3\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24"},
                      HostileCase{"largest count", "2147483647"},
                      HostileCase{"count beyond 32 bits", "99999999999\n0 0 0"},
                      HostileCase{"first token not a number", "triangles: 1\n0 0 0 0 0 0 0 0"},
                      HostileCase{"empty file", ""},
                      HostileCase{"count above what is held, no numbers", "5\n"}));

TEST_F(MeshDrawing, RenderDrawsTheTrianglesInTheCurrentColour)
{
    dir.write("data/tri.msh", centreTriangleText());
    const auto mesh = load("data/tri.msh");
    // White is drawn on black, so the centre pixel must come out full white.
    glColor3f(1, 1, 1);
    mesh->render(nullptr);
    const Pixel p = centre();
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 255);
    // The bottom-left corner lies outside the triangle's x range. The top rows lie outside its y
    // range of -0.5 to 0.5.
    EXPECT_FALSE(anyPixelInRect(0, 0, 100, 100, lit)) << "nothing outside the triangle";
    EXPECT_FALSE(anyPixelInRect(0, TestWindowHeight - 100, TestWindowWidth, TestWindowHeight, lit));
}

TEST_F(MeshDrawing, RenderBindsTheMeshTexture)
{
    writeSolidPng(dir.path() + "/data/red.png", 255, 0, 0);
    dir.write("data/tri.msh", centreTriangleText());
    dir.write("data/tri.mshattr", "texture red\n");
    const auto mesh = load("data/tri.msh");
    // Texture 0 is bound first, so a matching binding afterwards can only have come from render.
    // With texturing on, the red image tints the white colour red.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);
    mesh->render(nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, mesh->texture);
    const Pixel p = centre();
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
}

TEST_F(MeshDrawing, EmptyMeshStillDrawsItsChildren)
{
    dir.write("data/none.msh", "0");
    dir.write("data/tri.msh", centreTriangleText());
    const auto parent = load("data/none.msh");
    const auto child = load("data/tri.msh");
    // The child's shift of -0.5 moves its span at y = 0 to x from -0.75 to -0.25. That leaves the
    // centre unlit and lights the quarter-width pixel at x = -0.5.
    child->position = {-0.5f, 0.0f, 0.0f};
    // The parent holds only a raw pointer. The child's unique_ptr keeps it alive past the render
    // call.
    parent->children.push_back(child.get());
    parent->render(nullptr);
    EXPECT_FALSE(lit(centre())) << "the child is moved left by its own transform";
    EXPECT_TRUE(lit(readPixel(TestWindowWidth / 4, TestWindowHeight / 2)));
}
