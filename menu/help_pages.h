#pragma once

#include <cstdint>
#include <string>

class Game;

// F1's help in play, in two pages: the keys, then each tile and item as its own texture
// with what it does, and the pad's buttons. Tab or Page Down turns to the next page, Page
// Up back; the arrows are left to the steering, which goes on under the help.

constexpr int32_t HelpPageCount = 2;
constexpr int32_t HelpPageKeys = 0;
constexpr int32_t HelpPageTiles = 1;

// A press while the help shows: true when it turned the page.
bool turnHelpPage(Game& game, int32_t key);
// The open page, drawn over the play (overlay units, -100 .. 100).
void drawPlayHelp(Game& game);

// The tiles page's rows: a picture of the tile or item, then its rule beside it.
struct HelpTileRow {
    bool item;      // the item layer's code, else the tile layer's
    int32_t code;   // TileCode or ItemCode
    int32_t turns;  // quarter turns of the picture, anticlockwise: a conveyor's arrow its way
    const char* rule;
};
int32_t helpTileRowCount();
const HelpTileRow& helpTileRow(int32_t row);
// Where row's picture lies, in overlay units.
struct HelpPicture {
    float left, bottom, right, top;
};
HelpPicture helpPicture(int32_t row, int32_t windowWidth, int32_t windowHeight);
// The pad's lines on the tiles page, from the buttons the pad reads.
std::string padButtonLine(int32_t index);
