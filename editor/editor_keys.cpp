#include "editor/editor.h"

#include "app/game.h"
#include "climb/summit.h"
#include "editor/editor_part.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "world/recovery_set.h"
#include "world/world.h"

#include <SDL.h>

// What each key press does in the editor, group by group, and what leaving it takes.

namespace {
// Played from the cursor, the player drops from this far above the chosen cell, as the
// start position lies above the floor of level 7.
constexpr float PlayFromCursorHeight = 300.0f;

std::string countOf(size_t count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string copiesOf(size_t count)
{
    return std::to_string(count) + (count == 1 ? " recovery copy" : " recovery copies");
}

std::string firstPart(const std::string& reason)
{
    return reason.substr(0, reason.find(';'));
}

// Where the first kept copy went, as the designer sees the folder.
std::string keptFolder(const SaveReport& report)
{
    if (report.kept.empty())
        return "";
    const std::string& copy = report.kept.front().copy;
    return folderAsSeen(copy.substr(0, copy.rfind('/')));
}

// What the notice line says after Ctrl-S. A save is all or nothing: when it is refused or
// fails, the first line names the file and why, the second says that nothing was written
// and where the edits are now.
std::string saveNotice(const SaveReport& report)
{
    if (report.allSaved() && report.savedCount == 0)
        return "NOTHING TO SAVE: no level has unsaved edits";
    if (report.allSaved())
        return "SAVED: " + countOf(static_cast<size_t>(report.savedCount), "level");
    const bool refused = !report.refused.empty();
    const LevelSaveFailure& first = refused ? report.refused.front() : report.notSaved.front();
    std::string text = "NOT SAVED: " + first.fileName;
    if (refused)
        text += " changed on disk since it was read" +
                (report.refused.size() > 1 ? " (and " + std::to_string(report.refused.size() - 1) + " more)" : "");
    else
        text += ": " + firstPart(first.reason);
    const bool finishedLater = first.reason.find("finished when") != std::string::npos;
    text += finishedLater ? "\nthe save is finished at the next start" : "\nnothing was written";
    if (refused && !report.kept.empty())
        text += "; your edits are kept in " + keptFolder(report) + " (F3)";
    else if (!finishedLater)
        text += "; your edits are only in the editor";
    return text;
}
}

void Editor::handleKey(int32_t key, int32_t modifiers)
{
    for (const auto& part : parts) {
        if (part->takesKeysFirst() && part->handleKey(*this, key, modifiers))
            return;
    }
    if (leaveKey(key, modifiers) || historyKey(key, modifiers) || choiceKey(key, modifiers) ||
        saveKey(key, modifiers))
        return;
    for (const auto& part : parts) {
        if (part->handleKey(*this, key, modifiers))
            return;
    }
}

bool Editor::leaveKey(int32_t key, int32_t modifiers)
{
    if (key == SDLK_ESCAPE || (key == SDLK_e && ctrlHeld(modifiers))) {
        leave();
        return true;
    }
    if (key == SDLK_F5) {
        const Map* level = editedMap();
        if (level == nullptr || !level->contains(cursorCell.x, cursorCell.z, LayerTiles)) {
            showNotice("Point the mouse at a cell of this level to play from it", NoticeWarningColour);
            return true;
        }
        // A start that dies at once, again and again, or drops a level, is no test of a level.
        const std::string cell = "cell (" + std::to_string(cursorCell.x) + ", " + std::to_string(cursorCell.z) +
                                 ") of level " + std::to_string(level->levelIndex);
        if (level->getCell(cursorCell.x, cursorCell.z, LayerTiles) == TileNone) {
            showNotice("NOT PLAYED: " + cell + " is a hole", NoticeWarningColour);
            return true;
        }
        if (level->layerCount > LayerItems && level->getCell(cursorCell.x, cursorCell.z, LayerItems) == ItemEnemy) {
            showNotice("NOT PLAYED: an enemy stands on " + cell, NoticeWarningColour);
            return true;
        }
        playFromCursor();
        return true;
    }
    return false;
}

bool Editor::historyKey(int32_t key, int32_t modifiers)
{
    if (!ctrlHeld(modifiers))
        return false;
    if (key == SDLK_z && shiftHeld(modifiers))
        redo();
    else if (key == SDLK_z)
        undo();
    else if (key == SDLK_y)
        redo();
    else
        return false;
    return true;
}

bool Editor::choiceKey(int32_t key, int32_t modifiers)
{
    // Ctrl-Delete removes the level instead.
    if (key == SDLK_DELETE && ctrlHeld(modifiers))
        return false;
    // The program refuses to start without levels, so the counts are never 0.
    const int32_t levels = game.world->levelCount();
    const auto tiles = static_cast<int32_t>(game.world->tileMeshes.size()) + 1;
    const auto items = static_cast<int32_t>(game.world->itemMeshes.size()) + 1;
    switch (key) {
    case SDLK_PAGEUP:
        game.editedLevel = cycle(game.editedLevel, 1, levels);
        game.placeEditorCameraOverLevel();
        return true;
    case SDLK_PAGEDOWN:
        game.editedLevel = cycle(game.editedLevel, -1, levels);
        game.placeEditorCameraOverLevel();
        return true;
    case SDLK_INSERT:
        game.currentTile = cycle(game.currentTile, 1, tiles);
        return true;
    case SDLK_DELETE:
        game.currentTile = cycle(game.currentTile, -1, tiles);
        return true;
    case SDLK_HOME:
        game.currentItem = cycle(game.currentItem, 1, items);
        return true;
    case SDLK_END:
        game.currentItem = cycle(game.currentItem, -1, items);
        return true;
    case SDLK_RETURN:
        game.hideInactiveLevels = !game.hideInactiveLevels;
        return true;
    case SDLK_SPACE:
        game.editItems = !game.editItems;
        return true;
    default:
        return false;
    }
}

bool Editor::saveKey(int32_t key, int32_t modifiers)
{
    if (key != SDLK_s || !ctrlHeld(modifiers))
        return false;
    save();
    return true;
}

void Editor::save()
{
    const SaveReport report = game.world->saveAll();
    showNotice(saveNotice(report), report.allSaved() ? NoticeDoneColour : NoticeWarningColour);
    game.soundEvents.raise(report.allSaved() ? SoundEditorSaved : SoundEditorRefused);
}

void Editor::undo()
{
    const std::optional<CellEdit> first = history.undo(*game.world);
    keepEditedLevelInTower();
    if (first) {
        showChange("Undone", *first);
        game.soundEvents.raise(SoundEditorUndo);
    } else {
        showNotice("Nothing to undo", NoticeWarningColour);
        game.soundEvents.raise(SoundEditorRefused);
    }
}

void Editor::redo()
{
    const std::optional<CellEdit> first = history.redo(*game.world);
    keepEditedLevelInTower();
    if (first) {
        showChange("Redone", *first);
        game.soundEvents.raise(SoundEditorRedo);
    } else {
        showNotice("Nothing to redo", NoticeWarningColour);
        game.soundEvents.raise(SoundEditorRefused);
    }
}

void Editor::showChange(const char* what, const CellEdit& first)
{
    if (first.layer < 0) {
        // A level added, removed or resized: the tower's shape, not a cell, changed.
        showNotice(std::string(what) + ": the shape of the tower at level " + std::to_string(first.level),
                   NoticeDoneColour);
        return;
    }
    if (first.level == game.editedLevel || game.world->level(first.level) == nullptr) {
        showNotice(what, NoticeDoneColour);
        return;
    }
    // A change out of view would go unseen: the editor goes to its level.
    game.editedLevel = first.level;
    game.placeEditorCameraOverLevel();
    showNotice(std::string(what) + " on level " + std::to_string(first.level) + ", cell (" + std::to_string(first.x) +
                   ", " + std::to_string(first.z) + ")",
               NoticeDoneColour);
}

void Editor::leave()
{
    if (!guard.mayLeave(*game.world, notice))
        return;
    const SaveReport kept = guard.kept();
    // Levels added, removed or renumbered and not saved are undone with the rest.
    game.world->restoreSavedShape();
    keepEditedLevelInTower();
    game.leaveEditor();
    // Said after the levels were read again, which clears the notice line.
    if (!kept.kept.empty()) {
        const std::string& copy = kept.kept.front().copy;
        notice.show("KEPT: " + copiesOf(kept.kept.size()) + " of unsaved edits in " +
                        folderAsSeen(copy.substr(0, copy.rfind('/'))) + "\nF3 in the editor brings them back",
                    NoticeDoneColour);
    }
}

// The try-out starts where the designer points, and a death brings the player back there.
void Editor::playFromCursor()
{
    const Map* level = editedMap();
    if (level == nullptr)
        return;
    Vector3 spot = level->cellCentre(cursorCell.x, cursorCell.z);
    spot.y += PlayFromCursorHeight;
    tryOut.start(game, spot, game.editedLevel);
}
