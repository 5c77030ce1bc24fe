#include "editor/palette_strip.h"

#include "app/game.h"
#include "assets/mesh.h"
#include "editor/editor.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const TileNames[] = {
    "hole", "floor", "ice", "conveyor toward -z", "conveyor toward +z", "conveyor toward -x", "conveyor toward +x",
    "magnet", "save tile",
};
const char* const ItemNames[] = {"nothing", "jump booster", "enemy", "save point"};
constexpr int32_t TileKinds = sizeof TileNames / sizeof TileNames[0];
constexpr int32_t ItemKinds = sizeof ItemNames / sizeof ItemNames[0];

// The strip in pixels: a square picture per row, its name beside it.
constexpr int32_t StripFromRight = 240; // the pictures' left edge, from the window's right edge
constexpr int32_t StripTop = 12;        // the first row's top, from the window's top
constexpr int32_t RowPitch = 32;
constexpr int32_t PictureSize = 28;
constexpr int32_t GroupGap = 30;        // room for the items' heading
constexpr int32_t NameGap = 8;
constexpr int32_t FramePad = 3;
// The pictures look down on the meshes at this angle, turned a little to show their sides.
constexpr float PicturePitch = 40.0f;
constexpr float PictureTurn = 30.0f;

constexpr Vector3 FrameColour{1.0f, 1.0f, 0.0f};       // the code a click paints
constexpr Vector3 OtherFrameColour{0.6f, 0.6f, 0.6f};  // the current code of the other layer
constexpr Vector3 NameColour{0.9f, 0.9f, 0.9f}; // not the white of the editor's own lines
constexpr Vector3 HeadingColour{0.7f, 0.85f, 1.0f};

float overlayX(int32_t pixel, int32_t width)
{
    return static_cast<float>(pixel) * 200.0f / static_cast<float>(width) - 100.0f;
}
float overlayY(int32_t pixel, int32_t height)
{
    return static_cast<float>(pixel) * 200.0f / static_cast<float>(height) - 100.0f;
}

// The mesh alone in the square, lit by nothing, in its texture's own colours.
void drawPicture(const Mesh& mesh, const PaletteRow& at)
{
    if (isEmpty(mesh.bounds))
        return;
    const Vector3 mid{(mesh.bounds.min.x + mesh.bounds.max.x) * 0.5f, (mesh.bounds.min.y + mesh.bounds.max.y) * 0.5f,
                      (mesh.bounds.min.z + mesh.bounds.max.z) * 0.5f};
    const float reach = std::max(reachFromOrigin(shifted(mesh.bounds, Vector3{-mid.x, -mid.y, -mid.z})), 1.0f);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glViewport(at.left, at.bottom, at.size, at.size);
    glScissor(at.left, at.bottom, at.size, at.size);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-reach, reach, -reach, reach, -4.0 * reach, 4.0 * reach);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(PicturePitch, 1.0f, 0.0f, 0.0f);
    glRotatef(PictureTurn, 0.0f, 1.0f, 0.0f);
    glTranslatef(-mid.x, -mid.y, -mid.z);
    const_cast<Mesh&>(mesh).render(nullptr);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void drawFrame(float x0, float y0, float x1, float y1, const Vector3& colour)
{
    glColor3f(colour.x, colour.y, colour.z);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// One group: a heading, then a row per code with its picture (none for code 0) and name.
void drawGroup(const Map::MeshList& meshes, const char* const* names, int32_t kinds, bool items, int32_t current,
               bool painted, const char* heading, int32_t width, int32_t height)
{
    // The overlay's model-view scales by 0.01: lines are drawn in overlay units.
    const PaletteRow first = paletteRow(width, height, items, 0);
    glColor3f(HeadingColour.x, HeadingColour.y, HeadingColour.z);
    drawText(overlayX(first.left, width), overlayY(first.bottom + first.size + NameGap, height), "%s", heading);
    for (int32_t code = 0; code < kinds; ++code) {
        const PaletteRow row = paletteRow(width, height, items, code);
        if (code > 0 && code <= static_cast<int32_t>(meshes.size()))
            drawPicture(*meshes[static_cast<size_t>(code - 1)], row);
        glColor3f(NameColour.x, NameColour.y, NameColour.z);
        drawText(overlayX(row.left + row.size + NameGap, width), overlayY(row.bottom + NameGap, height), "%s",
                 names[code]);
        if (code == current) {
            drawFrame(overlayX(row.left - FramePad, width), overlayY(row.bottom - FramePad, height),
                      overlayX(width - FramePad, width), overlayY(row.bottom + row.size + FramePad, height),
                      painted ? FrameColour : OtherFrameColour);
        }
    }
}
}

const char* tileName(int32_t code)
{
    return code >= 0 && code < TileKinds ? TileNames[code] : "unknown tile";
}

const char* itemName(int32_t code)
{
    return code >= 0 && code < ItemKinds ? ItemNames[code] : "unknown item";
}

PaletteRow paletteRow(int32_t width, int32_t height, bool items, int32_t code)
{
    const int32_t row = (items ? TileKinds : 0) + code;
    const int32_t top = height - StripTop - GroupGap - row * RowPitch - (items ? GroupGap : 0);
    return PaletteRow{width - StripFromRight, top - PictureSize, PictureSize};
}

bool PaletteStrip::handleKey(Editor& /*editor*/, int32_t /*key*/, int32_t /*modifiers*/)
{
    return false;
}

bool paletteRowAt(int32_t width, int32_t height, int32_t x, int32_t y, bool& items, int32_t& code)
{
    for (const bool group : {false, true}) {
        for (int32_t c = 0; c < (group ? ItemKinds : TileKinds); ++c) {
            const PaletteRow row = paletteRow(width, height, group, c);
            // The picture and its name, up to the window's edge, and half the gap around.
            const int32_t gap = (RowPitch - row.size) / 2;
            if (x >= row.left - FramePad && y >= row.bottom - gap && y < row.bottom + row.size + gap) {
                items = group;
                code = c;
                return true;
            }
        }
    }
    return false;
}

bool onPalette(int32_t width, int32_t height, int32_t x, int32_t y)
{
    const PaletteRow last = paletteRow(width, height, true, ItemKinds - 1);
    return x >= width - StripFromRight - FramePad && y >= last.bottom - GroupGap - NameGap && y < height;
}

bool PaletteStrip::step(Editor& editor, float /*dt*/, const FrameInput& input)
{
    Game& game = editor.game;
    const int32_t width = game.windowWidth, height = game.windowHeight;
    // Mouse rows count from the top, the strip's from the bottom.
    const int32_t x = input.mouseX, y = height - 1 - input.mouseY;
    const bool pressed = input.mouseButtons != 0;
    const bool wasHeld = buttonHeld;
    buttonHeld = pressed && onPalette(width, height, x, y);
    if (!buttonHeld)
        return wasHeld && pressed; // a press that started on the strip paints nothing when dragged off it
    bool items = false;
    int32_t code = 0;
    if (!wasHeld && paletteRowAt(width, height, x, y, items, code)) {
        (items ? game.currentItem : game.currentTile) = code;
        game.editItems = items;
        game.soundEvents.raise(SoundEditorPick);
    }
    return true;
}

void PaletteStrip::drawOverlay(const Editor& editor)
{
    const Game& game = editor.game;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int32_t width = viewport[2], height = viewport[3];
    if (game.world == nullptr || width <= 0 || height <= 0)
        return;
    drawGroup(game.world->tileMeshes, TileNames, TileKinds, false, game.currentTile, !game.editItems,
              "Tiles (Insert/Del)", width, height);
    drawGroup(game.world->itemMeshes, ItemNames, ItemKinds, true, game.currentItem, game.editItems,
              "Items (Home/End)", width, height);
    const PaletteRow last = paletteRow(width, height, true, ItemKinds - 1);
    glColor3f(NameColour.x, NameColour.y, NameColour.z);
    drawText(overlayX(last.left, width), overlayY(last.bottom - GroupGap, height), "F1: every editor key");
}
