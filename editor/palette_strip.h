#pragma once

#include "editor/editor_part.h"

#include <cstdint>

// The tiles and items the editor paints, as pictures drawn from their own meshes and
// textures down the right edge of the window, each with its name; the current tile and
// item are framed, the one a click paints in yellow. Under them, where F1 shows every key.
// A click on a row picks its code (and the layer it paints); a click anywhere on the strip
// paints nothing behind it.
class PaletteStrip : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;

private:
    bool buttonHeld = false; // a button was held over the strip in the last frame
};

// The row under a window pixel (origin bottom-left): true, with its layer and code, when
// the pixel lies on a row's picture or name.
bool paletteRowAt(int32_t width, int32_t height, int32_t x, int32_t y, bool& items, int32_t& code);
// True when the pixel lies anywhere on the strip, headings and gaps included.
bool onPalette(int32_t width, int32_t height, int32_t x, int32_t y);

// What the designer calls each code: "ice", "conveyor toward -x", "save point".
const char* tileName(int32_t code);
const char* itemName(int32_t code);

// The strip's layout in window pixels (origin bottom-left), for a window width x height.
struct PaletteRow {
    int32_t left, bottom, size; // the picture's square
};
PaletteRow paletteRow(int32_t width, int32_t height, bool items, int32_t code);
