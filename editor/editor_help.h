#pragma once

#include "editor/editor_part.h"

// F1 in the editor: every editor key, over the middle of the window, until F1 again.
class EditorHelp : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;

    bool shown = false;
};

// The help's lines, top to bottom.
extern const char* const EditorKeyLines[];
extern const int EditorKeyLineCount;
