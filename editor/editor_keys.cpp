#include "editor/editor.h"

#include "app/game.h"
#include "editor/editor_part.h"
#include "scene/camera.h"
#include "scene/key_state.h"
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

// What the notice line says after Ctrl-S: the whole of it, or the first level that was
// not saved with the first part of its reason and how many others were not.
std::string saveNotice(const SaveReport& report)
{
    if (report.allSaved())
        return "SAVED: all " + countOf(static_cast<size_t>(report.savedCount), "level");
    const LevelSaveFailure& first = report.notSaved.front();
    std::string text = "NOT SAVED: " + first.fileName + ", " + first.reason.substr(0, first.reason.find(';'));
    if (report.notSaved.size() > 1)
        text += "; and " + countOf(report.notSaved.size() - 1, "other level");
    return text;
}
}

void Editor::handleKey(int32_t key, int32_t modifiers)
{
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
        leave(false);
        return true;
    }
    if (key == SDLK_F5) {
        const Map* level = editedMap();
        if (level == nullptr || !level->contains(level->cursorX, level->cursorZ, LayerTiles)) {
            showNotice("Point the mouse at a cell of this level to play from it", NoticeWarningColour);
            return true;
        }
        leave(true);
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
}

void Editor::undo()
{
    const bool undone = history.undo(*game.world);
    keepEditedLevelInTower();
    if (undone)
        showNotice("Undone", NoticeDoneColour);
    else
        showNotice("Nothing to undo", NoticeWarningColour);
}

void Editor::redo()
{
    const bool redone = history.redo(*game.world);
    keepEditedLevelInTower();
    if (redone)
        showNotice("Redone", NoticeDoneColour);
    else
        showNotice("Nothing to redo", NoticeWarningColour);
}

void Editor::leave(bool fromCursor)
{
    if (!guard.mayLeave(*game.world, notice))
        return;
    // Levels added, removed or renumbered and not saved are undone with the rest; the
    // level read back under the edited number keeps the cursor for F5.
    const Map* before = editedMap();
    const int32_t cursorX = before ? before->cursorX : -1, cursorZ = before ? before->cursorZ : -1;
    game.world->restoreSavedShape();
    keepEditedLevelInTower();
    if (Map* after = editedMap()) {
        after->cursorX = cursorX;
        after->cursorZ = cursorZ;
    }
    if (fromCursor)
        playFromCursor();
    else
        game.leaveEditor();
}

bool Editor::closeRequested()
{
    game.world->keepUnsavedEdits();
    return true;
}

// The new game starts where the designer points, and a death brings the player back there.
void Editor::playFromCursor()
{
    const Map* level = editedMap();
    if (level == nullptr)
        return;
    Vector3 spot = level->cellCentre(level->cursorX, level->cursorZ);
    spot.y += PlayFromCursorHeight;
    const int32_t spotLevel = game.editedLevel;
    game.leaveEditor();
    game.placePlayer(spot);
    game.respawnPosition = spot;
    game.respawnLevel = spotLevel;
    // The follow camera starts at the player instead of flying there from the old start.
    const Vector3& offset = game.cameraOffset;
    game.followCamera->position = Vector3{spot.x + offset.x, spot.y + offset.y, spot.z + offset.z};
    game.followCamera->target = spot;
    game.cameraVelocity = Vector3{};
}
