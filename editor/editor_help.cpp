/*
 * Shows or hides a list of the editor's keys with F1. handleKey flips shown, and drawOverlay draws
 * a dark box with one line of EditorKeyLines per HelpLineSpacing, from HelpTop down. The part
 * never touches the mouse or the cells.
 */
#include "editor/editor_help.h"

#include "scene/gl.h"
#include "scene/text.h"

#include <SDL.h>

const char* const EditorKeyLines[] = {
    "EDITOR KEYS (F1 hides them)",
    "Arrows: fly the camera    Q, A: down, up",
    "PgUp / PgDn: next / previous level",
    "Insert / Delete: next / previous tile",
    "Home / End: next / previous item",
    "Space: paint items or tiles",
    "Return: the edited level alone, or all levels",
    "Left button: paint    Right: pick    Middle: clear",
    "Shift + left drag: fill a rectangle",
    "Shift + middle drag: clear a rectangle",
    "Shift + right drag: select a rectangle",
    "Ctrl-C: copy the selection    Ctrl-V: paste at the mouse",
    "Ctrl-Z: undo    Ctrl-Y or Ctrl-Shift-Z: redo",
    "Ctrl-N: add an empty level above this one",
    "Ctrl-Delete, twice: remove this level",
    "Ctrl + Left / Right: level narrower / wider",
    "Ctrl + Down / Up: level shallower / deeper",
    "Ctrl-S: save the tower (all of it or nothing)",
    "F3: recovery list: bring back or delete kept edits",
    "F7: check the tower as it is in the editor",
    "  problems in red, the route to the top in blue,",
    "  the route's guards in orange",
    "Tab / Shift-Tab: next / previous problem, then",
    "  each step of the route and its guards' times",
    "F5: try out the edits from the cell under the mouse",
    "F9: export a tower file to your home folder",
    "Esc or Ctrl-E: leave the editor, or end a try-out",
};
// Counted from the array itself, so a line added to EditorKeyLines lengthens both the backing box
// and the drawing loop with nothing else to change.
const int EditorKeyLineCount = sizeof EditorKeyLines / sizeof EditorKeyLines[0];

namespace {
// In overlay units: under the editor's own lines and a two-line notice, left of the palette.
constexpr float HelpLeft = -98.0f;
constexpr float HelpRight = -8.0f;
constexpr float HelpTop = 36.0f;
constexpr float HelpLineSpacing = 5.0f;
constexpr float HelpMargin = 2.0f;
}

bool EditorHelp::handleKey(Editor& /*editor*/, int32_t key, int32_t /*modifiers*/)
{
    // Any other key returns false, so this part does not claim it.
    if (key != SDLK_F1)
        return false;
    shown = !shown;
    return true;
}

bool EditorHelp::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    // Always false: Editor::step ORs the parts' results into taken, and a true there would stop
    // the mouse buttons from painting.
    return false;
}

void EditorHelp::drawOverlay(const Editor& /*editor*/)
{
    if (!shown)
        return;
    // With the 27 lines this gives 36 - 5 × 27 = -99, one spacing below the last line at -94; the
    // box's top at HelpTop + HelpLineSpacing leaves one spacing above the first.
    const float bottom = HelpTop - HelpLineSpacing * static_cast<float>(EditorKeyLineCount);
    // A dark backing so the lines read over any level.
    glColor3f(0.05f, 0.05f, 0.15f);
    glRectf(HelpLeft - HelpMargin, bottom, HelpRight, HelpTop + HelpLineSpacing);
    glColor3f(1.0f, 1.0f, 1.0f);
    float y = HelpTop;
    for (int i = 0; i < EditorKeyLineCount; ++i, y -= HelpLineSpacing)
        drawText(HelpLeft, y, "%s", EditorKeyLines[i]);
}
