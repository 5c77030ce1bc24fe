#include "app/game.h"

#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <SDL.h>

#include <string>

// The level editor: a free camera over the frozen tower, the mouse pointing at a cell
// of the edited level, and the buttons painting, picking and clearing it.

namespace {
constexpr float FlightSpeed = 600.0f; // per axis, units per second
constexpr float FlightRate = 10.0f;   // how fast the flight speed follows the keys
// The editor camera hovers this far above the floor of the edited level.
constexpr int32_t EditorCameraLevels = 2;
constexpr float EditorCameraDrop = 10.0f;
constexpr Vector3 FloorNormal{0.0f, 1.0f, 0.0f};

// The overlay runs down the left edge, one line every EditorLineSpacing overlay units.
constexpr float EditorTextX = -100.0f;
constexpr float EditorTextTop = 95.0f;
constexpr float EditorLineSpacing = 5.0f;

bool held(const uint8_t* keys, SDLKey key)
{
    return keys != nullptr && keys[key] != 0;
}

// -FlightSpeed while the first key is held, else +FlightSpeed while the second is, else 0.
float flightGoal(const uint8_t* keys, SDLKey negative, SDLKey positive)
{
    if (held(keys, negative))
        return -FlightSpeed;
    if (held(keys, positive))
        return FlightSpeed;
    return 0.0f;
}

// How long a notice stays under the overlay.
constexpr float NoticeSeconds = 5.0f;

const char* const UnsavedChangesNotice = "UNSAVED CHANGES: Ctrl-S saves, Esc again leaves without saving";

const char* onOff(bool value)
{
    return value ? "on" : "off";
}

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

void Game::showNotice(const std::string& text, const Vector3& colour)
{
    notice = text;
    noticeColour = colour;
    noticeTimeLeft = NoticeSeconds;
    leaveWarned = false;
    keepingFailed = false;
}

void Game::clearNotice()
{
    notice.clear();
    noticeTimeLeft = 0.0f;
    leaveWarned = false;
    keepingFailed = false;
}

void Game::forgetEditorSession()
{
    editorHistory.clear();
    clearNotice();
}

void Game::saveFromEditor()
{
    const SaveReport report = world->saveAll();
    showNotice(saveNotice(report), report.allSaved() ? NoticeDoneColour : NoticeWarningColour);
}

bool Game::mayLeaveEditor()
{
    if (!world->hasUnsavedEdits())
        return true;
    if (leaveWarned && keepingFailed)
        return true;
    if (leaveWarned) {
        const SaveReport kept = world->keepUnsavedEdits();
        if (kept.allSaved())
            return true;
        // Without a recovery copy, leaving would lose the edits: one more warning first.
        const LevelSaveFailure& first = kept.notSaved.front();
        showNotice("NOT KEPT: " + first.fileName + " " + first.reason.substr(0, first.reason.find(';')) +
                       "; Esc again leaves anyway",
                   NoticeWarningColour);
        leaveWarned = true;
        keepingFailed = true;
        return false;
    }
    showNotice(UnsavedChangesNotice, NoticeWarningColour);
    leaveWarned = true;
    return false;
}

void Game::undoEdit()
{
    if (editorHistory.undo(*world))
        showNotice("Undone", NoticeDoneColour);
    else
        showNotice("Nothing to undo", NoticeWarningColour);
}

void Game::redoEdit()
{
    if (editorHistory.redo(*world))
        showNotice("Redone", NoticeDoneColour);
    else
        showNotice("Nothing to redo", NoticeWarningColour);
}

void Game::placeEditorCameraOverLevel()
{
    editorCamera->position.y =
        static_cast<float>((editedLevel + EditorCameraLevels) * FloorHeight - static_cast<double>(EditorCameraDrop));
}

void Game::editorStep(float dt, const FrameInput& input)
{
    Map* level = world->level(editedLevel);
    // The unsaved-edits warning stays for as long as the next leave key would leave.
    if (noticeTimeLeft > 0.0f && !leaveWarned) {
        noticeTimeLeft -= dt;
        if (noticeTimeLeft <= 0.0f)
            notice.clear();
    }

    // The point of the edited level's floor under the mouse.
    editorCamera->applyView();
    const Vector3 dir = mouseRayDirection(input.mouseX, input.mouseY);
    const Vector3 eye = editorCamera->position;
    const Vector3 ahead{eye.x + dir.x, eye.y + dir.y, eye.z + dir.z};
    editorCursor = intersectLinePlane(eye, ahead, FloorNormal, static_cast<float>(-FloorHeight * editedLevel));

    if (level != nullptr) {
        int32_t column, row;
        level->cellOf(editorCursor.x, editorCursor.z, column, row);
        const int32_t layer = editItems ? LayerItems : LayerTiles;
        const int32_t code = editItems ? currentItem : currentTile;
        level->cursorX = column;
        level->cursorZ = row;
        level->cursorLayer = layer;
        level->cursorCode = code;

        // A change of a cell is remembered for undo; a warning about unsaved edits no
        // longer tells the whole story, so it goes.
        auto edit = [&](int32_t value) {
            const int32_t before = level->getCell(column, row, layer);
            if (!level->editCell(column, row, layer, value))
                return;
            editorHistory.record(CellEdit{editedLevel, column, row, layer, before, value});
            if (leaveWarned)
                clearNotice();
        };
        // Only the first button held acts, in every frame while it is held; one press of
        // the paint or clear button is one change, however many cells it passes.
        const bool painting = (input.mouseButtons & SDL_BUTTON_LMASK) != 0;
        const bool picking = !painting && (input.mouseButtons & SDL_BUTTON_RMASK) != 0;
        const bool clearing = !painting && !picking && (input.mouseButtons & SDL_BUTTON_MMASK) != 0;
        if (painting) {
            edit(code);
        } else if (picking) {
            int32_t& picked = editItems ? currentItem : currentTile;
            picked = level->getCell(column, row, layer);
        } else if (clearing) {
            edit(0);
        }
        if (!painting && !clearing)
            editorHistory.endStroke();
    }

    editorVelocity.z = approach(editorVelocity.z, flightGoal(input.keys, SDLK_UP, SDLK_DOWN), FlightRate, dt);
    editorVelocity.x = approach(editorVelocity.x, flightGoal(input.keys, SDLK_LEFT, SDLK_RIGHT), FlightRate, dt);
    editorVelocity.y = approach(editorVelocity.y, flightGoal(input.keys, SDLK_q, SDLK_a), FlightRate, dt);
    Vector3& p = editorCamera->position;
    p.x = static_cast<float>(p.x + static_cast<double>(editorVelocity.x) * dt);
    p.y = static_cast<float>(p.y + static_cast<double>(editorVelocity.y) * dt);
    p.z = static_cast<float>(p.z + static_cast<double>(editorVelocity.z) * dt);
}

void Game::drawEditorOverlay()
{
    const Map* level = world->level(editedLevel);
    glColor3f(1.0f, 1.0f, 1.0f);
    float y = EditorTextTop;
    auto nextLine = [&y] { return y -= EditorLineSpacing; };
    drawText(EditorTextX, y, "EDITOR MODE");
    drawText(EditorTextX, nextLine(), "Editing level %d (PgUp/PgDn)", editedLevel);
    drawText(EditorTextX, nextLine(), "Current tile %d (Insert/Del)", currentTile);
    drawText(EditorTextX, nextLine(), "Current item %d (Home/End)", currentItem);
    drawText(EditorTextX, nextLine(), "Hide inactive levels (Return): %s", onOff(hideInactiveLevels));
    drawText(EditorTextX, nextLine(), "Edit items (Space): %s", onOff(editItems));
    drawText(EditorTextX, nextLine(), "ESC to exit / Ctrl-S to save");
    drawText(EditorTextX, nextLine(), "Right click is the tile picker");
    drawText(EditorTextX, nextLine(), "(%d %d)", level ? level->cursorX : 0, level ? level->cursorZ : 0);
    if (!notice.empty()) {
        glColor3f(noticeColour.x, noticeColour.y, noticeColour.z);
        drawText(EditorTextX, nextLine(), "%s", notice.c_str());
    }
}
