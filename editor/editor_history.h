#pragma once

#include "world/level_grid.h"

#include <cstdint>
#include <optional>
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

// A change of the tower's shape: a level added, removed or resized, with its grid before
// and after (an added level has none before, a removed one none after).
enum LevelChangeKind : int32_t {
    LevelAdded = 0,
    LevelRemoved = 1,
    LevelResized = 2,
};

struct LevelChange {
    int32_t kind = LevelAdded; // a LevelChangeKind
    int32_t level = 0;
    LevelGrid before;
    LevelGrid after;
};

// The editor's undo and redo. A change is everything one press of a mouse button did while
// the cursor passed over cells, on any level; it lives until the levels are read back
// from their files, which the editor answers by clearing the history.
class EditorHistory {
public:
    // A cell the editor just changed; joins the stroke in progress, or starts one.
    void record(const CellEdit& edit);
    // A level added, removed or resized: one change of its own.
    void recordLevelChange(const LevelChange& change);
    // Several level changes that undo and redo take back and forward as one, in order
    // (a recovery set brought back).
    void recordLevelChanges(std::vector<LevelChange> changes);
    // The button went up: the stroke becomes one change, and what was undone can no
    // longer be redone.
    void endStroke();
    // Puts the cells of the last change back (or forward again) on their levels, or the
    // tower back in its shape before (or after) a level change; the change's first cell (a
    // level change gives its level, with layer -1), or nothing when there is nothing to
    // undo (or redo).
    std::optional<CellEdit> undo(World& world);
    std::optional<CellEdit> redo(World& world);
    void clear();

    bool canUndo() const { return !done.empty() || !stroke.empty(); }
    bool canRedo() const { return !undone.empty(); }

private:
    // The cells of one stroke, or one level change.
    struct Change {
        std::vector<CellEdit> cells;
        std::vector<LevelChange> levels;
    };
    static void apply(World& world, const Change& change, bool forward);
    // What undo and redo name: the first cell, or the changed level with layer -1.
    static CellEdit firstOf(const Change& change);

    std::vector<Change> done;   // oldest first
    std::vector<Change> undone; // the most recently undone last
    std::vector<CellEdit> stroke; // the cells of the stroke in progress
};
