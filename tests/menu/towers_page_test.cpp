/*
 * Runs the real game through GameHarness to the title screen's towers page and checks listing,
 * drawing, choosing, editing, exporting and importing towers. TowersPageTest::SetUp writes the
 * fixture tower into a temporary folder. It points XDG_DATA_HOME at a player folder holding the
 * player's own tower. It writes a tower list naming a second tower, one that does not exist, and
 * the tower being played, and then starts the game on the title menu. Tests set LauncherVariable
 * through ScopedVariable, whose destructor puts the old value back. TowersPageEditorFirst sets a
 * flag before the base SetUp, so the start callback opens the editor first.
 */
#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include "menu/menu.h"
#include "menu/tower_list.h"
#include "menu/tower_switch.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace shell_test;
namespace fs = std::filesystem;

namespace {

// An environment variable set for one test and put back after it.
class ScopedVariable {
public:
    // A null value unsets the variable. Whether it was set before is kept apart from its old
    // value, so that an empty variable and an absent one are restored differently.
    ScopedVariable(const char* name, const char* value) : variable(name)
    {
        const char* old = getenv(name);
        had = old != nullptr;
        // The value is copied, because setenv may overwrite the string getenv returned.
        before = had ? old : "";
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { had ? setenv(variable, before.c_str(), 1) : unsetenv(variable); }

private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const char* variable;
    bool had = false;
    std::string before;
};

// The real game on the title screen over the fixture tower in its working folder, with a
// player's folder of the test's own: the player's own tower, a second tower and a gone one
// in the list file, and the tower being played listed as well.
class TowersPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working folder gets the standard content and a plain tower: this is the tower shown
        // as "data ... (playing)".
        writeStandardContent(dir);
        writeTower(dir, plainTower());
        const fs::path root(dir.path());
        player = root / "xdg" / "vertigon";
        // Each tower folder gets a world.txt so that it counts as a tower; Gone gets no folder at
        // all and is listed as missing.
        for (const fs::path& tower : {player / "data", root / "Second"}) {
            fs::create_directories(tower);
            std::ofstream(tower / "world.txt") << "1\n";
        }
        std::ofstream(player / TowerListFileName)
            << (root / "Second").string() << "\n" << (root / "Gone").string() << "\n" << (root / "data").string() << "\n";
        // Set before the harness starts, so the game finds the player folder through it.
        dataHome = std::make_unique<ScopedVariable>("XDG_DATA_HOME", (root / "xdg").c_str());
        // editorFirst is read when the callback runs, so a subclass must set it before calling
        // this SetUp.
        harness = std::make_unique<GameHarness>(PresetWindowedBasic, [&](Game& g) {
            g.menu->configure(g, true, "");
            if (editorFirst)
                g.menu->openEditorFirst();
        });
        ASSERT_TRUE(harness->started());
    }

    Game& game() { return harness->game(); }
    Menu& menu() { return *game().menu; }
    void openTowers()
    {
        ASSERT_TRUE(menu().select(MenuItemTowers));
        harness->press(SDLK_RETURN);
        ASSERT_EQ(menu().page(), MenuPageTowers);
    }
    // Selects the towers page's line that begins with this name.
    void selectTower(const std::string& name)
    {
        // The prefix test on name plus ":" keeps a name from matching a longer name that begins
        // with it.
        for (int32_t i = 0; i < static_cast<int32_t>(menu().items().size()); ++i) {
            if (menu().lineText(game(), i).rfind(name + ":", 0) == 0) {
                // Presses Down until the line is selected, so the test goes through the page's own
                // key handling.
                while (menu().selectedIndex() != i)
                    harness->press(SDLK_DOWN);
                return;
            }
        }
        FAIL() << "no line for " << name;
    }

    TempDataDir dir;
    fs::path player;
    bool editorFirst = false;
    // dataHome is declared before harness, so the game is destroyed before XDG_DATA_HOME is
    // restored.
    std::unique_ptr<ScopedVariable> dataHome;
    std::unique_ptr<GameHarness> harness;
};

TEST_F(TowersPageTest, ListsEachTowerWithItsStateAndEscapeGoesBackToTowers)
{
    openTowers();
    const std::vector<MenuItem> lines = menu().items();
    // Six lines: four towers, the import line and Back.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(menu().lineText(game(), 0), "The tower: no climb yet");
    EXPECT_EQ(menu().lineText(game(), 1), "Second: no climb yet");
    EXPECT_EQ(menu().lineText(game(), 2), "Gone: missing");
    EXPECT_EQ(menu().lineText(game(), 3), "data: no climb yet (playing)");
    EXPECT_EQ(menu().lineText(game(), 4), "Import a tower file");
    EXPECT_EQ(lines.back(), MenuItemBack);
    // Drawn across the window: the heading, and the selected first line in gold from x = -80.
    harness->frame();
    // Gold is red 255 with green and blue within 1 of 217 and 51.
    const auto gold = [](const Pixel& p) { return p.r == 255 && std::abs(p.g - 217) <= 1 && std::abs(p.b - 51) <= 1; };
    // The band runs from 2 pixels above overlay row 28 to 16 below it. Gold ink must start there
    // within 2 pixels of overlay column -80, and the band at row 40 must hold white ink.
    const Ink ink = inkIn(0, overlayRow(28) - 2, TestWindowWidth, overlayRow(28) + 16, gold);
    ASSERT_TRUE(ink.found);
    EXPECT_NEAR(ink.left, overlayColumn(-80), 2);
    EXPECT_TRUE(inkIn(0, overlayRow(40) - 2, TestWindowWidth, overlayRow(40) + 16, isWhite).found);
    // Escape returns to the title with the Towers item still selected.
    harness->press(SDLK_ESCAPE);
    EXPECT_EQ(menu().page(), MenuPageTitle);
    EXPECT_EQ(menu().selectedItem(), MenuItemTowers);
}

TEST_F(TowersPageTest, ATowerThatCannotBePlayedOrALauncherMissingChangesNothing)
{
    // With no launcher, no other tower can be started.
    ScopedVariable noLauncher(LauncherVariable, nullptr);
    openTowers();
    // A missing tower ignores both Enter and E and leaves no switch pending.
    selectTower("Gone");
    harness->press(SDLK_RETURN);
    harness->press(SDLK_e);
    EXPECT_EQ(menu().page(), MenuPageTowers);
    EXPECT_FALSE(game().quitRequested);
    EXPECT_FALSE(menu().towerSwitch().pending);
    selectTower("Second");
    harness->press(SDLK_RETURN);
    EXPECT_EQ(menu().page(), MenuPageTowers) << "without the launcher there is no other tower to go to";
    EXPECT_FALSE(game().quitRequested);
    // Draws a frame so that the notice's drawing runs as well.
    harness->frame(); // the notice drawn
}

TEST_F(TowersPageTest, AnotherTowerEndsTheGameForTheLauncherToPlayOrEditIt)
{
    // /bin/sh passes launcherFromEnvironment's check, so the switch can go ahead.
    ScopedVariable launcher(LauncherVariable, "/bin/sh");
    openTowers();
    selectTower("Second");
    // E asks for the editor: the game quits and leaves the pending switch for the launcher.
    harness->press(SDLK_e);
    EXPECT_TRUE(game().quitRequested);
    const TowerSwitch& change = menu().towerSwitch();
    EXPECT_TRUE(change.pending);
    EXPECT_TRUE(change.edit);
    // Compared as paths, so differences in separators do not count.
    EXPECT_EQ(fs::path(change.tower), fs::path(dir.path()) / "Second");
}

TEST_F(TowersPageTest, ThePlayersOwnTowerIsAskedForWithoutAFolder)
{
    ScopedVariable launcher(LauncherVariable, "/bin/sh");
    openTowers();
    selectTower("The tower");
    harness->press(SDLK_RETURN);
    EXPECT_TRUE(game().quitRequested);
    EXPECT_TRUE(menu().towerSwitch().pending);
    EXPECT_FALSE(menu().towerSwitch().edit);
    // An empty tower, which launcherArguments turns into no --tower argument.
    EXPECT_EQ(menu().towerSwitch().tower, "");
}

TEST_F(TowersPageTest, TheTowerBeingPlayedIsPlayedOrEditedAtOnce)
{
    ScopedVariable launcher(LauncherVariable, "/bin/sh");
    openTowers();
    selectTower("data");
    harness->press(SDLK_RETURN);
    // The tower being played starts at once, without quitting.
    EXPECT_EQ(menu().page(), MenuPageNone);
    EXPECT_NE(game().state, StateTitle);
    EXPECT_FALSE(game().quitRequested);
    // Back on the title, E edits it at once.
    harness->press(SDLK_ESCAPE);
    // Escape during play opens the pause menu, and its Quit to title item goes back to the title.
    ASSERT_TRUE(menu().select(MenuItemQuitToTitle));
    harness->press(SDLK_RETURN);
    openTowers();
    selectTower("data");
    harness->press(SDLK_e);
    // E on the same tower opens the editor in this process, with no switch pending.
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_FALSE(menu().towerSwitch().pending);
}

TEST_F(TowersPageTest, XExportsATowerAndImportingItsFileListsItAsATowerOfItsOwn)
{
    const fs::path home = fs::path(dir.path()) / "home";
    fs::create_directories(home / "Downloads");
    ScopedVariable homeVariable("HOME", home.c_str());
    openTowers();
    selectTower("data");
    harness->press(SDLK_x);
    const fs::path file = home / "my tower.vtower";
    // The fixture tower has problems: held back until X comes again.
    if (!fs::exists(file))
        harness->press(SDLK_x);
    ASSERT_TRUE(fs::is_regular_file(file));
    harness->frame(); // the notice drawn

    ASSERT_TRUE(menu().select(MenuItemImportTower));
    harness->press(SDLK_RETURN);
    ASSERT_EQ(menu().page(), MenuPageTowerFiles);
    // The exported file and Back, with the file shown under ~.
    ASSERT_EQ(menu().items().size(), 2u);
    EXPECT_EQ(menu().lineText(game(), 0), "~/my tower.vtower");
    harness->frame();
    harness->press(SDLK_RETURN);
    ASSERT_EQ(menu().page(), MenuPageTowers);
    // Importing unpacks the file into the player folder's towers, named after the file.
    EXPECT_TRUE(fs::is_regular_file(player / "towers/my tower/world.txt"));
    // After the import, the new tower's line is selected.
    EXPECT_EQ(menu().lineText(game(), menu().selectedIndex()), "my tower: no climb yet");
    harness->frame();
    // Esc on the tower files page goes back to the towers page.
    ASSERT_TRUE(menu().select(MenuItemImportTower));
    harness->press(SDLK_RETURN);
    harness->press(SDLK_ESCAPE);
    EXPECT_EQ(menu().page(), MenuPageTowers);
    // Escape on the tower files page returns with the import line selected.
    EXPECT_EQ(menu().selectedItem(), MenuItemImportTower);
}

class TowersPageEditorFirst : public TowersPageTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, whose start callback reads it.
        editorFirst = true;
        TowersPageTest::SetUp();
    }
};

TEST_F(TowersPageEditorFirst, TheGameAskedToEditOpensInTheEditor)
{
    // Checked straight after start-up, before any key is pressed.
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(menu().page(), MenuPageNone);
}

} // namespace
