/*
 * Adds Shift-drag rectangles and a copy-paste clipboard on top of the editor's cell edits. step
 * starts a drag when Shift and a mouse button are down, follows the cell under the cursor while
 * that button stays held, and on release either records the selection or calls fill. handleKey
 * serves Ctrl-C and Ctrl-V through copy and paste. Every cell change goes through editor.editCell,
 * and each fill, clear or paste ends with history.endStroke. drawOverWorld frames the drag in
 * progress, or when idle the selection if it lies on the edited level.
 */
#include "editor/rectangle_tool.h"

#include "app/game.h"
#include "editor/editor.h"
#include "editor/editor_drawing.h"
#include "scene/key_state.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>

namespace {
std::string cellsText(const LevelGrid& grid)
{
    return std::to_string(grid.width) + " x " + std::to_string(grid.depth);
}

bool shiftKeyHeld(const uint8_t* keys)
{
    return held(keys, SDLK_LSHIFT) || held(keys, SDLK_RSHIFT);
}
}

// Ctrl-C and Ctrl-V are reported as handled whatever their outcome; keys without Ctrl are left to
// other parts.
bool RectangleTool::handleKey(Editor& editor, int32_t key, int32_t modifiers)
{
    if (!ctrlHeld(modifiers))
        return false;
    if (key == SDLK_c) {
        if (!copy(editor))
            editor.showNotice("Nothing selected: Shift and the right button drag a selection", NoticeWarningColour);
        return true;
    }
    if (key == SDLK_v) {
        const Map* level = editor.editedMap();
        // With a clipboard but no edited level, Ctrl-V does nothing and shows no notice.
        if (clipboard.cells.empty())
            editor.showNotice("Nothing copied: Ctrl-C copies the selection", NoticeWarningColour);
        else if (level != nullptr)
            paste(editor, GridCell{editor.cursorCell.x, editor.cursorCell.z});
        return true;
    }
    return false;
}

bool RectangleTool::step(Editor& editor, float /*dt*/, const FrameInput& input)
{
    const Map* level = editor.editedMap();
    const GridCell here{editor.cursorCell.x, editor.cursorCell.z};
    const uint8_t buttons = input.mouseButtons;
    // The drag's kind is fixed on its first frame; Shift only has to be held then, and buttons
    // pressed later do not change the kind.
    if (drag == DragNone) {
        if (!shiftKeyHeld(input.keys) || buttons == 0)
            return false;
        // The same order as the plain buttons: left, then right, then middle.
        drag = (buttons & SDL_BUTTON_LMASK) ? DragFill : (buttons & SDL_BUTTON_RMASK) ? DragSelect : DragClear;
        dragStart = here;
    }
    dragEnd = here;
    const uint8_t dragButton = drag == DragFill ? SDL_BUTTON_LMASK : drag == DragSelect ? SDL_BUTTON_RMASK
                                                                                        : SDL_BUTTON_MMASK;
    // Only the button that started the drag counts: while it is held the drag goes on and step
    // reports the input as taken.
    if ((buttons & dragButton) != 0)
        return true;
    // The button went up: the rectangle is done.
    const int32_t layer = editor.cursorCell.layer;
    // The selection keeps its level's index, so it outlives a change of edited level and is framed
    // only on its own level.
    if (drag == DragSelect) {
        selected = true;
        selectedLevel = level->levelIndex;
        selectionStart = dragStart;
        selectionEnd = dragEnd;
        editor.showNotice("Selected; Ctrl-C copies it", NoticeDoneColour);
    } else {
        // Uses the cursor's layer and code at the moment of release; the middle button writes code
        // 0.
        fill(editor, dragStart, dragEnd, layer, drag == DragFill ? editor.cursorCell.code : 0);
    }
    drag = DragNone;
    return true;
}

// Walks only the part of the rectangle inside the level: corners (-3, 2) and (4, 5) on a level 3
// cells wide walk x 0 to 2, z 2 to 5; changed counts only the cells editCell reports as changed.
void RectangleTool::fill(Editor& editor, GridCell a, GridCell b, int32_t layer, int32_t code)
{
    const Map* level = editor.editedMap();
    // Only the part of the rectangle on the level is walked.
    const int32_t x0 = std::max(std::min(a.x, b.x), 0), x1 = std::min(std::max(a.x, b.x), level->width - 1);
    const int32_t z0 = std::max(std::min(a.z, b.z), 0), z1 = std::min(std::max(a.z, b.z), level->depth - 1);
    int32_t changed = 0;
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x)
            changed += editor.editCell(x, z, layer, code) ? 1 : 0;
    }
    editor.history.endStroke();
    editor.showNotice(std::to_string(changed) + (changed == 1 ? " cell " : " cells ") + (code == 0 ? "cleared" : "filled"),
                      NoticeDoneColour);
}

bool RectangleTool::copy(Editor& editor)
{
    const Map* level = editor.game.world->level(selectedLevel);
    if (!selected || level == nullptr)
        return false;
    const int32_t x0 = std::max(std::min(selectionStart.x, selectionEnd.x), 0);
    const int32_t x1 = std::min(std::max(selectionStart.x, selectionEnd.x), level->width - 1);
    const int32_t z0 = std::max(std::min(selectionStart.z, selectionEnd.z), 0);
    const int32_t z1 = std::min(std::max(selectionStart.z, selectionEnd.z), level->depth - 1);
    // A selection lying wholly off the level, which can happen after the level shrank, copies
    // nothing.
    if (x1 < x0 || z1 < z0)
        return false;
    // Cells are stored layer by layer, each layer row by row in z, each row in x.
    clipboard = emptyGrid(x1 - x0 + 1, z1 - z0 + 1, level->layerCount);
    size_t i = 0;
    for (int32_t layer = 0; layer < clipboard.layerCount; ++layer) {
        for (int32_t z = z0; z <= z1; ++z) {
            for (int32_t x = x0; x <= x1; ++x)
                clipboard.cells[i++] = level->getCell(x, z, layer);
        }
    }
    editor.showNotice("Copied " + cellsText(clipboard) + " cells; Ctrl-V pastes them at the mouse", NoticeDoneColour);
    return true;
}

// Every layer and every cell of the clipboard is written, code 0 included, so empty copied cells
// clear their targets; cells past the level's edges are passed to editCell without clipping here.
void RectangleTool::paste(Editor& editor, GridCell at)
{
    for (int32_t layer = 0; layer < clipboard.layerCount; ++layer) {
        for (int32_t z = 0; z < clipboard.depth; ++z) {
            for (int32_t x = 0; x < clipboard.width; ++x)
                editor.editCell(at.x + x, at.z + z, layer, gridCell(clipboard, x, z, layer));
        }
    }
    editor.history.endStroke();
    editor.showNotice("Pasted " + cellsText(clipboard) + " cells", NoticeDoneColour);
}

void RectangleTool::drawOverlay(const Editor& /*editor*/) {}

void RectangleTool::drawOverWorld(const Editor& editor)
{
    // The drag frame uses the raw corners, which can lie outside the level.
    if (const Map* level = editor.editedMap(); level != nullptr && drag != DragNone)
        drawCellsFrame(*level, dragStart.x, dragStart.z, dragEnd.x, dragEnd.z,
                       drag == DragSelect ? SelectionColour : FillFrameColour);
    if (const Map* level = editor.game.world->level(selectedLevel);
        level != nullptr && selected && drag == DragNone && selectedLevel == editor.game.editedLevel)
        drawCellsFrame(*level, selectionStart.x, selectionStart.z, selectionEnd.x, selectionEnd.z, SelectionColour);
}
