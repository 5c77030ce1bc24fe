/*
 * Shows the recovery sets kept in the tower's recovery folder and can bring a chosen set back into
 * the open world as unsaved edits. open fills sets and resets the choice. handleKey then moves
 * chosen, brings a set back, or deletes one after a two-press arm. drawOverlay paints a window of
 * at most ShownSets lines that scrolls with chosen. bringBack reads the set's grids, grows or
 * shrinks the world to the set's level count, replaces each level grid that differs, and records
 * all of it as one list of level changes, so a single undo reverses the whole restore.
 */
#include "editor/recovery_list.h"

#include "app/game.h"
#include "editor/editor.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>

namespace {
// In overlay units, where the key help stands: under the editor's lines and a notice.
constexpr float ListLeft = -98.0f;
constexpr float ListRight = 60.0f;
constexpr float ListTop = 36.0f;
constexpr float ListLineSpacing = 5.0f;
constexpr float ListMargin = 2.0f;
// Sets shown at once; the list scrolls to keep the chosen one in view.
constexpr size_t ShownSets = 12;
// Levels named on a set's line before the rest are counted.
constexpr size_t NamedLevels = 6;
// A level the set's count asks for and the set lacks comes back empty, this many cells a side.
constexpr int32_t MissingLevelSide = 16;
}

// Builds the time, then the recorded level count (a negative levelCount means none was recorded),
// then up to NamedLevels level numbers and a count of the rest: levelCount 12 with levels 0 to 8
// gives "time  12 levels, levels 0, 1, 2, 3, 4, 5 and 3 more".
std::string RecoveryList::lineOf(const RecoverySet& set)
{
    std::string line = set.time + "  ";
    if (set.levelCount >= 0)
        line += std::to_string(set.levelCount) + " levels, ";
    line += set.levels.size() == 1 ? "level " : "levels ";
    for (size_t i = 0; i < set.levels.size() && i < NamedLevels; ++i)
        line += (i == 0 ? "" : ", ") + std::to_string(set.levels[i]);
    if (set.levels.size() > NamedLevels)
        line += " and " + std::to_string(set.levels.size() - NamedLevels) + " more";
    return line;
}

void RecoveryList::open(Editor& editor)
{
    // The folder is read again on every open, so a set written since the last open is listed, and
    // the choice starts at the first set.
    sets = listRecoverySets(editor.game.world->recoveryFolder());
    chosen = 0;
    deleteArmed = false;
    shown = true;
    // The list opens even when empty; the notice names the folder that was searched.
    if (sets.empty())
        editor.showNotice("RECOVERY: nothing kept in " + folderAsSeen(editor.game.world->recoveryFolder()),
                          NoticeDoneColour);
}

bool RecoveryList::bringBack(Editor& editor, const RecoverySet& set)
{
    std::vector<LevelGrid> grids;
    const std::string problem = readRecoverySet(set, grids);
    // A non-empty problem means the read failed, and the world is left untouched.
    if (!problem.empty()) {
        editor.showNotice("NOT BROUGHT BACK: " + problem, NoticeWarningColour);
        return false;
    }
    World& world = *editor.game.world;
    // A set with no recorded count keeps the world's own count, so only the levels it lists
    // change.
    const int32_t count = set.levelCount >= 0 ? set.levelCount : world.levelCount();
    // Gives the set's grid for level k when the set lists k, else otherwise; grids[i] is taken as
    // the grid of set.levels[i].
    auto gridFor = [&](int32_t k, const LevelGrid& otherwise) {
        for (size_t i = 0; i < set.levels.size(); ++i) {
            if (set.levels[i] == k)
                return grids[i];
        }
        return otherwise;
    };
    std::vector<LevelChange> changes;
    // Levels are removed from the end, and never the last one, even when count is zero or less;
    // each removed grid is kept in before so that undo can restore it.
    while (world.levelCount() > count && world.levelCount() > 1) {
        LevelChange change;
        change.kind = LevelRemoved;
        change.level = world.levelCount() - 1;
        change.before = world.removeLevel(change.level);
        changes.push_back(std::move(change));
    }
    // An added level the set lists arrives with its kept grid, and any other arrives empty: a
    // world of 3 levels and a set of count 5 listing only level 4 gets an empty 16 by 16 level 3
    // and the kept level 4.
    while (world.levelCount() < count) {
        LevelChange change;
        change.kind = LevelAdded;
        change.level = world.levelCount();
        change.after = gridFor(change.level, emptyGrid(MissingLevelSide, MissingLevelSide));
        world.insertLevel(change.level, change.after);
        changes.push_back(std::move(change));
    }
    // A level just added with its kept grid already compares equal here and is skipped, so it is
    // not recorded twice; a listed level the world lacks is skipped too.
    for (size_t i = 0; i < set.levels.size(); ++i) {
        Map* level = world.level(set.levels[i]);
        if (level == nullptr || level->grid() == grids[i])
            continue;
        LevelChange change;
        change.kind = LevelResized;
        change.level = set.levels[i];
        change.before = level->grid();
        change.after = grids[i];
        level->setGrid(grids[i]);
        changes.push_back(std::move(change));
    }
    // Every change goes into one record, so one Ctrl-Z undoes the restore, level count included.
    editor.history.recordLevelChanges(std::move(changes));
    editor.keepEditedLevelInTower();
    editor.showNotice("BROUGHT BACK: the edits of " + set.time + " (unsaved)\nCtrl-S saves them, Ctrl-Z takes them back",
                      NoticeDoneColour);
    return true;
}

bool RecoveryList::handleKey(Editor& editor, int32_t key, int32_t /*modifiers*/)
{
    if (key == SDLK_F3 && !shown) {
        open(editor);
        return true;
    }
    if (!shown)
        return false;
    // The arm is read and cleared before any key is handled, so any key other than a second Delete
    // disarms it, Up and Down included.
    const bool armed = deleteArmed;
    deleteArmed = false;
    switch (key) {
    case SDLK_F3:
    case SDLK_ESCAPE:
        shown = false;
        return true;
    case SDLK_UP:
        chosen = chosen > 0 ? chosen - 1 : chosen;
        return true;
    case SDLK_DOWN:
        chosen = chosen + 1 < sets.size() ? chosen + 1 : chosen;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // When bringing back fails, the list stays open under the warning.
        if (chosen < sets.size() && bringBack(editor, sets[chosen]))
            shown = false;
        return true;
    case SDLK_DELETE:
        if (chosen >= sets.size())
            return true;
        if (!armed) {
            deleteArmed = true;
            editor.showNotice("Delete again deletes the set of " + sets[chosen].time, NoticeWarningColour);
            return true;
        }
        if (const std::string problem = deleteRecoverySet(sets[chosen]); !problem.empty()) {
            editor.showNotice("NOT DELETED: " + problem, NoticeWarningColour);
            return true;
        }
        editor.showNotice("DELETED: the set of " + sets[chosen].time, NoticeDoneColour);
        // After a delete the list is read again; chosen keeps its index, or moves to the new last
        // set when it pointed past the end, or to 0 when nothing is left.
        sets = listRecoverySets(editor.game.world->recoveryFolder());
        chosen = chosen < sets.size() ? chosen : (sets.empty() ? 0 : sets.size() - 1);
        return true;
    default:
        // Every other key waits until the list is closed.
        return true;
    }
}

bool RecoveryList::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    // An open list takes the mouse buttons too: a click meant for it paints nothing.
    return shown;
}

void RecoveryList::drawOverlay(const Editor& editor)
{
    if (!shown)
        return;
    // Scrolls only as far as needed to keep chosen on the last shown line: chosen 15 gives first
    // 4, showing sets 4 to 15.
    const size_t first = chosen >= ShownSets ? chosen - ShownSets + 1 : 0;
    // Adds the two heading lines; with no sets, first is 0 and only the headings are counted.
    const size_t lines = std::min(sets.size() - first, ShownSets) + 2;
    const float bottom = ListTop - ListLineSpacing * static_cast<float>(lines);
    glColor3f(0.05f, 0.05f, 0.15f);
    glRectf(ListLeft - ListMargin, bottom, ListRight, ListTop + ListLineSpacing);
    glColor3f(1.0f, 1.0f, 1.0f);
    float y = ListTop;
    drawText(ListLeft, y, "RECOVERY in %s (F3 closes)",
             folderAsSeen(editor.game.world->recoveryFolder()).c_str());
    y -= ListLineSpacing;
    drawText(ListLeft, y, "%s", sets.empty() ? "nothing kept" : "Up/Down: choose  Return: bring back  Delete twice: delete");
    for (size_t i = first; i < sets.size() && i < first + ShownSets; ++i) {
        y -= ListLineSpacing;
        if (i == chosen)
            glColor3f(1.0f, 1.0f, 0.0f);
        else
            glColor3f(1.0f, 1.0f, 1.0f);
        drawText(ListLeft, y, "%s %s", i == chosen ? ">" : " ", lineOf(sets[i]).c_str());
    }
}
