#pragma once

#include "editor/editor_part.h"

#include <string>

// F9 writes the tower as saved into a tower file in the home folder, to pass on. The tower
// check runs first; a tower it finds problems in is written only when F9 is pressed again
// with the files unchanged, and its tower file then says how many. Unsaved edits are not in
// the files: the editor asks for Ctrl-S first.
class TowerExportKey : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;

private:
    std::string heldFingerprint; // the tower held back for its problems; empty when none is
};
