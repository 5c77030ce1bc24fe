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
    done.push_back(std::move(stroke));
    stroke.clear();
    undone.clear();
}

bool EditorHistory::undo(World& world)
{
    endStroke();
    if (done.empty())
        return false;
    Change change = std::move(done.back());
    done.pop_back();
    for (auto it = change.rbegin(); it != change.rend(); ++it)
        putBack(world, *it, it->before);
    undone.push_back(std::move(change));
    return true;
}

bool EditorHistory::redo(World& world)
{
    endStroke();
    if (undone.empty())
        return false;
    Change change = std::move(undone.back());
    undone.pop_back();
    for (const CellEdit& edit : change)
        putBack(world, edit, edit.after);
    done.push_back(std::move(change));
    return true;
}

void EditorHistory::clear()
{
    done.clear();
    undone.clear();
    stroke.clear();
}
