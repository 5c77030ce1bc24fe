#pragma once

#include "editor/editor_part.h"

#include <string>
#include <vector>

class World;

// One thing the tower check found, where it is: a level and a cell, or -1 for none.
struct CheckMark {
    int32_t level = -1;
    int32_t column = -1;
    int32_t row = -1;
    std::string text; // the check's own line for it
};

// The tower check over the levels as they are in the editor, unsaved edits and all.
std::vector<CheckMark> checkLevelsInEditor(const World& world);

// F7 checks the tower as the editor holds it: a marker on each finding's cell and the
// count on the notice line. Tab and Shift-Tab fly the camera to the next and previous
// finding and say what it is.
class CheckMarkers : public EditorPart {
public:
    bool handleKey(Editor& editor, int32_t key, int32_t modifiers) override;
    bool step(Editor& editor, float dt, const FrameInput& input) override;
    void drawOverlay(const Editor& editor) override;
    void drawOverWorld(const Editor& editor) override;

    // Shows these findings: markers, and the count on the notice line.
    void show(Editor& editor, std::vector<CheckMark> found);
    // Goes delta findings on (wrapping), flies the camera over it and shows its text.
    void go(Editor& editor, int32_t delta);

    std::vector<CheckMark> marks;
    int32_t chosen = -1; // the finding Tab went to last; -1 before the first Tab
};
