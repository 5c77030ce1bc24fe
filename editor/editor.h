#pragma once

#include "editor/cell_line.h"
#include "editor/editor_history.h"
#include "editor/editor_part.h"
#include "editor/leave_guard.h"
#include "editor/notice_line.h"
#include "editor/try_out.h"
#include "scene/object.h"
#include "scene/vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Game;
class Map;
struct FrameInput;

// The overlay runs down the left edge, one line every EditorLineSpacing overlay units.
constexpr float EditorTextX = -100.0f;
constexpr float EditorTextTop = 95.0f;
constexpr float EditorLineSpacing = 5.0f;
// Seconds of editing between two autosaves of unsaved edits to the recovery folder.
constexpr float AutosaveSeconds = 20.0f;

// The opening notice's line about the levels that did not load whole, given their indices
// in tower order; empty when there are none. It names the first few and counts the rest,
// so that the line fits the window however many there are.
std::string damagedLevelsLine(const std::vector<int32_t>& levelIndices);

// The opening notice's lines for a tower whose folder or files cannot be written: where
// Ctrl-S would fail, and where a copy of it could go; empty when the tower can be saved.
std::string readOnlyTowerLine(const std::string& worldFile, const std::vector<std::string>& levelFiles);

// The level editor's session: the cursor over the edited level (drawn by the levels from the
// frame's render context), the notice line, the
// unsaved-edits guard, the history of changes, and the keys, frame and overlay of the
// editor state. The editor's choices (edited level, tile, item, display switches) and its
// camera stay fields of the Game, which hands the editor its frame, keys and overlay.
class Editor {
public:
    explicit Editor(Game& owner);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor();

    // The editor's frame, in place of the scene update: the cursor, the mouse buttons and
    // the camera's flight.
    void step(float dt, const FrameInput& input);
    // A key press while the game is in the editor.
    void handleKey(int32_t key, int32_t modifiers);
    // The overlay lines, the notice line under them, then the parts' lines.
    void drawOverlay();
    // Outside the editor: the notice line left by leaving it, over the status line.
    void drawNoticeInPlay();
    // After the tower, with the view's matrices and without lights or textures: the edited
    // level's edge, the frame of the cursor cell, then what the parts mark on the levels.
    void drawOverWorld();
    // The levels were read again: no history, notice or warning of the last stay is left.
    // A try-out's lives leave the session as it is, for the way back.
    void forgetSession();
    // Entered from play: the start's level is the edited one, with the camera over the
    // start cell.
    void openOnStart();
    // The editor has just been entered: the notice line counts the levels that did not
    // load whole and the recovery copies newer than their levels.
    void opened();
    // The window is being closed in the editor: true when the game may end now, with the
    // unsaved edits in recovery copies; false, with a warning, when they could not be
    // written, until the next close request.
    bool closeRequested();
    // The game is being stopped (a signal): recovery copies of the unsaved edits; false
    // when some could not be written.
    bool keepBeforeStop();

    // A tool with keys and a frame of its own.
    void addPart(std::unique_ptr<EditorPart> part);
    // The first part of that kind; null when none was added.
    template <class Part> Part* findPart() const
    {
        for (const auto& part : parts) {
            if (auto* found = dynamic_cast<Part*>(part.get()))
                return found;
        }
        return nullptr;
    }
    // Says something on the notice line; a warning waiting for a second leave key goes.
    void showNotice(const std::string& text, const Vector3& colour);
    // The level being edited; null when the World has none.
    Map* editedMap() const;
    // A change of one cell of the edited level, remembered for undo; false when nothing changed.
    bool editCell(int32_t x, int32_t z, int32_t layer, int32_t code);
    // The edited level keeps within the levels after the tower changed its shape.
    void keepEditedLevelInTower();

    Game& game;              // the game whose editor this is, not owned
    Vector3 cursor;          // the edited level's point under the mouse
    CellCursor cursorCell;   // its cell, and what a click there paints on which layer
    NoticeLine notice;
    LeaveGuard guard;
    EditorHistory history;   // the changes since the levels were last read
    TryOut tryOut;           // F5's play of the levels in memory, and the way back

private:
    // The editor's own keys by group; each is true when the key was its own.
    bool leaveKey(int32_t key, int32_t modifiers);
    bool historyKey(int32_t key, int32_t modifiers);
    bool choiceKey(int32_t key, int32_t modifiers);
    bool saveKey(int32_t key, int32_t modifiers);

    // Leaves the editor once the guard lets it, for a new game from the start.
    void leave();
    // A try-out of the levels in memory from the cell under the mouse.
    void playFromCursor();
    void save();
    void undo();
    void redo();
    // Paint, pick or clear with the first mouse button held.
    void useMouseButtons(Map& level, int32_t column, int32_t row, uint8_t buttons);
    void fly(float dt, const uint8_t* keys);
    // Every AutosaveSeconds of editing with unsaved edits, recovery copies of them.
    void autosave(float dt);
    // The undone or redone change's level becomes the edited one; the notice says where.
    void showChange(const char* what, const CellEdit& first);

    std::vector<std::unique_ptr<EditorPart>> parts;
    float editingSinceCopies = 0.0f; // seconds of editing with unsaved edits since the last autosave
    bool pickHeld = false;   // the pick button was held in the last frame: a pick sounds once a press
    bool stroking = false; // the paint or clear button was held in the last frame, at strokeCell
    GridCell strokeCell;
};
