#include "editor/level_tools.h"

#include "app/game.h"
#include "editor/editor.h"
#include "scene/key_state.h"
#include "world/world.h"

#include <SDL.h>

namespace {
// The smallest level a shrink leaves: one cell each way.
constexpr int32_t SmallestSide = 1;
// A level added over one without cells gets this many each way.
constexpr int32_t NewLevelSide = 16;
// Level files are numbered with three digits.
constexpr int32_t MostLevels = 1000;

std::string sizeText(const LevelGrid& grid)
{
    return std::to_string(grid.width) + " x " + std::to_string(grid.depth);
}
}

std::string LevelTools::removeWarning(int32_t k)
{
    return "REMOVE LEVEL " + std::to_string(k) + "? Ctrl-Delete again removes it (Ctrl-Z brings it back)";
}

bool LevelTools::handleKey(Editor& editor, int32_t key, int32_t modifiers)
{
    if (!ctrlHeld(modifiers))
        return false;
    switch (key) {
    case SDLK_n:
        addLevelAbove(editor);
        return true;
    case SDLK_DELETE:
        removeLevel(editor);
        return true;
    case SDLK_RIGHT:
        resizeLevel(editor, 1, 0);
        return true;
    case SDLK_LEFT:
        resizeLevel(editor, -1, 0);
        return true;
    case SDLK_UP:
        resizeLevel(editor, 0, 1);
        return true;
    case SDLK_DOWN:
        resizeLevel(editor, 0, -1);
        return true;
    default:
        return false;
    }
}

bool LevelTools::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    return false;
}

void LevelTools::drawOverlay(const Editor& /*editor*/) {}

void LevelTools::addLevelAbove(Editor& editor)
{
    Game& game = editor.game;
    const Map* edited = editor.editedMap();
    if (edited == nullptr)
        return;
    if (game.world->levelCount() >= MostLevels) {
        editor.showNotice("NOT ADDED: the tower has its most levels", NoticeWarningColour);
        return;
    }
    // The new level takes the size of the one under it, so the designer sees where to paint.
    LevelChange change;
    change.kind = LevelAdded;
    change.level = game.editedLevel + 1;
    const bool sized = edited->width > 0 && edited->depth > 0;
    change.after = emptyGrid(sized ? edited->width : NewLevelSide, sized ? edited->depth : NewLevelSide);
    game.world->insertLevel(change.level, change.after);
    editor.history.recordLevelChange(change);
    game.editedLevel = change.level;
    game.placeEditorCameraOverLevel();
    editor.showNotice("Level " + std::to_string(change.level) + " added, " + sizeText(change.after) +
                          "; the levels above it moved up one",
                      NoticeDoneColour);
}

void LevelTools::removeLevel(Editor& editor)
{
    Game& game = editor.game;
    const int32_t k = game.editedLevel;
    if (game.world->level(k) == nullptr)
        return;
    if (game.world->levelCount() <= 1) {
        editor.showNotice("NOT REMOVED: the tower needs at least one level", NoticeWarningColour);
        return;
    }
    // Like leaving with unsaved edits: the first press only warns, and any other notice
    // (anything else done meanwhile) withdraws the warning.
    const std::string warning = removeWarning(k);
    if (editor.notice.text() != warning) {
        editor.guard.withdraw();
        editor.notice.showUntilReplaced(warning, NoticeWarningColour);
        return;
    }
    LevelChange change;
    change.kind = LevelRemoved;
    change.level = k;
    change.before = game.world->removeLevel(k);
    editor.history.recordLevelChange(change);
    editor.keepEditedLevelInTower();
    game.placeEditorCameraOverLevel();
    editor.showNotice("Level " + std::to_string(k) + " removed; the levels above it moved down one", NoticeDoneColour);
}

void LevelTools::resizeLevel(Editor& editor, int32_t edgeColumns, int32_t edgeRows)
{
    Map* level = editor.editedMap();
    if (level == nullptr)
        return;
    LevelChange change;
    change.kind = LevelResized;
    change.level = level->levelIndex;
    change.before = level->grid();
    const int32_t width = change.before.width + 2 * edgeColumns;
    const int32_t depth = change.before.depth + 2 * edgeRows;
    if (width < SmallestSide || depth < SmallestSide || width > MaxLevelSide || depth > MaxLevelSide) {
        editor.showNotice("NOT RESIZED: level " + std::to_string(change.level) + " is " + sizeText(change.before),
                          NoticeWarningColour);
        return;
    }
    // A level made by hand with no layers gets the two the editor paints.
    LevelGrid from = change.before;
    if (from.layerCount == 0)
        from = emptyGrid(from.width, from.depth);
    change.after = grownGrid(from, edgeColumns, edgeRows);
    level->setGrid(change.after);
    editor.history.recordLevelChange(change);
    editor.showNotice("Level " + std::to_string(change.level) + " is " + sizeText(change.after), NoticeDoneColour);
}
