/*
 * Keeps the editor's undo and redo history as two stacks of changes: done and undone. Cell edits
 * gather into the stroke in progress until endStroke turns them into one change. A level change
 * first closes any open stroke and then becomes a change of its own. Any new change empties the
 * undone stack. Undo and redo close the stroke, move the last change from one stack to the other,
 * apply it to the world, and name its first cell.
 */
#include "editor/editor_history.h"

#include "world/world.h"

namespace {
// A cell whose code the history sets back or forward; a level gone since does nothing.
void putBack(World& world, const CellEdit& edit, int32_t code)
{
    if (Map* level = world.level(edit.level))
        level->editCell(edit.x, edit.z, edit.layer, code);
}
}

void EditorHistory::record(const CellEdit& edit)
{
    // A stroke that passes a cell twice keeps the cell's first code as the one to go back to.
    for (CellEdit& earlier : stroke) {
        // A cell matches only on level, x, z and layer together. Only after moves, so a cell
        // painted 3→5 and then 5→7 becomes one edit 3→7: undo sets back 3 and redo sets 7.
        if (earlier.level == edit.level && earlier.x == edit.x && earlier.z == edit.z && earlier.layer == edit.layer) {
            earlier.after = edit.after;
            return;
        }
    }
    stroke.push_back(edit);
}

void EditorHistory::endStroke()
{
    if (stroke.empty())
        return;
    // A moved-from vector is left in a valid but unspecified state, so the clear is what makes the
    // next stroke start empty.
    done.push_back(Change{std::move(stroke), {}});
    stroke.clear();
    // A new change branches off from the history, so the undone changes can no longer be redone.
    undone.clear();
}

void EditorHistory::recordLevelChange(const LevelChange& change)
{
    endStroke();
    done.push_back(Change{{}, {change}});
    undone.clear();
}

void EditorHistory::recordLevelChanges(std::vector<LevelChange> changes)
{
    endStroke();
    if (changes.empty())
        return;
    done.push_back(Change{{}, std::move(changes)});
    undone.clear();
}

namespace {
void applyLevelChange(World& world, const LevelChange& change, bool forward)
{
    // Example: LevelAdded forward inserts its after grid, and LevelRemoved backward inserts its
    // before grid. Going backward on LevelAdded, or forward on LevelRemoved, removes the level.
    const bool adds = (change.kind == LevelAdded) == forward;
    switch (change.kind) {
    case LevelAdded:
    case LevelRemoved:
        if (adds)
            world.insertLevel(change.level, change.kind == LevelAdded ? change.after : change.before);
        else
            world.removeLevel(change.level);
        break;
    case LevelResized:
        if (Map* level = world.level(change.level))
            level->setGrid(forward ? change.after : change.before);
        break;
    }
}
}

void EditorHistory::apply(World& world, const Change& change, bool forward)
{
    if (forward) {
        for (const CellEdit& edit : change.cells)
            putBack(world, edit, edit.after);
        for (const LevelChange& level : change.levels)
            applyLevelChange(world, level, true);
        return;
    }
    // Undo runs the exact mirror of the forward order: levels last-to-first, then cells
    // last-to-first. Each insert or remove then meets the level numbering it was recorded against.
    for (auto it = change.levels.rbegin(); it != change.levels.rend(); ++it)
        applyLevelChange(world, *it, false);
    for (auto it = change.cells.rbegin(); it != change.cells.rend(); ++it)
        putBack(world, *it, it->before);
}

CellEdit EditorHistory::firstOf(const Change& change)
{
    if (!change.cells.empty())
        return change.cells.front();
    CellEdit level;
    // Layer -1 tells showChange that the tower's shape changed. Level 0 stands in when the change
    // has neither cells nor levels.
    level.level = change.levels.empty() ? 0 : change.levels.front().level;
    level.x = -1;
    level.z = -1;
    level.layer = -1;
    return level;
}

std::optional<CellEdit> EditorHistory::undo(World& world)
{
    // A stroke still open counts for canUndo, so it is closed first and becomes the change that is
    // undone.
    endStroke();
    if (done.empty())
        return std::nullopt;
    Change change = std::move(done.back());
    done.pop_back();
    apply(world, change, false);
    undone.push_back(std::move(change));
    // The change was moved into undone, so the first cell is read from its new place there.
    return firstOf(undone.back());
}

std::optional<CellEdit> EditorHistory::redo(World& world)
{
    endStroke();
    if (undone.empty())
        return std::nullopt;
    Change change = std::move(undone.back());
    undone.pop_back();
    apply(world, change, true);
    done.push_back(std::move(change));
    return firstOf(done.back());
}

void EditorHistory::clear()
{
    done.clear();
    undone.clear();
    stroke.clear();
}
