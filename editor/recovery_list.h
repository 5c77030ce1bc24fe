#pragma once

#include "editor/editor_part.h"
#include "world/recovery_set.h"

#include <string>
#include <vector>

// The recovery list (F3): every recovery set of the tower, newest first, with its time and
// the levels it holds. Up and Down choose one, Return brings it back as unsaved edits of
// the open tower (its level count too; one undo takes it back), Delete pressed twice
// deletes it, F3 or Esc closes the list.
class RecoveryList : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;
    bool takesKeysFirst() const override { return shown; }

    // Reads the sets from the recovery folder and shows them.
    void open(Editor& editor);
    // Brings set back into the editor's tower as one change; false, with a notice, when
    // it cannot be read.
    static bool bringBack(Editor& editor, const RecoverySet& set);

    // One line of the list for a set: "2026-12-17 10:30:15  12 levels: 0, 3, 11".
    static std::string lineOf(const RecoverySet& set);

    bool shown = false;
    std::vector<RecoverySet> sets;
    size_t chosen = 0;
    bool deleteArmed = false; // Delete was pressed once on the chosen set
};
