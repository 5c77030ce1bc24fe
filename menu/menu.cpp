/*
 * Runs the overlay menu pages over the game: title, pause, options, key binding, help,
 * leave-climb, towers, tower files, chapters and replays. items builds the current page's lines
 * from the page and its lists. selected, lineText, lineY, lineAt, choose and drawOverlay all index
 * that same list, so a page's list (towers, chapterLines, replayFiles, towerFiles) is filled
 * before the page opens. handleKey receives each key. With no page open it may open the pause or
 * leave-climb page, and otherwise hands the key back translated through the bindings; with a page
 * open it moves the selection, steps a value, chooses or goes back. configure reads the settings,
 * and started then applies them.
 */
#include "menu/menu.h"
#include "menu/upgrade_news.h"

#include "app/game.h"
#include "climb/chapter_practice.h"
#include "climb/climb_timer.h"
#include "climb/summit.h"
#include "input/gamepad.h"
#include "replay/replays.h"
#include "scene/gl.h"
#include "scene/key_state.h"
#include "scene/text.h"
#include "sound/sound_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {
// The darkened panel behind a page, in overlay units (-100 .. 100).
constexpr float PanelLeft = -50.0f;
constexpr float PanelRight = 50.0f;
constexpr float PanelAlpha = 0.7f;
// Space between a panel's edge and the text at its top and bottom; lineAt also widens the wide
// pages' hit band by it.
constexpr float PanelMargin = 8.0f;
// Lines of a page: left edge and spacing; a line's glyphs rise about 5 units above its base.
constexpr float LineX = -30.0f;
constexpr float LineSpacing = 7.0f;
// lineAt takes half of this above a line's base as the line's middle.
constexpr float GlyphRise = 5.0f;
// The title screen's heading, tower and best time, then its lines.
constexpr float TitleY = 60.0f;
constexpr float TowerY = 48.0f;
constexpr float BestY = 40.0f;
constexpr float LastClimbY = 33.0f;
constexpr float TitleFirstLineY = 26.0f;
// The pause menu keeps the heading of the pause ("GAME PAUSED" left of the centre), its
// lines below it.
constexpr float PauseHeadingX = -20.0f;
constexpr float PauseHeadingY = 0.0f;
constexpr float PauseFirstLineY = -10.0f;
// Other pages: a heading, then the lines.
constexpr float PageHeadingY = 40.0f;
constexpr float PageFirstLineY = 28.0f;
// The help page's lines start further left: they are long.
constexpr float HelpX = -80.0f;
constexpr float HelpFirstY = 60.0f;
constexpr float HelpSpacing = 6.0f;
// The towers page lists at most this many towers.
constexpr size_t TowersShown = 12;
// The notice line under a page.
constexpr float NoticeGap = 4.0f;
// The upgrade news under the title screen's panel, in small yellow lines across the window.
constexpr float NewsGap = 6.0f;
constexpr float NewsSpacing = 5.0f;
constexpr float NewsRed = 1.0f;
constexpr float NewsGreen = 1.0f;
constexpr float NewsBlue = 0.4f;
constexpr float SelectedRed = 1.0f;
constexpr float SelectedGreen = 0.85f;
constexpr float SelectedBlue = 0.2f;
// Pad directions, in padHeld's order.
const SDLKey PadDirections[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
constexpr int32_t PadDirectionCount = 4;
// The overlay spans -OverlayHalf to OverlayHalf on both axes, whatever the window's size.
constexpr float OverlayHalf = 100.0f;
// Each step of the camera distance moves the camera this share of its usual distance.
constexpr float CameraDistanceStepScale = 0.2f;
// The pointer's line before any motion on a page is unknown: the first motion only learns it.
constexpr int32_t HoverUnknown = -2;
// A notice from outside (the launcher's) is cut to what fits the window from LineX.
constexpr size_t LongestOutsideNotice = 64;
constexpr const char* CutMark = "...";

// The text of a notice from outside, in the glyphs the overlay draws and cut to fit.
std::string shownNotice(const std::string& text)
{
    // Only the first line is kept, and anything outside printable ASCII becomes '?'. A text over
    // 64 characters keeps its first 61 followed by "...", 64 in all.
    std::string shown = text.substr(0, text.find('\n'));
    for (char& c : shown)
        if (c < ' ' || c > '~')
            c = '?';
    if (shown.size() > LongestOutsideNotice)
        shown = shown.substr(0, LongestOutsideNotice - std::strlen(CutMark)) + CutMark;
    return shown;
}

// Shown above the help page's only line, Back, which lineY puts two HelpSpacings below the last of
// them: the twelve lines end at y -6, and Back stands at -18.
const char* const HelpLines[] = {
    "Arrows or W,A,S,D: move (Options > Keys rebinds them)",
    "SPACE: jump  C: camera  END: view from behind",
    "ESC or P: this menu  F1: keys, tiles, pad  M, SHIFT-M, -, =: sound",
    "CTRL-E: the level editor (a timed climb asks first)",
    "PRACTISE A CHAPTER: a timed go at one chapter of the tower",
    "Pad: stick or d-pad move, A jump, B camera, START menu",
    "ICE: you keep sliding and cannot steer",
    "CONVEYORS: carry you their way whatever you steer",
    "MAGNET: half speed and no jumping while on it",
    "BOOSTER: SPACE on it takes you up to the next level",
    "SAVE POINT: walk over it; your next life starts there",
    "ENEMIES: faster than you; their touch flings you off",
};

// Return, keypad Enter and Space all choose the selected line.
bool isConfirm(int32_t key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE;
}

void drawPanel(float top, float bottom)
{
    // Blending is on only for the panel's translucent black and off again afterwards, so the text
    // drawn next is not blended by this call.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, PanelAlpha);
    glBegin(GL_QUADS);
    glVertex2f(PanelLeft, bottom);
    glVertex2f(PanelRight, bottom);
    glVertex2f(PanelRight, top);
    glVertex2f(PanelLeft, top);
    glEnd();
    glDisable(GL_BLEND);
}

// The panel behind the pages whose lines are long, across the window.
void drawWidePanel(float top, float bottom)
{
    // Spans from HelpX less the margin to its mirror, -88 to 88, the same band lineAt accepts on
    // these pages.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, PanelAlpha);
    glBegin(GL_QUADS);
    glVertex2f(HelpX - PanelMargin, bottom);
    glVertex2f(-HelpX + PanelMargin, bottom);
    glVertex2f(-HelpX + PanelMargin, top);
    glVertex2f(HelpX - PanelMargin, top);
    glEnd();
    glDisable(GL_BLEND);
}

void centredLine(float y, const std::string& text)
{
    // Starts the text as many overlay units left of the centre as it has characters: "OPTIONS",
    // seven long, starts at -7.
    drawText(-static_cast<float>(text.size()), y, "%s", text.c_str());
}

std::string onOff(bool on)
{
    return on ? "ON" : "OFF";
}

std::string steps(int32_t value, int32_t count)
{
    // Value and count, as in "3/10".
    return std::to_string(value) + "/" + std::to_string(count);
}

std::string deathsText(int32_t deaths)
{
    // One death reads "1 DEATH"; any other count reads "DEATHS".
    return std::to_string(deaths) + (deaths == 1 ? " DEATH" : " DEATHS");
}
}

// Must run before started, which applies these settings. Problems in the file are printed to
// stderr, and the settings read are used anyway. Full screen is taken from them only once a full
// screen change has been kept.
void Menu::configure(Game& game, bool openTitle, const std::string& file)
{
    titleFirst = openTitle;
    settingsFile = file;
    SettingsRead read = readSettings(settingsFile);
    for (const std::string& line : read.problems)
        std::fprintf(stderr, "%s\n", line.c_str());
    settings = read.settings;
    if (settings.fullscreenKept)
        game.fullscreen = settings.fullscreen;
}

void Menu::started(Game& game)
{
    // Sound levels and mute come from the settings and take effect through applyVolumes.
    // editorFirst wins over titleFirst; with neither set, no page opens.
    game.sound->volumeStep = settings.effectsVolume;
    game.sound->musicStep = settings.musicVolume;
    game.sound->muted = settings.muted;
    game.sound->applyVolumes();
    towerName = currentTowerName(towerPlacesNow());
    if (editorFirst)
        game.enterEditor();
    else if (titleFirst)
        openTitle(game);
    // Set after openTitle, since openPage clears the notice, and only when the title page actually
    // opened.
    if (current == MenuPageTitle)
        notice = shownNotice(startNotice);
}

Vector3 Menu::cameraOffset() const
{
    // Each step from DefaultCameraDistance scales the default offset by a fifth: two steps above
    // give 1.4 times the offset, one step below gives 0.8.
    const float scale = 1.0f + CameraDistanceStepScale * static_cast<float>(settings.cameraDistance - DefaultCameraDistance);
    return Vector3{DefaultCameraOffset.x * scale, DefaultCameraOffset.y * scale, DefaultCameraOffset.z * scale};
}

void Menu::openPage(MenuPage page)
{
    // Every page opens at its first line, out of binding mode, with no notice and the pointer's
    // line not yet known.
    current = page;
    selected = 0;
    bindingKey = false;
    notice.clear();
    hoveredLine = HoverUnknown;
}

void Menu::openTitle(Game& game)
{
    game.state = StateTitle;
    openPage(MenuPageTitle);
    returnPage = MenuPageTitle;
    // The upgrade news is taken at most once per Menu, at the first title screen; later title
    // screens show the lines kept then.
    if (!newsTaken) {
        newsTaken = true;
        UpgradeNews taken = takeUpgradeNews(UpgradeNewsFile);
        if (!taken.problem.empty())
            std::fprintf(stderr, "%s\n", taken.problem.c_str());
        news = std::move(taken.lines);
    }
    const ClimbRecord best = game.summit->bestKept(game);
    // Reads as "BEST: <time> (2 DEATHS)" when a climb is kept.
    bestLine = best.present ? "BEST: " + formatClimbTime(best.seconds) + " (" + deathsText(best.deaths) + ")"
                            : "NO CLIMB KEPT YET";
    const std::vector<ClimbEntry> climbs = game.summit->climbsKept(game);
    // Empty when no climb is kept; otherwise shows the last climb kept, its date and how many are
    // kept.
    lastLine = climbs.empty() ? "" : "LAST: " + formatClimbTime(climbs.back().seconds) + " (" +
                                         deathsText(climbs.back().deaths) + ") " + climbs.back().date + ", " +
                                         std::to_string(climbs.size()) + " KEPT";
    SDL_ShowCursor(SDL_ENABLE);
}

void Menu::openChapters(Game& game)
{
    // With no chapters only the notice is set, and the current page stays open. chapterLines is
    // filled before the page opens because items and lineText read it.
    const std::vector<Chapter> chapters = game.practice->chapters(game);
    if (chapters.empty()) {
        notice = "THIS TOWER HAS NO CHAPTERS";
        return;
    }
    chapterLines.clear();
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterRecord best = game.practice->bestKept(game, static_cast<int32_t>(i));
        chapterLines.push_back(chapterShortName(chapters[i]) + " - " +
                               (best.present ? "BEST " + formatClimbTime(best.seconds) : "NO TIME YET"));
    }
    openPage(MenuPageChapters);
}

void Menu::openPause(Game& game)
{
    // resumeState is what Resume goes back to; returnPage makes Back from Options or Help return
    // here.
    resumeState = game.state;
    game.state = StatePaused;
    openPage(MenuPagePause);
    returnPage = MenuPagePause;
    SDL_ShowCursor(SDL_ENABLE);
}

void Menu::closeToPlay(Game& game)
{
    // Closes the page and hides the cursor; game.state is left to the caller, which sets it where
    // needed.
    current = MenuPageNone;
    bindingKey = false;
    SDL_ShowCursor(SDL_DISABLE);
    (void)game;
}

std::vector<MenuItem> Menu::items() const
{
    // Each list's order is the order drawn and the order selected counts in. On the towers, tower
    // files and replays pages the list lines come first, so a line's index is also its index in
    // towers, towerFiles or replayFiles. Only TowersShown towers get a line.
    switch (current) {
    case MenuPageTitle:
        return {MenuItemClimb, MenuItemPractise, MenuItemTowers, MenuItemReplays, MenuItemEditor,
                MenuItemOptions, MenuItemHelp, MenuItemQuit};
    case MenuPagePause:
        return {MenuItemResume, MenuItemSavePoint, MenuItemRestart, MenuItemOptions,
                MenuItemHelp, MenuItemQuitToTitle, MenuItemQuitGame};
    case MenuPageOptions:
        return {MenuItemEffectsVolume, MenuItemMusicVolume, MenuItemMute, MenuItemFullscreen,
                MenuItemCamera, MenuItemGhost, MenuItemKeys, MenuItemBack};
    case MenuPageKeys: {
        std::vector<MenuItem> lines;
        // One line per action in KeyAction order, so an item minus MenuItemBindFirst gives its
        // action back.
        for (int32_t a = 0; a < KeyActionCount; ++a)
            lines.push_back(static_cast<MenuItem>(MenuItemBindFirst + a));
        lines.push_back(MenuItemBack);
        return lines;
    }
    case MenuPageHelp:
        return {MenuItemBack};
    case MenuPageLeaveClimb:
        return {MenuItemKeepClimbing, MenuItemOpenEditor};
    case MenuPageTowers: {
        std::vector<MenuItem> lines(std::min(towers.size(), TowersShown), MenuItemTower);
        lines.push_back(MenuItemImportTower);
        lines.push_back(MenuItemBack);
        return lines;
    }
    case MenuPageTowerFiles: {
        std::vector<MenuItem> lines(towerFiles.files().size(), MenuItemTowerFile);
        lines.push_back(MenuItemBack);
        return lines;
    }
    case MenuPageChapters: {
        std::vector<MenuItem> lines;
        for (size_t i = 0; i < chapterLines.size(); ++i)
            lines.push_back(static_cast<MenuItem>(MenuItemChapterFirst + static_cast<int32_t>(i)));
        lines.push_back(MenuItemBack);
        return lines;
    }
    case MenuPageReplays: {
        std::vector<MenuItem> lines(replayFiles.size(), MenuItemWatch);
        lines.push_back(MenuItemBack);
        return lines;
    }
    case MenuPageNone:
    default:
        return {};
    }
}

MenuItem Menu::selectedItem() const
{
    const std::vector<MenuItem> lines = items();
    // An empty list gives Back; otherwise selected must lie within the list.
    return lines.empty() ? MenuItemBack : lines[static_cast<size_t>(selected)];
}

bool Menu::select(MenuItem item)
{
    // Returns false and leaves selected unchanged when the page has no such line.
    const std::vector<MenuItem> lines = items();
    const auto found = std::find(lines.begin(), lines.end(), item);
    if (found == lines.end())
        return false;
    selected = static_cast<int32_t>(found - lines.begin());
    return true;
}

std::string Menu::lineText(const Game& game, int32_t index) const
{
    const std::vector<MenuItem> lines = items();
    if (index < 0 || index >= static_cast<int32_t>(lines.size()))
        return "";
    const MenuItem item = lines[static_cast<size_t>(index)];
    // The chapter test comes first: chapter items lie above the bind items, so the bind test would
    // otherwise take them too.
    if (item >= MenuItemChapterFirst)
        return chapterLines[static_cast<size_t>(item - MenuItemChapterFirst)];
    if (item >= MenuItemBindFirst) {
        const auto action = static_cast<KeyAction>(item - MenuItemBindFirst);
        std::string name = KeyBindings::actionName(action);
        // Action names are lower case ASCII, so "left" shows as "Left".
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        if (bindingKey && index == selected)
            return name + ": PRESS A KEY (ESC: KEEP)";
        return name + ": " + settings.keys.keysText(action);
    }
    switch (item) {
    case MenuItemClimb: return "Climb";
    case MenuItemPractise: return "Practise a chapter";
    case MenuItemTowers: return "Towers";
    case MenuItemEditor: return "Editor";
    case MenuItemOptions: return "Options";
    case MenuItemHelp: return "Help";
    case MenuItemQuit: return "Quit";
    case MenuItemResume: return "Resume";
    case MenuItemSavePoint: return "Back to the save point";
    case MenuItemRestart: return game.practice->active() ? "Restart the chapter" : "Restart the climb";
    case MenuItemQuitToTitle: return "Quit to the title";
    case MenuItemQuitGame: return "Quit the game";
    case MenuItemEffectsVolume: return "Effects volume: " + steps(game.sound->volumeStep, VolumeSteps);
    case MenuItemMusicVolume: return "Music volume: " + steps(game.sound->musicStep, VolumeSteps);
    case MenuItemMute: return "Mute: " + onOff(game.sound->muted);
    case MenuItemFullscreen: return "Full screen: " + onOff(game.fullscreen);
    case MenuItemCamera: return "Camera distance: " + steps(settings.cameraDistance, CameraDistanceSteps);
    case MenuItemKeys: return "Keys";
    case MenuItemBack: return "Back";
    case MenuItemKeepClimbing: return "Keep climbing";
    case MenuItemOpenEditor: return "Open the editor";
    case MenuItemTower: return towerLine(towers[static_cast<size_t>(index)]);
    case MenuItemReplays: return "Replays";
    case MenuItemWatch: return replayLabels[static_cast<size_t>(index)];
    case MenuItemGhost: return "Ghost: " + onOff(settings.ghost);
    case MenuItemImportTower: return "Import a tower file";
    case MenuItemTowerFile: return towerFiles.fileLine(static_cast<size_t>(index));
    default: return "";
    }
}

int32_t Menu::handleKey(Game& game, int32_t key, int32_t modifiers)
{
    // Returns the key the game should still act on, or SDLK_UNKNOWN when the menu used it. Keys
    // with Ctrl are not translated through the bindings, so Ctrl-E stays E whatever is bound to
    // it. A climb counts as timed while the summit is counting and its timer runs.
    const bool ctrl = ctrlHeld(modifiers);
    const SDLKey pressed = ctrl ? static_cast<SDLKey>(key) : settings.keys.pressedKey(static_cast<SDLKey>(key));
    const bool timed = game.summit->counting() && game.summit->timer().running();
    if (current == MenuPageNone) {
        const bool inPlay = game.state != StateTitle && game.state != StatePaused;
        if (key == SDLK_ESCAPE && inPlay) {
            openPause(game);
            return SDLK_UNKNOWN;
        }
        // pressed is the translated key, so whatever key is bound to pause opens the menu, but
        // only in StatePlaying.
        if (pressed == SDLK_p && game.state == StatePlaying) {
            openPause(game);
            return SDLK_UNKNOWN;
        }
        // Leaving for the editor ends a timed climb: asked first.
        if (key == SDLK_e && ctrl && inPlay && timed) {
            // Like openPause, but returnPage is left unchanged: Keep climbing restores
            // resumeState, and Open the editor leaves the climb.
            resumeState = game.state;
            game.state = StatePaused;
            openPage(MenuPageLeaveClimb);
            SDL_ShowCursor(SDL_ENABLE);
            return SDLK_UNKNOWN;
        }
        return pressed;
    }
    // Under the pause menu the game's other keys act as they did while paused (C, F1).
    const bool menuKey = key == SDLK_UP || key == SDLK_DOWN || key == SDLK_TAB || key == SDLK_LEFT ||
                         key == SDLK_RIGHT || isConfirm(key) || key == SDLK_ESCAPE || pressed == SDLK_p;
    if (current == MenuPagePause && !menuKey && !bindingKey) {
        if (key != SDLK_e || !ctrl)
            return pressed;
        // Ctrl-E from the pause page asks first during a timed climb; otherwise the page closes
        // and the editor opens.
        if (timed) {
            openPage(MenuPageLeaveClimb);
            return SDLK_UNKNOWN;
        }
        current = MenuPageNone;
        game.enterEditor();
        return SDLK_UNKNOWN;
    }
    if (bindingKey) {
        // In binding mode the next key, untranslated, goes to the selected line's action, and the
        // settings are written. Escape leaves the keys as they were. Either way binding mode ends.
        if (key != SDLK_ESCAPE) {
            settings.keys.bind(static_cast<KeyAction>(selectedItem() - MenuItemBindFirst), static_cast<SDLKey>(key));
            keep(game);
        }
        bindingKey = false;
        return SDLK_UNKNOWN;
    }
    const int32_t count = static_cast<int32_t>(items().size());
    // Up, and Down or Tab, move the selection; Left and Right step the selected value by -1 or +1;
    // Escape goes back.
    if (key == SDLK_UP)
        selected = cycle(selected, -1, count);
    else if (key == SDLK_DOWN || key == SDLK_TAB)
        selected = cycle(selected, 1, count);
    else if (key == SDLK_LEFT || key == SDLK_RIGHT)
        change(game, selectedItem(), key == SDLK_LEFT ? -1 : 1);
    else if (isConfirm(key))
        choose(game);
    else if (key == SDLK_ESCAPE)
        back(game);
    else if (pressed == SDLK_p && current == MenuPagePause) {
        // The pause key on the pause page resumes, as choosing Resume does.
        select(MenuItemResume);
        choose(game);
    } else if (key == SDLK_e && !ctrl && current == MenuPageTowers && selectedItem() == MenuItemTower) {
        chooseTower(game, selected, true);
    } else if (key == SDLK_x && !ctrl && current == MenuPageTowers && selectedItem() == MenuItemTower) {
        // X on a tower line exports that tower, and the result text becomes the notice.
        notice = shownNotice(towerFiles.exportTower(towers[static_cast<size_t>(selected)]));
    } else if (key == SDLK_e && ctrl && (current == MenuPageLeaveClimb || current == MenuPageTitle)) {
        current = MenuPageNone;
        game.enterEditor();
    }
    return SDLK_UNKNOWN;
}

void Menu::back(Game& game)
{
    // Escape and Back land here. On the title it quits, and on pause and leave-climb it chooses
    // Resume or Keep climbing. Sub-pages reopen their parent with the line that led to them
    // selected; Options and Help go to returnPage, which is the title or the pause menu.
    switch (current) {
    case MenuPageTitle:
        game.quitRequested = true;
        break;
    case MenuPagePause:
        select(MenuItemResume);
        choose(game);
        break;
    case MenuPageLeaveClimb:
        select(MenuItemKeepClimbing);
        choose(game);
        break;
    case MenuPageKeys:
        openPage(MenuPageOptions);
        select(MenuItemKeys);
        break;
    case MenuPageTowers:
        openPage(MenuPageTitle);
        select(MenuItemTowers);
        break;
    case MenuPageChapters:
        openPage(MenuPageTitle);
        select(MenuItemPractise);
        break;
    case MenuPageTowerFiles:
        openTowers();
        select(MenuItemImportTower);
        break;
    case MenuPageReplays:
        openPage(MenuPageTitle);
        select(MenuItemReplays);
        break;
    case MenuPageOptions:
    case MenuPageHelp:
    default: {
        const MenuItem from = current == MenuPageOptions ? MenuItemOptions : MenuItemHelp;
        openPage(returnPage);
        select(from);
        break;
    }
    }
}

void Menu::choose(Game& game)
{
    const MenuItem item = selectedItem();
    // A chapter line closes the menu and starts that chapter's practice; if the practice cannot
    // start, the title screen opens again.
    if (item >= MenuItemChapterFirst) {
        closeToPlay(game);
        if (!game.practice->start(game, item - MenuItemChapterFirst))
            openTitle(game);
        return;
    }
    if (item >= MenuItemBindFirst) {
        // A key line only enters binding mode; handleKey takes the next key for it.
        bindingKey = true;
        return;
    }
    switch (item) {
    case MenuItemRestart:
        // During a practice Restart restarts the chapter; otherwise it falls through to a new
        // climb, as Climb does.
        if (game.practice->active()) {
            // In a practice, the chapter from its start again.
            closeToPlay(game);
            game.practice->restart(game);
            break;
        }
        [[fallthrough]];
    case MenuItemClimb:
        // A new climb from the start with every level fresh, as leaving the editor gives.
        closeToPlay(game);
        game.leaveEditor();
        break;
    case MenuItemPractise:
        openChapters(game);
        break;
    case MenuItemTowers:
        openTowers();
        break;
    case MenuItemTower:
        chooseTower(game, selected, false);
        break;
    case MenuItemImportTower:
        // The files are searched for again each time the page opens.
        towerFiles.findFiles();
        openPage(MenuPageTowerFiles);
        if (towerFiles.files().empty())
            notice = "NO .VTOWER FILE IN YOUR HOME OR DOWNLOADS FOLDER";
        break;
    case MenuItemTowerFile:
        importTowerFile();
        break;
    case MenuItemEditor:
    case MenuItemOpenEditor:
        current = MenuPageNone;
        game.enterEditor();
        break;
    case MenuItemOptions:
        openPage(MenuPageOptions);
        break;
    case MenuItemReplays: {
        // Both lists are refilled in step, so a replay's path and label share an index, which is
        // also its line's index.
        replayFiles.clear();
        replayLabels.clear();
        for (const KeptReplay& replay : game.replays->kept(game)) {
            replayFiles.push_back(replay.path);
            replayLabels.push_back(replay.label);
        }
        openPage(MenuPageReplays);
        if (replayFiles.empty())
            notice = "NO CLIMB KEPT YET";
        break;
    }
    case MenuItemWatch: {
        const std::string file = replayFiles[static_cast<size_t>(selected)];
        closeToPlay(game);
        // A replay that cannot be watched reopens the replays page, whose lists are still filled,
        // with a notice.
        if (!game.replays->watch(game, file)) {
            openPage(MenuPageReplays);
            notice = "THAT REPLAY CANNOT BE PLAYED (SEE BELOW)";
        }
        break;
    }
    case MenuItemHelp:
        openPage(MenuPageHelp);
        break;
    case MenuItemQuit:
    case MenuItemQuitGame:
        game.quitRequested = true;
        break;
    case MenuItemResume:
    case MenuItemKeepClimbing:
        closeToPlay(game);
        // Returns to the state saved when the pause or leave-climb page opened.
        game.state = resumeState;
        break;
    case MenuItemSavePoint:
        closeToPlay(game);
        game.backToSavePoint();
        break;
    case MenuItemQuitToTitle:
        game.leaveEditor();
        openTitle(game);
        break;
    case MenuItemKeys:
        openPage(MenuPageKeys);
        break;
    case MenuItemBack:
        back(game);
        break;
    default:
        // Other items, the values, act as one step right when chosen: Mute and Full screen toggle,
        // and volumes and camera distance rise by one up to their top.
        change(game, item, 1);
        break;
    }
}

void Menu::openTowers()
{
    // Lists the towers again each time; with 15 towers, 12 show and the notice says "3 MORE NOT
    // SHOWN".
    towers = listTowers(towerPlacesNow());
    openPage(MenuPageTowers);
    if (towers.size() > TowersShown)
        notice = std::to_string(towers.size() - TowersShown) + " MORE NOT SHOWN";
}

void Menu::importTowerFile()
{
    std::string folder;
    // selected is the chosen file's line on the tower files page. openTowers lists the towers
    // again and sets selected back to 0. The imported tower's line is then selected when it is
    // among those shown. The import's result becomes the notice, set after openTowers cleared it.
    const std::string said = towerFiles.importFile(static_cast<size_t>(selected), folder);
    openTowers();
    for (size_t i = 0; i < std::min(towers.size(), TowersShown); ++i)
        if (!folder.empty() && towers[i].folder == folder)
            selected = static_cast<int32_t>(i);
    notice = shownNotice(said);
}

void Menu::chooseTower(Game& game, int32_t index, bool edit)
{
    // index must be a shown tower's line. An unusable tower only sets a notice, and the open tower
    // is played or edited at once. Any other tower needs no editing session and a launcher; it is
    // then recorded in switchTo, an own tower with an empty folder, and the game is asked to quit.
    const TowerEntry& tower = towers[static_cast<size_t>(index)];
    if (tower.use != TowerUsable) {
        notice = "THIS TOWER CANNOT BE PLAYED";
        return;
    }
    if (tower.current) {
        // The tower already open: played or edited at once, as Climb and Editor do.
        current = MenuPageNone;
        if (edit) {
            game.enterEditor();
        } else {
            closeToPlay(game);
            game.leaveEditor();
        }
        return;
    }
    if (game.editingSession()) {
        notice = "LEAVE THE EDITOR FIRST";
        return;
    }
    if (launcherFromEnvironment().empty()) {
        notice = "START THE GAME WITH VERTIGON TO CHANGE TOWERS";
        return;
    }
    switchTo = TowerSwitch{true, tower.own ? "" : tower.folder, edit};
    game.quitRequested = true;
}

void Menu::change(Game& game, MenuItem item, int32_t delta)
{
    // delta is -1 or +1. Volumes clamp to 0..VolumeSteps and camera distance to
    // 1..CameraDistanceSteps, so a step past an end changes nothing. Mute and Full screen toggle
    // whatever the sign. Ghost returns at once because setGhost writes the settings itself, and
    // other items do nothing.
    SoundPlayer& sound = *game.sound;
    switch (item) {
    case MenuItemEffectsVolume:
        sound.volumeStep = std::clamp(sound.volumeStep + delta, 0, VolumeSteps);
        break;
    case MenuItemMusicVolume:
        sound.musicStep = std::clamp(sound.musicStep + delta, 0, VolumeSteps);
        break;
    case MenuItemMute:
        sound.muted = !sound.muted;
        break;
    case MenuItemFullscreen:
        toggleFullscreen(game);
        break;
    case MenuItemCamera:
        settings.cameraDistance = std::clamp(settings.cameraDistance + delta, 1, CameraDistanceSteps);
        break;
    case MenuItemGhost:
        setGhost(game, !settings.ghost);
        return;
    default:
        return;
    }
    // Volumes are applied and the settings written after every handled change, even one clamped to
    // the same value.
    sound.applyVolumes();
    keep(game);
}

void Menu::toggleFullscreen(Game& game)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    // With no video surface or a failed toggle only the notice changes. A success also marks full
    // screen as kept, so configure takes it from the file on the next start.
    if (screen == nullptr || SDL_WM_ToggleFullScreen(screen) == 0) {
        notice = "FULL SCREEN CANNOT BE CHANGED HERE";
        return;
    }
    game.fullscreen = !game.fullscreen;
    settings.fullscreenKept = true;
    settings.fullscreen = game.fullscreen;
}

// Every change is written at once: the game may end any time after.
void Menu::keep(Game& game)
{
    // The sound player's levels are copied into the settings first, even when there is no file to
    // write.
    settings.effectsVolume = game.sound->volumeStep;
    settings.musicVolume = game.sound->musicStep;
    settings.muted = game.sound->muted;
    if (settingsFile.empty())
        return;
    // lastWriteProblem holds the latest write's problem and is empty after a success.
    lastWriteProblem = writeSettings(settingsFile, settings);
    if (!lastWriteProblem.empty()) {
        std::fprintf(stderr, "Cannot keep the options: %s\n", lastWriteProblem.c_str());
        notice = "THE OPTIONS CANNOT BE KEPT (SEE THE TERMINAL)";
    }
}

void Menu::setGhost(Game& game, bool on)
{
    // The replays are told of the change before the settings are written.
    settings.ghost = on;
    game.replays->ghostChanged(game);
    keep(game);
}

float Menu::lineY(int32_t index) const
{
    // Lines step down by LineSpacing from the page's first line, so the title's sit at 26, 19, 12
    // and so on. The help page's single line goes below its twelve help lines, at 60 - 6 × 13 =
    // -18.
    const float first = current == MenuPageTitle ? TitleFirstLineY
                        : current == MenuPagePause ? PauseFirstLineY
                        : current == MenuPageHelp ? HelpFirstY - HelpSpacing * (std::size(HelpLines) + 1)
                                                  : PageFirstLineY;
    return first - LineSpacing * static_cast<float>(index);
}

int32_t Menu::lineAt(const Game& game, int32_t x, int32_t y) const
{
    // Window pixels become overlay units with y turned upward: in an 800 by 600 window, pixel
    // (400, 0) is (0, 100).
    const float ox = static_cast<float>(x) / static_cast<float>(game.windowWidth) * 2 * OverlayHalf - OverlayHalf;
    const float oy = OverlayHalf - static_cast<float>(y) / static_cast<float>(game.windowHeight) * 2 * OverlayHalf;
    // Outside the panel's width, -50 to 50 or -88 to 88 on wide pages, no line is hit.
    const float left = widePage() ? HelpX - PanelMargin : PanelLeft;
    if (ox < left || ox > -left)
        return -1;
    const int32_t count = static_cast<int32_t>(items().size());
    for (int32_t i = 0; i < count; ++i) {
        // A line is hit within half a spacing of its glyphs' middle, 2.5 above its base; the first
        // line in order wins.
        const float middle = lineY(i) + GlyphRise / 2;
        if (std::abs(oy - middle) <= LineSpacing / 2)
            return i;
    }
    return -1;
}

bool Menu::handleEvent(Game& game, const SDL_Event& event)
{
    // Returns true when the menu used the event. With no page open, or while a key is being bound,
    // every event is left to others.
    if (current == MenuPageNone || bindingKey)
        return false;
    if (event.type == SDL_MOUSEMOTION) {
        // Only a pointer moved onto another line selects it: SDL also reports motion where
        // nothing moved (a grab, full screen), which must not undo what the keys chose.
        const int32_t line = lineAt(game, event.motion.x, event.motion.y);
        // The first motion after a page opens only learns the line under the pointer.
        if (line >= 0 && line != hoveredLine && hoveredLine != HoverUnknown)
            selected = line;
        hoveredLine = line;
        return true;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t line = lineAt(game, event.button.x, event.button.y);
        if (line >= 0) {
            selected = line;
            choose(game);
        }
        return true;
    }
    // A button release is also kept from the game while a page is open.
    return event.type == SDL_MOUSEBUTTONUP;
}

void Menu::frame(Game& game)
{
    static const uint8_t none[SDLK_LAST] = {};
    // The pad is read over an all-zero key array, so held keyboard keys play no part here.
    const uint8_t* pad = game.gamepad->mergedKeys(none);
    for (int32_t d = 0; d < PadDirectionCount; ++d) {
        const bool now = pad[PadDirections[d]] != 0;
        // A direction newly pushed is one press of its arrow.
        if (now && !padHeld[d] && current != MenuPageNone)
            handleKey(game, PadDirections[d], KMOD_NONE);
        // padHeld follows the pad even with no page open, so a direction already held when a page
        // opens does not act until it is pushed again.
        padHeld[d] = now;
    }
}

void Menu::drawOverlay(const Game& game) const
{
    if (current == MenuPageNone)
        return;
    const std::vector<MenuItem> lines = items();
    const float lastY = lineY(static_cast<int32_t>(lines.size()) - 1);
    // The panel runs from the page's heading plus the margin down to the last line less the
    // margin, one line lower when there is a notice.
    const float top = current == MenuPageTitle   ? TitleY + PanelMargin
                      : current == MenuPagePause ? PauseHeadingY + PanelMargin
                      : current == MenuPageHelp  ? HelpFirstY + PanelMargin
                                                 : PageHeadingY + PanelMargin;
    const float bottom = lastY - PanelMargin - (notice.empty() ? 0.0f : LineSpacing);
    if (widePage()) {
        drawWidePanel(top, bottom);
    } else {
        drawPanel(top, bottom);
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    switch (current) {
    case MenuPageTitle:
        centredLine(TitleY, "VERTIGON");
        centredLine(TowerY, "TOWER: " + towerName);
        centredLine(BestY, bestLine);
        drawSmallText(LineX, LastClimbY, "%s", lastLine.c_str());
        break;
    case MenuPagePause:
        drawText(PauseHeadingX, PauseHeadingY, "GAME PAUSED");
        break;
    case MenuPageOptions:
        centredLine(PageHeadingY, "OPTIONS");
        break;
    case MenuPageKeys:
        centredLine(PageHeadingY, "KEYS (ENTER, THEN THE NEW KEY)");
        break;
    case MenuPageLeaveClimb:
        centredLine(PageHeadingY, "THE CLIMB WILL END");
        break;
    case MenuPageTowers:
        centredLine(PageHeadingY, "TOWERS (ENTER: PLAY, E: EDIT, X: EXPORT)");
        break;
    case MenuPageTowerFiles:
        centredLine(PageHeadingY, "IMPORT A TOWER FILE");
        break;
    case MenuPageChapters:
        centredLine(PageHeadingY, "PRACTISE A CHAPTER");
        break;
    case MenuPageReplays:
        centredLine(PageHeadingY, "REPLAYS");
        break;
    case MenuPageHelp:
        for (size_t i = 0; i < std::size(HelpLines); ++i)
            drawText(HelpX, HelpFirstY - HelpSpacing * static_cast<float>(i), "%s", HelpLines[i]);
        break;
    case MenuPageNone:
        break;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
        if (i == selected)
            glColor3f(SelectedRed, SelectedGreen, SelectedBlue);
        else
            glColor3f(1.0f, 1.0f, 1.0f);
        // Wide pages draw their lines from HelpX and the others from LineX; the selected line is
        // coloured and marked with "> ".
        const float x = widePage() ? HelpX : LineX;
        drawText(x, lineY(i), "%s%s", i == selected ? "> " : "", lineText(game, i).c_str());
    }
    if (!notice.empty()) {
        glColor3f(1.0f, 1.0f, 1.0f);
        // The notice sits one spacing and a gap below the last line, within the extra line the
        // panel gained for it.
        drawText(LineX, lastY - LineSpacing - NoticeGap, "%s", notice.c_str());
    }
    if (current == MenuPageTitle && !news.empty()) {
        // The news panel starts NewsGap below the menu panel and grows by NewsSpacing per line:
        // three lines make it 15 units plus the margin deep.
        const float newsTop = bottom - NewsGap;
        drawWidePanel(newsTop, newsTop - NewsSpacing * static_cast<float>(news.size()) - PanelMargin);
        glColor3f(NewsRed, NewsGreen, NewsBlue);
        for (size_t i = 0; i < news.size(); ++i)
            drawSmallText(HelpX, newsTop - NewsSpacing * static_cast<float>(i + 1), "%s", news[i].c_str());
    }
}
