/*
 * Checks what the game draws by reading pixels and OpenGL state back after a frame: overlay texts
 * per state, the help page, the one-frame message line, the status line, the fixed-function lights
 * and the ARB lighting programs, including the fixed-function fallback when a program fails. Every
 * test first writes the content files, then builds the harness, which starts the game, then
 * reaches a state and runs a frame before reading back. Text is found as "ink": pixels matching a
 * colour predicate inside a row band around an overlay position, converted to window pixels by
 * overlayColumn and overlayRow. Enemies get a darker red texture so that pure red can only come
 * from text.
 */
#include "app/frame_timer.h"
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"
#include "assets/resource_cache.h"

#include "scene/gl.h"
#include "scene/text.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

using namespace shell_test;

namespace {

// Glyphs start within this many pixels of their overlay position.
constexpr int InkSlack = 2;
// Height of a line of the 18-point font, base line to cap height and a little more.
constexpr int LineHeight = 16;
// The status line's start: the bottom-left corner, its lowest glyphs inside the window.
constexpr float StatusLineX = -99.0f;
constexpr float StatusLineY = -97.0f;
// The message line, centred below the character.
constexpr float MessageLineY = -40.0f;

using Match = bool (*)(const Pixel&);

// One line of text expected on screen: its start in overlay coordinates, the colour its glyphs
// must match, and a label printed with any failure.
struct TextLine {
    float x, y;
    Match colour;
    const char* what;
};

// The line's ink: in its row band, starting at its overlay position.
void expectLine(const TextLine& line)
{
    const int column = overlayColumn(line.x), row = overlayRow(line.y);
    // The search box starts 10 columns left of the expected start, so ink that begins a little
    // early is still found and its left edge measured; it spans the band from InkSlack below the
    // line's row to LineHeight above it.
    const Ink ink = inkIn(column - 10, row - InkSlack, TestWindowWidth, row + LineHeight, line.colour);
    ASSERT_TRUE(ink.found) << line.what;
    // A line drawn inside the band but at the wrong place fails here: its first ink must lie
    // within InkSlack pixels of the expected column, and its lowest ink within InkSlack of the
    // expected row.
    EXPECT_NEAR(ink.left, column, InkSlack) << line.what;
    EXPECT_NEAR(ink.bottom, row, InkSlack) << line.what;
}

// No ink of that colour anywhere in the row band of an overlay height.
void expectNoLineAt(float y, Match colour, const char* what)
{
    const int row = overlayRow(y);
    // Unlike expectLine, the band covers the full window width, so the colour must be absent from
    // the whole row band and not just near one start.
    EXPECT_FALSE(inkIn(0, row - InkSlack, TestWindowWidth, row + LineHeight, colour).found) << what;
}

class GameRenderTest : public ShellTest {
protected:
    // Enemies in a darker red, so that only text is pure red.
    void startRecoloured(const std::vector<std::string>& levels, Preset preset = PresetWindowedBasic)
    {
        // The content must be on disk before the harness is made, because the game starts inside
        // its constructor; evil.png is overwritten after the standard content with a solid (160,
        // 20, 20) image.
        writeStandardContent(dir);
        writeSolidPng(dir.path() + "/data/evil.png", 160, 20, 20);
        writeTower(dir, levels);
        harness = std::make_unique<GameHarness>(preset);
        ASSERT_TRUE(harness->started());
    }
};

// Per state, the lines that must be drawn and the (overlay row, colour) pairs whose row bands must
// hold no ink of that colour.
struct StateTexts {
    int32_t state;
    std::vector<TextLine> present;
    std::vector<std::pair<float, Match>> absent; // rows that must stay free of a colour
};

class OverlayInEveryState : public GameRenderTest, public ::testing::WithParamInterface<StateTexts> {};

TEST_P(OverlayInEveryState, ShowsItsStateTextsAndTheStatusLine)
{
    const StateTexts& texts = GetParam();
    startRecoloured(chaseTower());
    reach(texts.state);
    // One more frame after reaching the state, so the read-back shows a frame drawn in it; the
    // ASSERT then catches a frame that moved the game on to another state.
    h().frame();
    ASSERT_EQ(game().state, texts.state);
    for (const TextLine& line : texts.present)
        expectLine(line);
    for (const auto& [y, colour] : texts.absent)
        expectNoLineAt(y, colour, "a line that this state does not show");
    // The status line is expected in every state, the editor included.
    expectLine({StatusLineX, StatusLineY, isStatusBlue, "status line"});
}

// Row 0 holds the centre line, -20 the line below it and 95 the top line. Dying shows the red
// death line but not the red line below it, which appears only once the state is Dead; while
// playing, none of these rows may show text.
const StateTexts OverlayCases[] = {
    {StateGetReady, {{-10, 0, isWhite, "GET READY!"}}, {{0, isRed}, {-20, isRed}}},
    {StatePlaying, {}, {{0, isWhite}, {0, isRed}, {-20, isRed}, {95, isWhite}}},
    {StatePaused, {{-20, 0, isWhite, "GAME PAUSED"}}, {{0, isRed}, {-20, isRed}}},
    {StateDying, {{-25, 0, isRed, "YOU'RE DEAD!"}}, {{0, isWhite}, {-20, isRed}}},
    {StateDead, {{-25, 0, isRed, "YOU'RE DEAD!"}, {-30, -20, isRed, "PRESS SPACE TO START AGAIN"}}, {{0, isWhite}}},
    {StateEditor, {{-100, 95, isWhite, "EDITOR MODE"}}, {{0, isWhite}, {0, isRed}, {-20, isRed}}},
};

// Lets gtest print a case as its state's name instead of as raw bytes.
void PrintTo(const StateTexts& c, std::ostream* os)
{
    *os << stateName(c.state);
}

std::string overlayCaseName(const ::testing::TestParamInfo<StateTexts>& info)
{
    return stateName(info.param.state);
}

INSTANTIATE_TEST_SUITE_P(States, OverlayInEveryState, ::testing::ValuesIn(OverlayCases), overlayCaseName);

// Overlay rows of the help lines, top down; the rows left out (75, 50, 40) are not checked either
// way.
const float HelpRows[] = {95, 90, 85, 80, 70, 65, 60, 55, 45, 35, 30};

// When hidden, no white may appear anywhere in a help row's band, so a help line drawn at any
// column fails.
void expectHelp(bool shown)
{
    for (float y : HelpRows) {
        if (shown)
            expectLine({-80, y, isWhite, "help line"});
        else
            expectNoLineAt(y, isWhite, "help line");
    }
}

// F1 pressed while getting ready turns help on without drawing it; after landing it shows, pausing
// hides it in favour of the pause text, and resuming shows it again without another F1.
TEST_F(GameRenderTest, HelpPageShowsOnlyWhilePlaying)
{
    startRecoloured(plainTower());
    h().press(SDLK_F1);
    h().frame();
    expectHelp(false); // getting ready
    land();
    h().frame();
    expectHelp(true);
    h().press(SDLK_p);
    h().frame();
    expectHelp(false);
    expectLine({-20, 0, isWhite, "GAME PAUSED"});
    h().press(SDLK_p);
    h().frame();
    expectHelp(true);
    h().press(SDLK_F1);
    h().frame();
    expectHelp(false);
}

// A level setup that triggers one message: items and tiles placed on the top level, and a pointer
// to the expected message constant, which is read only when the test runs.
struct MessageCase {
    const char* name;
    std::vector<Cell> items;
    std::vector<Cell> tiles;
    const char* const* message;
};

class MessageLine : public GameRenderTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageLine, IsCentredBelowTheCharacterAndLastsOneFrame)
{
    const MessageCase& c = GetParam();
    std::vector<std::string> levels = plainTower();
    levels[TopLevel] = levelWith(c.items, c.tiles);
    startRecoloured(levels);
    land();
    // Landing on the centre cell triggers the item or tile; the next frame draws the message and
    // clears it, which the nullptr check shows.
    h().frame();
    const char* message = *c.message;
    // Centred means the line starts half its overlay width left of 0: a message 60 units wide
    // would start at -30.
    expectLine({-overlayTextWidth(message, TestWindowWidth) / 2.0f, MessageLineY, isWhite, message});
    EXPECT_EQ(game().message, nullptr);
}

const MessageCase MessageCases[] = {
    {"JumpBooster", {{CentreCell, CentreCell, ItemJump}}, {}, &JumpBoosterMessage},
    {"SaveTile", {}, {{CentreCell, CentreCell, TileSave}}, &SaveTileMessage},
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string messageCaseName(const ::testing::TestParamInfo<MessageCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Items, MessageLine, ::testing::ValuesIn(MessageCases), messageCaseName);

// A message set while getting ready or paused is cleared by the frame without being drawn, while
// the state's own text still is.
TEST_F(GameRenderTest, AMessageOutsidePlayIsNeverDrawnAndIsClearedAnyway)
{
    startRecoloured(plainTower());
    const char* const Stray = "A MESSAGE NOBODY SHOULD SEE";
    game().message = Stray;
    h().frame(); // getting ready
    EXPECT_EQ(game().message, nullptr);
    expectLine({-10, 0, isWhite, "GET READY!"});
    expectNoLineAt(MessageLineY, isWhite, "the stray message");

    land();
    h().press(SDLK_p);
    game().message = Stray;
    h().frame();
    EXPECT_EQ(game().message, nullptr);
    expectLine({-20, 0, isWhite, "GAME PAUSED"});
}

TEST_F(GameRenderTest, StatusLineShowsTheFrameRateAndThePlayersFloor)
{
    startRecoloured(plainTower());
    h().frame();
    // The harness timer reports 0 fps, so the rate reads 0.0; before landing the start height
    // already counts as floor 7.
    EXPECT_EQ(game().statusLine(), "0.0 fps, ZEPH rocks! Floor: 7");

    land();
    // Paused, so the player does not fall between placePlayer and the frame that draws the status
    // line.
    h().press(SDLK_p);
    const struct {
        float y;
        int floor;
    } cases[] = {
        {3500.0f, 7}, {3499.9f, 6}, {500.0f, 1}, {0.0f, 0}, {-1.0f, -1}, {-499.9f, -1}, {-500.0f, -2}, {-500.1f, -2},
    };
    for (const auto& c : cases) {
        game().placePlayer(Vector3{0.0f, c.y, 0.0f});
        h().frame();
        EXPECT_EQ(game().statusLine(), "0.0 fps, ZEPH rocks! Floor: " + std::to_string(c.floor)) << "at " << c.y;
    }

    // statusLine is built on demand from the timer, with no frame needed; 59.94 is shown with one
    // decimal as 59.9.
    game().timer->fps = 59.94f;
    EXPECT_EQ(game().statusLine(), "59.9 fps, ZEPH rocks! Floor: -2");
}

TEST_F(GameRenderTest, StatusLineInTheEditorFollowsThePlayerNotTheEditorCamera)
{
    startRecoloured(plainTower());
    reach(StateEditor); // on the start's level, the top one: the camera hovers above the start height
    ASSERT_EQ(game().editedLevel, TopLevel);
    h().frame();
    // The editor camera hovers above the top level, yet the floor shown stays the player's, 7.
    ASSERT_GT(levelIndexOf(game().editorCamera->position.y), TopLevel);
    EXPECT_EQ(game().statusLine(), "0.0 fps, ZEPH rocks! Floor: 7");
    expectLine({StatusLineX, StatusLineY, isStatusBlue, "status line"});
}

// --- Lighting ---

void expectVector(const GLfloat* actual, float x, float y, float z, float w, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual[0], x) << what;
    EXPECT_FLOAT_EQ(actual[1], y) << what;
    EXPECT_FLOAT_EQ(actual[2], z) << what;
    EXPECT_FLOAT_EQ(actual[3], w) << what;
}

// The view of a camera, as its applyView loads it.
void viewOf(Camera& camera, GLfloat* view)
{
    // applyView replaces the current matrix, which these tests leave as the modelview, with the
    // camera's view; reading it back gives the matrix the frame used.
    camera.applyView();
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
}

// Applies a column-major 4x4 matrix, as OpenGL stores it, to the point (x, y, z, 1).
Vector3 transformed(const GLfloat* m, float x, float y, float z)
{
    return Vector3{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                   m[2] * x + m[6] * y + m[10] * z + m[14]};
}

class FixedLights : public GameRenderTest, public ::testing::WithParamInterface<int32_t> {};

// OpenGL keeps a light's position in eye coordinates, transformed by the modelview when it was
// set; matching it against the world point (x, follow camera height, z) under the active camera's
// view shows the lights are placed in world space, at the follow camera's height even while the
// editor camera renders.
TEST_P(FixedLights, HaveTheirColoursAndSitInWorldSpaceAtTheFollowCamerasHeight)
{
    startRecoloured(plainTower());
    land();
    reach(GetParam());
    h().frames(3);
    ASSERT_TRUE(game().fixedFunction);
    // Lighting is switched off again for the overlay; the lights stay set up.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    // Passing v[3] as the expected w leaves the fourth colour component unchecked.
    expectVector(v, 0.1f, 0.1f, 0.1f, v[3], "light 0 ambient");
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    expectVector(v, 0.8f, 0.8f, 1.0f, v[3], "light 0 diffuse");
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
    expectVector(v, 0.0f, 0.0f, 0.0f, v[3], "light 1 ambient");
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    expectVector(v, 1.0f, 0.8f, 0.8f, v[3], "light 1 diffuse");
    const struct {
        GLenum light;
        float quadratic;
        float x, z;
    } lights[] = {{GL_LIGHT0, 1e-6f, -500.0f, 300.0f}, {GL_LIGHT1, 2e-6f, 500.0f, 200.0f}};
    GLfloat view[16];
    // The frame renders through the editor camera only in the editor state; paused and playing
    // both use the follow camera.
    Camera& active = game().state == StateEditor ? *game().editorCamera : *game().followCamera;
    const float height = game().followCamera->position.y;
    for (const auto& l : lights) {
        GLfloat a = 0.0f;
        glGetLightfv(l.light, GL_QUADRATIC_ATTENUATION, &a);
        EXPECT_FLOAT_EQ(a, l.quadratic);
        glGetLightfv(l.light, GL_CONSTANT_ATTENUATION, &a);
        EXPECT_FLOAT_EQ(a, 1.0f);
        glGetLightfv(l.light, GL_LINEAR_ATTENUATION, &a);
        EXPECT_FLOAT_EQ(a, 0.0f);

        GLfloat eye[4];
        glGetLightfv(l.light, GL_POSITION, eye);
        viewOf(active, view);
        const Vector3 expected = transformed(view, l.x, height, l.z);
        EXPECT_NEAR(eye[0], expected.x, 0.01f);
        EXPECT_NEAR(eye[1], expected.y, 0.01f);
        EXPECT_NEAR(eye[2], expected.z, 0.01f);
        EXPECT_EQ(eye[3], 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(States, FixedLights, ::testing::Values(StatePlaying, StatePaused, StateEditor),
                         stateParamName);

// PresetWindowed, unlike PresetWindowedBasic, lets the game use the lighting programs; the test is
// skipped when the driver lacks either ARB extension.
class LightingPrograms : public GameRenderTest {
protected:
    void SetUp() override
    {
        writeLightingPrograms(dir);
        startRecoloured(plainTower(), PresetWindowed);
        if (!GLEW_ARB_vertex_program || !GLEW_ARB_fragment_program)
            GTEST_SKIP() << "this OpenGL offers no ARB lighting programs";
        ASSERT_FALSE(game().fixedFunction);
    }

    void expectVertexLight(GLuint index, float x, float y, float z)
    {
        GLfloat v[4];
        // Local parameters are read from the program currently bound to the target, which
        // expectBoundPrograms checks is the game's own.
        glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, index, v);
        expectVector(v, x, y, z, 1.0f, "vertex parameter " + std::to_string(index));
    }

    void expectFragmentColours(const float (*colours)[4])
    {
        for (GLuint i = 0; i < 4; ++i) {
            GLfloat v[4];
            glGetProgramLocalParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, i, v);
            expectVector(v, colours[i][0], colours[i][1], colours[i][2], colours[i][3],
                         "fragment parameter " + std::to_string(i));
        }
    }

    void expectBoundPrograms()
    {
        // The bindings outlive the frame even though the program targets are disabled before the
        // overlay is drawn.
        GLint bound = 0;
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        EXPECT_EQ(bound, game().resources->getProgram("vtxLight"));
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        EXPECT_EQ(bound, game().resources->getProgram("frgLight"));
        // Switched off again before the overlay.
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    }

    // Program matrix 0 holds the view of the camera the frame used.
    void expectProgramMatrixIsTheViewOf(Camera& camera)
    {
        GLfloat programMatrix[16];
        // The program matrix is reachable only through its own matrix mode; switching back to the
        // modelview is needed before viewOf, which reads the modelview.
        glMatrixMode(GL_MATRIX0_ARB);
        glGetFloatv(GL_CURRENT_MATRIX_ARB, programMatrix);
        glMatrixMode(GL_MODELVIEW);
        GLfloat view[16];
        viewOf(camera, view);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(programMatrix[i], view[i]) << "element " << i;
    }
};

TEST_F(LightingPrograms, CompileAndTakeThePlayParametersOutsideTheEditor)
{
    ::testing::internal::CaptureStdout();
    land();
    h().frames(3);
    // Nothing on stdout means no shader error was reported while the programs were set up and
    // used.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    expectBoundPrograms();
    const float fy = game().followCamera->position.y;
    const Vector3 p = game().player->position;
    expectVertexLight(0, -500.0f, fy, 300.0f);
    expectVertexLight(1, 500.0f, fy, 200.0f);
    // The third light sits above and beside the player, offset by (100, 200, 100).
    expectVertexLight(2, p.x + 100.0f, p.y + 200.0f, p.z + 100.0f);
    const float colours[4][4] = {{0.5f, 0.5f, 1, 500}, {0.4f, 0.1f, 0.05f, 300}, {1, 1, 0.8f, 100}, {1, 1, 1, 16}};
    expectFragmentColours(colours);
    expectProgramMatrixIsTheViewOf(*game().followCamera);
}

TEST_F(LightingPrograms, InTheEditorTheThirdLightFollowsTheMouseOverTheEditedLevel)
{
    reach(StateEditor);
    // From the start's level, the top one, round to level 1.
    h().press(SDLK_PAGEUP);
    h().press(SDLK_PAGEUP);
    ASSERT_EQ(game().editedLevel, 1);
    const Vector3 cells[] = {cellCentre(2, 3, 1), cellCentre(6, 1, 1)};
    for (const Vector3& cell : cells) {
        const MousePosition mouse = mouseOver(*game().editorCamera, cell);
        h().setMouse(mouse.x, mouse.y);
        h().frame();
        const Vector3 cursor = game().editor->cursor;
        // The cursor lies on the level's floor height exactly, and within 3 units of the cell
        // centre across it, since the mouse lands on a whole pixel.
        EXPECT_NEAR(cursor.x, cell.x, 3.0f);
        EXPECT_NEAR(cursor.y, cell.y, 0.01f);
        EXPECT_NEAR(cursor.z, cell.z, 3.0f);
        // In the editor the third light hangs 20 units above the cursor, so it follows the mouse
        // from cell to cell.
        expectVertexLight(2, cursor.x, cursor.y + 20.0f, cursor.z);
    }
    const Vector3 e = game().editorCamera->position;
    expectVertexLight(0, e.x, e.y, e.z);
    expectVertexLight(1, e.x - 500.0f, e.y, e.z - 200.0f);
    const float colours[4][4] = {{1, 1, 1, 300}, {1, 1, 0.5f, 100}, {1, 0.8f, 0.8f, 100}, {1, 1, 1, 16}};
    expectFragmentColours(colours);
    expectBoundPrograms();
    expectProgramMatrixIsTheViewOf(*game().editorCamera);
}

// --- Lighting programs that fail ---

// The window above the status line, as RGB rows from the bottom.
std::vector<unsigned char> scenePicture()
{
    // The bottom 40 rows hold the status line and are left out, so its text cannot change the
    // comparison.
    constexpr int Bottom = 40; // clear of the status line
    const int w = TestWindowWidth, hgt = TestWindowHeight - Bottom;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * hgt * 3);
    glReadBuffer(GL_BACK);
    // With the default pack alignment of 4, rows of 3-byte pixels would be padded whenever the
    // width times 3 is not a multiple of 4, and the read would overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, Bottom, w, hgt, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The share of pixels that are not black.
double litShare(const std::vector<unsigned char>& rgb)
{
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return static_cast<double>(lit) / static_cast<double>(rgb.size() / 3);
}

// Most of the view over the plain tower is lit floor.
constexpr double LitSceneShare = 0.5;

// Each program reads an attribute that does not exist, so the driver rejects it.
const char* const BrokenVertexProgram = "!!ARBvp1.0\nMOV result.position, vertex.nowhere;\nEND\n";
const char* const BrokenFragmentProgram = "!!ARBfp1.0\nMOV result.color, fragment.nowhere;\nEND\n";

struct FailingProgram {
    const char* what;
    const char* name;   // the program that fails
    const char* broken; // its text, or null when its file is missing
};

// A baseline is taken with the fixed-function preset, then for each case one program is removed or
// broken and the game restarts with the program preset; it must fall back to the fixed-function
// lights, report the failure once at start-up and draw the very same picture.
TEST_F(GameRenderTest, ALightingProgramThatFailsLeavesTheSceneToTheFixedFunctionLights)
{
    // The picture of the fixed-function lights on the landed player, for comparison.
    startRecoloured(plainTower(), PresetWindowedBasic);
    if (!GLEW_ARB_vertex_program || !GLEW_ARB_fragment_program)
        GTEST_SKIP() << "this OpenGL offers no ARB lighting programs";
    land();
    h().frames(2);
    const std::vector<unsigned char> basic = scenePicture();
    ASSERT_GT(litShare(basic), LitSceneShare);
    // The first game ends before any case starts its own.
    harness.reset();

    const FailingProgram cases[] = {
        {"vertex program missing", "vtxLight", nullptr},
        {"fragment program missing", "frgLight", nullptr},
        {"vertex program does not compile", "vtxLight", BrokenVertexProgram},
        {"fragment program does not compile", "frgLight", BrokenFragmentProgram},
    };
    for (const FailingProgram& c : cases) {
        SCOPED_TRACE(c.what);
        // All programs are rewritten first, so each case starts from complete files and only its
        // own program is missing or broken.
        writeLightingPrograms(dir);
        const std::string file = std::string("data/") + c.name + ".txt";
        if (c.broken != nullptr)
            dir.write(file, c.broken);
        else
            ASSERT_EQ(std::remove((dir.path() + "/" + file).c_str()), 0);

        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        harness = std::make_unique<GameHarness>(PresetWindowed);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(harness->started());
        EXPECT_TRUE(game().fixedFunction);
        // The driver's report at start-up, for the failing program alone, and for a
        // missing file one line more.
        const std::string head = std::string("Error in shader ") + c.name + ", line ";
        // rfind with position 0 tests that the output starts with the report head; searching again
        // from position 1 proves no second report follows.
        EXPECT_EQ(printed.rfind(head, 0), 0u) << printed;
        EXPECT_EQ(printed.find("Error in shader", 1), std::string::npos) << printed;
        if (c.broken != nullptr) {
            EXPECT_EQ(errors, "");
        } else {
            // A missing file adds exactly one line on stderr, naming the file; a broken one adds
            // nothing there.
            EXPECT_EQ(errors, file + ": lighting program file is missing\n");
        }

        ::testing::internal::CaptureStdout();
        land();
        h().frames(2);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "reported once, at start-up";
        // The fallback must leave no OpenGL error pending and both program targets disabled.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
        const std::vector<unsigned char> picture = scenePicture();
        EXPECT_GT(litShare(picture), LitSceneShare);
        // The pictures are compared byte for byte, so the fallback must light the scene exactly as
        // the fixed-function preset does.
        EXPECT_TRUE(picture == basic) << "lit exactly as by the fixed-function lights";
        harness.reset();
    }
}

} // namespace
