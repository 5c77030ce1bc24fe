#pragma once

#include "menu/settings.h"
#include "menu/tower_files.h"
#include "menu/tower_list.h"
#include "menu/tower_switch.h"
#include "scene/vector3.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class Game;
struct FrameInput;

// The pages of the game's front door and its pause menu.
enum MenuPage : int32_t {
    MenuPageNone,       // playing: no page open
    MenuPageTitle,      // the title screen (StateTitle)
    MenuPagePause,      // the pause menu (StatePaused)
    MenuPageOptions,
    MenuPageKeys,       // the key of each action
    MenuPageHelp,
    MenuPageLeaveClimb, // Ctrl-E during a timed climb: "the climb will end"
    MenuPageTowers,     // the towers to play or edit
    MenuPageChapters,   // the tower's chapters, to practise one
    MenuPageReplays,    // the best climb and the last climbs kept, to watch
    MenuPageTowerFiles, // the tower files found, to import one
};

// What a line of a page does when chosen.
enum MenuItem : int32_t {
    MenuItemClimb,
    MenuItemPractise,
    MenuItemTowers,
    MenuItemEditor,
    MenuItemOptions,
    MenuItemHelp,
    MenuItemQuit,
    MenuItemResume,
    MenuItemSavePoint,
    MenuItemRestart,
    MenuItemQuitToTitle,
    MenuItemQuitGame,
    MenuItemEffectsVolume,
    MenuItemMusicVolume,
    MenuItemMute,
    MenuItemFullscreen,
    MenuItemCamera,
    MenuItemKeys,
    MenuItemBack,
    MenuItemKeepClimbing,
    MenuItemOpenEditor,
    MenuItemTower,     // a line of the towers page: which one, by its place
    MenuItemReplays,
    MenuItemWatch,     // one line per kept replay
    MenuItemGhost,
    MenuItemImportTower, // the towers page's way to the tower files
    MenuItemTowerFile,   // one line per tower file found
    MenuItemBindFirst, // one per key action from here on
    // One per chapter of the tower from here on, past every key action.
    MenuItemChapterFirst = MenuItemBindFirst + 1000,
};

// The title screen, the pause menu, the options and the help, as a room of the game: Game
// hands it its key presses (before its own keys), its mouse events, its frame (for the
// pad's stick and d-pad) and its overlay. It keeps the options in the settings file and
// turns the keys the player bound into the keys the characters read.
class Menu {
public:
    Menu() = default;

    // Before the window opens: whether the game opens on the title screen, and the settings
    // file (empty: the defaults, kept nowhere). Reads it (its problems go to standard error,
    // one line each) and lets its full-screen choice override the program's.
    void configure(Game& game, bool titleFirst, const std::string& settingsFile);
    // The game opens in the editor (the launcher's --edit), before started().
    void openEditorFirst() { editorFirst = true; }
    // A line the title screen shows when it first opens (what became of a tower file).
    void announce(const std::string& text) { startNotice = text; }
    // Once the scene is built: the sound takes the options, and the title screen opens
    // when asked for.
    void started(Game& game);

    // A key press outside the editor. The key the game should act on: the bound action's
    // standard key, the key itself, or SDLK_UNKNOWN when the menu took it.
    int32_t handleKey(Game& game, int32_t key, int32_t modifiers);
    // A mouse event; true when a page is open and took it.
    bool handleEvent(Game& game, const SDL_Event& event);
    // Once a frame: the pad's directions move through an open page.
    void frame(Game& game);
    void drawOverlay(const Game& game) const;

    // Where the first camera mode looks from, relative to the player: the game's offset
    // drawn nearer or further by the camera distance option.
    Vector3 cameraOffset() const;
    // The held keys the characters read, with the bound keys standing for their actions.
    const uint8_t* steeringKeys(const uint8_t* keys) { return settings.keys.steeringKeys(keys); }
    // The key a press stands for: a bound key's action's usual key, others as they are.
    SDLKey boundKey(SDLKey key) const { return settings.keys.pressedKey(key); }

    void openTitle(Game& game);
    void openPause(Game& game);
    // Chooses the selected line, as Enter does.
    void choose(Game& game);
    // The ghost option, from the options page or the G key: kept like any option.
    void setGhost(Game& game, bool on);
    // M, Shift-M, '-' or '=' changed the sound: kept like a change made on the options page.
    void soundChanged(Game& game) { keep(game); }

    MenuPage page() const { return current; }
    MenuItem selectedItem() const;
    int32_t selectedIndex() const { return selected; }
    // Selects the line with this item on the open page; false when it has none.
    bool select(MenuItem item);
    const Settings& options() const { return settings; }
    // The text of line `index` of the open page, as drawn.
    std::string lineText(const Game& game, int32_t index) const;
    std::vector<MenuItem> items() const;
    // Where the settings file's last write failed; empty when it succeeded or none was tried.
    const std::string& writeProblem() const { return lastWriteProblem; }
    // The towers page's towers, as last listed.
    const std::vector<TowerEntry>& towersListed() const { return towers; }
    // The tower the game ends to start, when a tower was chosen on the towers page.
    const TowerSwitch& towerSwitch() const { return switchTo; }
    // What a new release did to the tower, shown under the title screen's lines: the news
    // file the launcher wrote, taken (and removed) when the title screen first opens.
    const std::vector<std::string>& upgradeNews() const { return news; }

private:
    void openPage(MenuPage page);
    // The chapters page, or a notice when the tower has no chapters.
    void openChapters(Game& game);
    void closeToPlay(Game& game);
    void back(Game& game);
    void change(Game& game, MenuItem item, int32_t delta);
    void keep(Game& game);
    void toggleFullscreen(Game& game);
    void openTowers();
    // Plays (or edits) the tower of line index: this one at once, another through the launcher.
    void chooseTower(Game& game, int32_t index, bool edit);
    // The pages whose lines are long: drawn across the window.
    bool widePage() const
    {
        return current == MenuPageHelp || current == MenuPageTowers || current == MenuPageTowerFiles;
    }
    // Imports the tower file of the selected line, then lists the towers with the new one chosen.
    void importTowerFile();
    // The line under a window point, or -1.
    int32_t lineAt(const Game& game, int32_t x, int32_t y) const;
    float lineY(int32_t index) const;

    Settings settings;
    std::string settingsFile;
    std::string lastWriteProblem;
    bool titleFirst = false;
    bool editorFirst = false;
    std::vector<TowerEntry> towers;     // the towers page's lines
    TowerSwitch switchTo;
    TowerFiles towerFiles;              // X on the towers page, and the tower files page
    MenuPage current = MenuPageNone;
    MenuPage returnPage = MenuPageNone; // where Back on the options or help page goes
    int32_t selected = 0;
    int32_t resumeState = 0;            // the game's state when the pause menu opened
    bool bindingKey = false;            // the keys page waits for the key of the selected action
    std::string notice;                 // one line under the page (what a choice did)
    std::string startNotice;            // the notice of the title screen's first opening
    std::string towerName;
    std::string bestLine;               // the title screen's best time of the tower
    std::string lastLine;               // and its last climb kept
    std::vector<std::string> chapterLines; // the chapters page: a chapter and its best a line
    std::vector<std::string> replayFiles; // the replays page's files, by line
    std::vector<std::string> replayLabels;
    std::vector<std::string> news;      // the upgrade news, for this run of the game
    bool newsTaken = false;
    bool padHeld[4] = {};               // up, down, left, right of the pad last frame
    int32_t hoveredLine = -1;           // the line under the pointer at its last motion
};
