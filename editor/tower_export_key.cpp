/*
 * Exports the saved tower folder into a fresh tower file when F9 is pressed. handleKey refuses
 * while the world has unsaved edits, then builds an export request and reacts to one of three
 * outcomes: exported, held back for problems, or failed. heldFingerprint carries state from one
 * press to the next: after a hold-back it keeps the folder's fingerprint, and a later F9 whose
 * fingerprint matches sets force.
 */
#include "editor/tower_export_key.h"

#include "app/game.h"
#include "climb/climb_records.h"
#include "editor/editor.h"
#include "menu/tower_list.h"
#include "towerfile/tower_export.h"
#include "towerfile/tower_manifest.h"
#include "towerfile/tower_places.h"
#include "world/recovery_set.h"
#include "world/world.h"

#include <SDL.h>

bool TowerExportKey::handleKey(Editor& editor, int32_t key, int32_t /*modifiers*/)
{
    if (key != SDLK_F9)
        return false;
    Game& game = editor.game;
    if (game.world->hasUnsavedEdits()) {
        editor.showNotice("NOT EXPORTED: the tower has unsaved edits\nCtrl-S saves them, then F9 exports the tower",
                          NoticeWarningColour);
        game.soundEvents.raise(SoundEditorRefused);
        return true;
    }
    const std::string folder = towerPlacesNow().currentTower;
    const std::string fingerprint = towerFolderFingerprint(folder);
    const std::string name = towerNameOfFolder(folder);
    TowerExportRequest request;
    request.folder = folder;
    request.file = freshTowerFilePath(exportFolder(), name);
    request.shippedFolder = shippedTowerFolder();
    request.name = name;
    request.author = authorName();
    // Force only when the previous press was held back and the fingerprint taken now equals the
    // one kept then; an empty held value never forces.
    request.force = !heldFingerprint.empty() && heldFingerprint == fingerprint;
    const TowerExportResult result = exportTower(request);
    // Any outcome other than a hold-back clears the held fingerprint, so the next export runs the
    // check again without force.
    heldFingerprint = result.heldForProblems ? fingerprint : "";
    if (result.exported) {
        editor.showNotice("EXPORTED: " + folderAsSeen(request.file) + "\nthe tower " +
                              (result.problems == 0 ? "is sound" : "has " + problemsText(result.problems)),
                          NoticeDoneColour);
        game.soundEvents.raise(SoundEditorSaved);
    } else if (result.heldForProblems) {
        editor.showNotice("NOT EXPORTED: the tower check finds " + problemsText(result.problems) +
                              "\nF7 shows them; F9 again exports the tower as it is",
                          NoticeWarningColour);
        game.soundEvents.raise(SoundEditorRefused);
    } else {
        // Shows the failure line from two characters past its first colon onward.
        editor.showNotice("NOT EXPORTED\n" + result.line.substr(result.line.find(':') + 2), NoticeWarningColour);
        game.soundEvents.raise(SoundEditorRefused);
    }
    return true;
}

bool TowerExportKey::step(Editor& /*editor*/, float /*dt*/, const FrameInput& /*input*/)
{
    return false;
}

void TowerExportKey::drawOverlay(const Editor& /*editor*/) {}
