#pragma once

#include "editor/editor_part.h"

#include <string>

// Changes of the tower's shape from the editor: Ctrl-N adds an empty level above the edited
// one, Ctrl-Delete (pressed twice) removes the edited level, and Ctrl with an arrow grows
// or shrinks it by a row of cells on two opposite edges. Each is one step of undo.
class LevelTools : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;

    // What the editor's keys call; each says on the notice line what it did.
    static void addLevelAbove(Editor& editor);
    // The first call warns; a second one in a row, with the warning still showing, removes.
    static void removeLevel(Editor& editor);
    // edgeColumns and edgeRows: +1 grows, -1 shrinks, on both edges of that axis.
    static void resizeLevel(Editor& editor, int32_t edgeColumns, int32_t edgeRows);

    // The warning the first Ctrl-Delete shows for level k.
    static std::string removeWarning(int32_t k);
};
