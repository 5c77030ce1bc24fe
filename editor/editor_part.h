#pragma once

#include <cstdint>

class Editor;
struct FrameInput;

// A tool of the editor with keys, a frame and overlay lines of its own. The editor asks its
// parts after its own keys and before its own mouse buttons, in the order they were added.
class EditorPart {
public:
    virtual ~EditorPart() = default;

    // A key press in the editor that the editor's own keys left alone; true when it was
    // this part's.
    virtual bool handleKey(Editor& editor, int32_t key, int32_t modifiers) = 0;
    // Every editor frame, once the cursor cell is set; true when the part took this frame's
    // mouse buttons, so that they do not also paint, pick or clear.
    virtual bool step(Editor& editor, float dt, const FrameInput& input) = 0;
    // After the editor's own overlay lines and notice line.
    virtual void drawOverlay(const Editor& editor) = 0;
    // True while the part takes every key before the editor's own (a list that is open);
    // the arrows then fly no camera.
    virtual bool takesKeysFirst() const { return false; }
    // After the tower, in world coordinates, without lights or textures.
    virtual void drawOverWorld(const Editor& /*editor*/) {}
};
