#include "menu/help_pages.h"

#include "app/game.h"
#include "assets/mesh.h"
#include "input/gamepad.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/map.h"
#include "world/world.h"

#include <SDL.h>

#include <iterator>
#include <vector>

namespace {
struct HelpLine {
    float y;
    const char* text;
};
// The keys page. Its lines keep the places they always had.
constexpr float HelpX = -80.0f;
const HelpLine KeyLines[] = {
    {95, "HELP"},
    {90, "Keys:"},
    {85, "Arrow keys: move"},
    {80, "SPACE: jump"},
    {75, "R: Back to the save point (counts as a death)"},
    {70, "P: pause menu  W,A,S,D: move too"},
    {65, "C: Switch camera mode  G: Ghost of the best climb on/off"},
    {60, "END: View from behind"},
    {55, "HOME: Reset camera"},
    {50, "Pad: stick or d-pad move, A jump, B camera, START menu"},
    {45, "CTRL-E: Editor (be careful!!)"},
    {40, "M: Sound  SHIFT-M: Music  -/=: Volume"},
    {35, "ESC: Menu (options, keys, what each tile does, quit)"},
    {30, "F1: This help (the clock stops while it shows)"},
};
// How to turn: under the keys page's goal line, beside the tiles page's heading.
constexpr float TurnHintY = 15.0f;
const char* const TurnHints[HelpPageCount] = {
    "TAB or PAGE DOWN: each tile and item, and the pad",
    "TAB or PAGE UP: back to the keys  F1: close",
};

// The tiles page: a heading, then a row per tile or item, then the pad.
constexpr float TilesHeadingY = 95.0f;
constexpr float FirstRowY = 86.0f;
constexpr float RowPitch = 7.0f;
constexpr float PictureHeight = 6.0f;
constexpr float RuleGap = 3.0f;
// The pad's lines, below the goal line that lingers after the landing and the message line.
constexpr float PadFirstY = -50.0f;
constexpr float PadPitch = 5.0f;
// A conveyor's arrow points up its picture, so the one toward -z (away, up the screen from
// where the follow camera looks) stands upright.
const HelpTileRow TileRows[] = {
    {false, TileBase, 0, "FLOOR: you walk and jump on it"},
    {false, TileIce, 0, "ICE: you keep sliding and cannot steer"},
    {false, TileUp, 0, "CONVEYOR (toward -z): carries you its arrow's way, whatever you steer"},
    {false, TileDown, 2, "CONVEYOR (toward +z): the same, toward you"},
    {false, TileLeft, 1, "CONVEYOR (toward -x): the same, to the left"},
    {false, TileRight, 3, "CONVEYOR (toward +x): the same, to the right"},
    {false, TileMagnet, 0, "MAGNET: half speed and no jumping while on it"},
    {false, TileSave, 0, "SAVE TILE: marks where a save point is; only the save point saves"},
    {true, ItemJump, 0, "BOOSTER: SPACE on it takes you up to the next level"},
    {true, ItemSavePoint, 0, "SAVE POINT: walk over it; your next life starts there"},
    {true, ItemEnemy, 0, "ENEMY: faster than you; its touch flings you off the tower"},
};
constexpr int32_t TileRowCount = static_cast<int32_t>(std::size(TileRows));
// A texture's corners (s, t), anticlockwise from the bottom left of an upright picture: the
// image library hands the image over bottom row first.
const float Corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr int32_t CornerCount = 4;
// Where a texture is missing: a grey frame.
constexpr float MissingGrey = 0.5f;

// What a pad button's key does in play.
const char* keyDoes(SDLKey key)
{
    switch (key) {
    case SDLK_SPACE: return "jump; start again when dead; choose on a menu";
    case SDLK_c: return "next camera view";
    case SDLK_p: return "pause menu, and back to the climb";
    default: return nullptr;
    }
}

const Mesh* meshOf(const Game& game, const HelpTileRow& row)
{
    if (!game.world)
        return nullptr;
    const Map::MeshList& meshes = row.item ? game.world->itemMeshes : game.world->tileMeshes;
    const size_t index = static_cast<size_t>(row.code - 1);
    return row.code >= 1 && index < meshes.size() ? meshes[index].get() : nullptr;
}

void drawPicture(int32_t texture, const HelpPicture& at, int32_t turns)
{
    const float x[CornerCount] = {at.left, at.right, at.right, at.left};
    const float y[CornerCount] = {at.bottom, at.bottom, at.top, at.top};
    if (texture <= 0) {
        glColor3f(MissingGrey, MissingGrey, MissingGrey);
        glBegin(GL_LINE_LOOP);
        for (int32_t c = 0; c < CornerCount; ++c)
            glVertex2f(x[c], y[c]);
        glEnd();
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    for (int32_t c = 0; c < CornerCount; ++c) {
        // Turning the picture anticlockwise takes each corner's texel from the corner after it.
        const float* st = Corners[(c + CornerCount - turns % CornerCount) % CornerCount];
        glTexCoord2f(st[0], st[1]);
        glVertex2f(x[c], y[c]);
    }
    glEnd();
    glPopAttrib();
}

void drawKeysPage()
{
    for (const HelpLine& line : KeyLines)
        drawOutlinedText(HelpX, line.y, "%s", line.text);
}

void drawTilesPage(Game& game)
{
    drawOutlinedText(HelpX, TilesHeadingY, "TILES AND ITEMS    %s", TurnHints[HelpPageTiles]);
    for (int32_t r = 0; r < TileRowCount; ++r) {
        const HelpPicture at = helpPicture(r, game.windowWidth, game.windowHeight);
        const Mesh* mesh = meshOf(game, TileRows[r]);
        drawPicture(mesh != nullptr ? mesh->texture : 0, at, TileRows[r].turns);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawOutlinedText(at.right + RuleGap, at.bottom, "%s", TileRows[r].rule);
    }
    const float padY = PadFirstY;
    drawOutlinedText(HelpX, padY, "PAD: stick or d-pad steer, and move through a menu");
    // Made once: a frame of play allocates nothing.
    static const std::vector<std::string> padLines = [] {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(PadButtonKeys)); ++i)
            lines.push_back(padButtonLine(i));
        return lines;
    }();
    for (size_t i = 0; i < padLines.size(); ++i)
        drawOutlinedText(HelpX, padY - PadPitch * static_cast<float>(i + 1), "%s", padLines[i].c_str());
}
}

int32_t helpTileRowCount()
{
    return TileRowCount;
}

const HelpTileRow& helpTileRow(int32_t row)
{
    return TileRows[row];
}

HelpPicture helpPicture(int32_t row, int32_t windowWidth, int32_t windowHeight)
{
    // Square on the window: as many pixels across as up.
    const float width = windowWidth > 0 ? PictureHeight * static_cast<float>(windowHeight) / static_cast<float>(windowWidth)
                                        : PictureHeight;
    const float bottom = FirstRowY - RowPitch * static_cast<float>(row);
    return HelpPicture{HelpX, bottom, HelpX + width, bottom + PictureHeight};
}

std::string padButtonLine(int32_t index)
{
    const PadButtonKey& button = PadButtonKeys[index];
    const char* does = keyDoes(button.key);
    return std::string("PAD ") + button.name + ": " +
           (does != nullptr ? does : std::string("as the key ") + SDL_GetKeyName(button.key));
}

bool turnHelpPage(Game& game, int32_t key)
{
    if (key == SDLK_TAB || key == SDLK_PAGEDOWN)
        game.helpPage = (game.helpPage + 1) % HelpPageCount;
    else if (key == SDLK_PAGEUP)
        game.helpPage = (game.helpPage + HelpPageCount - 1) % HelpPageCount;
    else
        return false;
    return true;
}

void drawPlayHelp(Game& game)
{
    glColor3f(1.0f, 1.0f, 1.0f);
    if (game.helpPage == HelpPageTiles) {
        drawTilesPage(game);
    } else {
        drawKeysPage();
        drawOutlinedText(HelpX, TurnHintY, "%s", TurnHints[HelpPageKeys]);
    }
}
