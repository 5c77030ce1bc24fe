#pragma once

#include <cstdint>
#include <vector>

class World;

// One cell that the editor changed, with its code before and after.
struct CellEdit {
    int32_t level = 0;
    int32_t x = 0;
    int32_t z = 0;
    int32_t layer = 0;
    int32_t before = 0;
    int32_t after = 0;
};

// The editor's undo and redo. A change is everything one press of a mouse button did while
// the cursor passed over cells, on any level; it lives until the levels are read back
// from their files, which the editor answers by clearing the history.
class EditorHistory {
public:
    // A cell the editor just changed; joins the stroke in progress, or starts one.
    void record(const CellEdit& edit);
    // The button went up: the stroke becomes one change, and what was undone can no
    // longer be redone.
    void endStroke();
    // Puts the cells of the last change back (or forward again) on their levels, which
    // count as edited; false when there is nothing to undo (or redo).
    bool undo(World& world);
    bool redo(World& world);
    void clear();

    bool canUndo() const { return !done.empty() || !stroke.empty(); }
    bool canRedo() const { return !undone.empty(); }

private:
    using Change = std::vector<CellEdit>;

    std::vector<Change> done;   // oldest first
    std::vector<Change> undone; // the most recently undone last
    Change stroke;              // the cells of the stroke in progress
};
