#pragma once

#include "editor/cell_line.h"
#include "editor/editor_part.h"
#include "world/level_grid.h"

// Rectangles of cells: with Shift held, dragging the left button fills one with the current
// tile or item, the middle button clears one, the right button selects one. Ctrl-C copies
// the selection with all its layers; Ctrl-V pastes it with its low corner at the cell under
// the mouse, clipped to the edited level. Each fill, clear and paste is one step of undo.
class RectangleTool : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;
    void drawOverWorld(const Editor& editor) override;

    // The cells from corner a to corner b of the edited level's layer get code.
    static void fill(Editor& editor, GridCell a, GridCell b, int32_t layer, int32_t code);
    // The selection on the edited level, every layer; false when none is set.
    bool copy(Editor& editor);
    // The copied cells with their low corner at `at`; cells off the level are left out.
    void paste(Editor& editor, GridCell at);

    // Shift and a button dragging on the edited level.
    enum Drag : int32_t { DragNone, DragFill, DragClear, DragSelect };
    Drag drag = DragNone;
    GridCell dragStart; // the cell the drag began on
    GridCell dragEnd;   // the cell under the mouse now
    bool selected = false;
    int32_t selectedLevel = 0;
    GridCell selectionStart, selectionEnd;
    LevelGrid clipboard; // empty until Ctrl-C
};
