#include "app/game.h"

#include "app/frame_timer.h"
#include "assets/resource_cache.h"
#include "characters/player.h"
#include "climb/chapter_practice.h"
#include "climb/summit.h"
#include "editor/editor.h"
#include "menu/help_pages.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "scene/view_volume.h"
#include "sound/sound_player.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

// The rendering pass: the scene through the active camera, lit by two fixed-function
// lights or by the lighting programs, then the overlay texts and the status line.

namespace {
struct FixedLight {
    GLenum id;
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat quadraticAttenuation;
    float x, z; // the height is the follow camera's
};
const FixedLight FixedLights[] = {
    {GL_LIGHT0, {0.1f, 0.1f, 0.1f, 1.0f}, {0.8f, 0.8f, 1.0f, 1.0f}, 1e-6f, -500.0f, 300.0f},
    {GL_LIGHT1, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.8f, 0.8f, 1.0f}, 2e-6f, 500.0f, 200.0f},
};

// The lighting programs, by their names in the resource cache.
const char* const VertexProgramName = "vtxLight";
const char* const FragmentProgramName = "frgLight";

struct ProgramLight {
    float r, g, b, reach;
};
// Light colours and reaches in the editor and in play; the fourth is the specular term.
const ProgramLight EditorLightColours[] = {{1, 1, 1, 300}, {1, 1, 0.5f, 100}, {1, 0.8f, 0.8f, 100}};
const ProgramLight PlayLightColours[] = {{0.5f, 0.5f, 1, 500}, {0.4f, 0.1f, 0.05f, 300}, {1, 1, 0.8f, 100}};
const ProgramLight Specular{1, 1, 1, 16};
constexpr int ProgramLightCount = 3;
constexpr GLuint SpecularParameter = 3;

// The second editor light sits this far toward -x and -z of the editor camera,
// the third above the cursor point.
constexpr float EditorLightBackX = 500.0f;
constexpr float EditorLightBackZ = 200.0f;
constexpr float CursorLightHeight = 20.0f;
// The player's light hangs above it and to one side.
constexpr float PlayerLightSide = 100.0f;
constexpr float PlayerLightHeight = 200.0f;

// Overlay space spans -100 .. 100 on both axes.
constexpr float OverlayScale = 0.01f;

struct Colour {
    float r, g, b;
};
constexpr Colour TextWhite{1.0f, 1.0f, 1.0f};
constexpr Colour TextRed{1.0f, 0.0f, 0.0f};
constexpr Colour StatusBlue{0.5f, 0.5f, 1.0f};

// One fixed line of a state's overlay.
struct StateText {
    float x, y;
    const char* text;
};
const StateText DeadText{-25, 0, "YOU'RE DEAD!"};
const StateText RestartText{-30, -20, "PRESS SPACE TO START AGAIN"};
const StateText GetReadyText{-10, 0, "GET READY!"};
// The message line is centred below the character, which stands in the middle of the view,
// clear of its head and of the way ahead.
constexpr float MessageY = -40.0f;
// The status line sits in the bottom-left corner, its lowest glyphs inside the window.
constexpr float StatusX = -99.0f;
constexpr float StatusY = -97.0f;
// What a sound key did shows for a moment on the line above the status line.
constexpr float SoundNoticeY = -92.0f;

void setColour(const Colour& colour)
{
    glColor3f(colour.r, colour.g, colour.b);
}

void drawStateText(const Colour& colour, const StateText& line)
{
    setColour(colour);
    drawOutlinedText(line.x, line.y, "%s", line.text);
}
}

void Game::render()
{
    glClearColor(clearColor.x, clearColor.y, clearColor.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (state == StateEditor)
        editorCamera->applyView();
    else
        followCamera->applyView();
    // Taken while the model-view holds the bare view, so its planes are in world coordinates.
    ViewVolume volume;
    if (renderOptions.cullHidden)
        volume = ViewVolume::fromCurrentMatrices();

    if (fixedFunction) {
        setupLights();
        glColor3f(1.0f, 1.0f, 1.0f);
    } else {
        setupLightingPrograms();
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(resources->getTexture("test")));
    glEnable(GL_TEXTURE_2D);

    RenderContext ctx = renderContext(renderOptions.cullHidden ? &volume : nullptr);
    root->render(&ctx);
    replays->drawScene(&ctx);

    if (fixedFunction) {
        glDisable(GL_LIGHTING);
    } else {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    glDisable(GL_TEXTURE_2D);
    if (state == StateEditor)
        editor->drawOverWorld();

    glLoadIdentity();
    glScalef(OverlayScale, OverlayScale, OverlayScale);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    drawOverlay();
    glEnable(GL_DEPTH_TEST);
    message = nullptr;
    SDL_GL_SwapBuffers();
}

// Set anew every frame while the model-view holds the view, so positions are in world space.
void Game::setupLights()
{
    glEnable(GL_LIGHTING);
    for (const FixedLight& light : FixedLights) {
        glLightfv(light.id, GL_AMBIENT, light.ambient);
        glLightfv(light.id, GL_DIFFUSE, light.diffuse);
        glLightf(light.id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
        glEnable(light.id);
    }
    const float height = followCamera->position.y;
    for (const FixedLight& light : FixedLights) {
        const GLfloat where[4] = {light.x, height, light.z, 1.0f};
        glLightfv(light.id, GL_POSITION, where);
    }
}

// A program that is missing or does not compile would draw the whole scene black, so
// then the fixed-function lights light it instead. Both are asked for, so that each
// failure is reported.
void Game::checkLightingPrograms()
{
    if (fixedFunction)
        return;
    const bool vertexUsable = resources->programUsable(VertexProgramName);
    const bool fragmentUsable = resources->programUsable(FragmentProgramName);
    if (!vertexUsable || !fragmentUsable)
        fixedFunction = true;
}

void Game::setupLightingPrograms()
{
    const bool editing = state == StateEditor;
    Vector3 lights[ProgramLightCount];
    if (editing) {
        const Vector3 e = editorCamera->position;
        lights[0] = e;
        lights[1] = Vector3{e.x - EditorLightBackX, e.y, e.z - EditorLightBackZ};
        const Vector3& cursor = editor->cursor;
        lights[2] = Vector3{cursor.x, cursor.y + CursorLightHeight, cursor.z};
    } else {
        const float height = followCamera->position.y;
        const Vector3 p = player->position;
        lights[0] = Vector3{FixedLights[0].x, height, FixedLights[0].z};
        lights[1] = Vector3{FixedLights[1].x, height, FixedLights[1].z};
        lights[2] = Vector3{p.x + PlayerLightSide, p.y + PlayerLightHeight, p.z + PlayerLightSide};
    }

    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(resources->getProgram(VertexProgramName)));
    for (GLuint i = 0; i < ProgramLightCount; ++i)
        glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, i, lights[i].x, lights[i].y, lights[i].z, 1.0f);
    // Program matrix 0 carries the view, to bring the world-space lights into eye space.
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    glMatrixMode(GL_MATRIX0_ARB);
    glLoadMatrixf(view);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_VERTEX_PROGRAM_ARB);

    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(resources->getProgram(FragmentProgramName)));
    const ProgramLight* colours = editing ? EditorLightColours : PlayLightColours;
    for (GLuint i = 0; i < ProgramLightCount; ++i)
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, i, colours[i].r, colours[i].g, colours[i].b,
                                     colours[i].reach);
    glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, SpecularParameter, Specular.r, Specular.g, Specular.b,
                                 Specular.reach);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glColor3f(0.0f, 0.0f, 0.0f);
}

void Game::drawOverlay()
{
    if (state == StateEditor)
        editor->drawOverlay();
    else
        editor->drawNoticeInPlay();
    if (state == StatePlaying && showHelp) {
        drawPlayHelp(*this);
    }
    if (state == StateDying || state == StateDead)
        drawStateText(TextRed, DeadText);
    if (state == StateDead)
        drawStateText(TextRed, RestartText);
    if (state == StatePlaying && message != nullptr) {
        setColour(TextWhite);
        drawOutlinedText(-overlayTextWidth(message, windowWidth) / 2.0f, MessageY, "%s", message);
    }
    if (state == StateGetReady)
        drawStateText(TextWhite, GetReadyText);
    if (state != StateEditor && !sound->notice().empty()) {
        setColour(TextWhite);
        drawOutlinedText(StatusX, SoundNoticeY, "%s", sound->notice().c_str());
    }
    summit->drawOverlay(*this);
    practice->drawOverlay(*this);
    replays->drawOverlay(*this);
    menu->drawOverlay(*this);
    setColour(StatusBlue);
    drawOutlinedText(StatusX, StatusY, "%s", statusLine().data());
}

std::string_view Game::statusLine()
{
    // Flung off the tower, the player is still on the floor last stood on, not the one it
    // falls past.
    const bool dead = state == StateDying || state == StateDead;
    const int32_t floor = dead ? floorStoodOn : levelIndexOf(player->position.y);
    const int length = std::snprintf(statusText, sizeof statusText, "%.1f fps, ZEPH rocks! Floor: %d",
                                     static_cast<double>(timer->fps), floor);
    // snprintf cuts a longer line to the buffer and says how long it would have been.
    const int shown = std::clamp(length, 0, static_cast<int>(StatusTextSize) - 1);
    return std::string_view(statusText, static_cast<size_t>(shown));
}

RenderContext Game::renderContext(const ViewVolume* volume) const
{
    RenderContext ctx;
    ctx.viewVolume = volume;
    ctx.options = &renderOptions;
    ctx.editing = state == StateEditor;
    ctx.editedLevel = editedLevel;
    if (editor)
        ctx.cursor = editor->cursorCell;
    ctx.hideInactiveLevels = hideInactiveLevels;
    return ctx;
}
