#include "app/overlay_probe.h"
#include "app/shell_fixture.h"

#include "climb/summit.h"
#include "menu/menu.h"
#include "menu/upgrade_news.h"
#include "sound/sound_player.h"
#include "support/as_user.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace shell_test;

namespace {

// The real game over the plain fixture tower, opened as main opens it: on the title screen
// (unless asked for the climb) with its options in a settings file of the test's own.
class MenuTest : public ::testing::Test {
protected:
    void start(bool titleFirst = true)
    {
        writeStandardContent(dir);
        writeTower(dir, plainTower());
        settingsFile = dir.path() + "/config/vertigon/settings.ini";
        harness = std::make_unique<GameHarness>(
            PresetWindowedBasic, [&](Game& g) { g.menu->configure(g, titleFirst, settingsFile); });
        ASSERT_TRUE(harness->started());
    }

    Game& game() { return harness->game(); }
    GameHarness& h() { return *harness; }
    Menu& menu() { return *game().menu; }

    void choose(MenuItem item)
    {
        ASSERT_TRUE(menu().select(item)) << "no line " << item << " on page " << menu().page();
        h().press(SDLK_RETURN);
    }

    void land()
    {
        ASSERT_TRUE(h().runUntil([&] { return game().state == StatePlaying; }, WaitFrames, CoarseStep));
    }

    // A window point's mouse event, as SDL gives it.
    bool mouse(Uint8 type, int32_t x, int32_t y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = static_cast<Uint16>(x);
            event.motion.y = static_cast<Uint16>(y);
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<Uint16>(x);
            event.button.y = static_cast<Uint16>(y);
        }
        return menu().handleEvent(game(), event);
    }

    TempDataDir dir;
    std::string settingsFile;
    std::unique_ptr<GameHarness> harness;
};

TEST_F(MenuTest, TheGameOpensOnTheTitleScreenAndClimbStartsTheClimb)
{
    start();
    EXPECT_EQ(game().state, StateTitle);
    EXPECT_EQ(menu().page(), MenuPageTitle);
    const Vector3 before = game().player->position;
    h().frames(30, CoarseStep);
    EXPECT_EQ(game().state, StateTitle);
    EXPECT_EQ(game().player->position.y, before.y) << "the player fell behind the title screen";
    const std::vector<std::string> wanted = {"Climb", "Practise a chapter", "Towers", "Replays", "Editor",
                                             "Options", "Help", "Quit"};
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(menu().lineText(game(), static_cast<int32_t>(i)), wanted[i]);

    h().press(SDLK_RETURN); // Climb is the first line
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(menu().page(), MenuPageNone);
    land();
    EXPECT_TRUE(game().summit->timer().running());
}

// The news's small yellow lines, exactly (the scene's surfaces never reach that colour).
bool isNewsYellow(const testing_support::Pixel& p)
{
    return p.r == 255 && p.g == 255 && std::abs(p.b - 102) <= 1;
}

TEST_F(MenuTest, TheUpgradeNewsShowsOnceUnderTheTitleScreen)
{
    // As the launcher writes it at an upgrade.
    const std::vector<std::string> news = {
        "A NEW RELEASE RENEWED LEVEL 8 (YOU HAD NOT CHANGED IT)",
        "LEVEL 9, WHICH YOU CHANGED, HAS A NEWER SHIPPED VERSION:",
        "VERTIGON --TAKE-LEVEL 9 TAKES IT (YOURS GOES TO RECOVERY/, F3 IN THE EDITOR)"};
    dir.write(UpgradeNewsFile, news[0] + "\n" + news[1] + "\n" + news[2] + "\n");
    // Below the title screen's panel, above the status line.
    auto newsInk = [] { return inkIn(0, overlayRow(-92.0f), TestWindowWidth, overlayRow(-34.0f), isNewsYellow); };

    start();
    EXPECT_EQ(menu().upgradeNews(), news);
    EXPECT_FALSE(dir.exists(UpgradeNewsFile)) << "the news stays for the next start";
    h().frame();
    const Ink shown = newsInk();
    ASSERT_TRUE(shown.found) << "the news is not drawn under the title screen";
    EXPECT_NEAR(shown.left, overlayColumn(-80.0f), 2) << "the news does not start at the left of the long lines";
    // Back on the title screen from the climb, in the same run, it still shows.
    choose(MenuItemClimb);
    h().frame();
    EXPECT_FALSE(newsInk().found) << "the news shows over the climb";
    menu().openTitle(game());
    h().frame();
    EXPECT_TRUE(newsInk().found);

    // The next start of the game has no news.
    harness.reset();
    start();
    EXPECT_TRUE(menu().upgradeNews().empty());
    h().frame();
    EXPECT_FALSE(newsInk().found);
}

TEST_F(MenuTest, WithoutTheTitleTheGameStartsInTheClimbAsBefore)
{
    start(false);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(menu().page(), MenuPageNone);
}

TEST_F(MenuTest, EscapeOnTheTitleQuitsAndArrowsWrapAroundItsLines)
{
    start();
    h().press(SDLK_UP);
    EXPECT_EQ(menu().selectedItem(), MenuItemQuit);
    h().press(SDLK_DOWN);
    EXPECT_EQ(menu().selectedItem(), MenuItemClimb);
    EXPECT_FALSE(game().quitRequested);
    h().press(SDLK_ESCAPE);
    EXPECT_TRUE(game().quitRequested);
}

// Escape and P open the pause menu; its clock stands while it is open, and each line does
// what it says.
TEST_F(MenuTest, ThePauseMenuStopsTheClockAndEachLineActs)
{
    start(false);
    land();
    h().frames(10, CoarseStep);
    for (SDLKey opener : {SDLK_ESCAPE, SDLK_p}) {
        SCOPED_TRACE(opener);
        h().press(opener);
        ASSERT_EQ(game().state, StatePaused);
        ASSERT_EQ(menu().page(), MenuPagePause);
        const float clock = game().summit->timer().seconds();
        const Vector3 where = game().player->position;
        h().frames(20, CoarseStep);
        EXPECT_EQ(game().summit->timer().seconds(), clock) << "the clock ran under the pause menu";
        EXPECT_EQ(game().player->position.x, where.x);
        choose(MenuItemResume);
        EXPECT_EQ(game().state, StatePlaying);
        h().frames(5, CoarseStep);
        EXPECT_GT(game().summit->timer().seconds(), clock);
    }

    // Back to the save point: a new life where the last one would have started, given up
    // on purpose, so it counts as a death.
    const int32_t deaths = game().summit->timer().deaths();
    h().press(SDLK_ESCAPE);
    choose(MenuItemSavePoint);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_EQ(game().summit->timer().deaths(), deaths + 1);
    EXPECT_EQ(game().player->position.y, game().respawnPosition.y);
    EXPECT_TRUE(game().summit->timer().started()) << "the save point ended the climb";

    // Restart the climb: a new climb, its clock back to nothing.
    land();
    h().press(SDLK_ESCAPE);
    choose(MenuItemRestart);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(game().summit->timer().started());

    // Quit to the title, then the title's Quit.
    land();
    h().press(SDLK_ESCAPE);
    choose(MenuItemQuitToTitle);
    EXPECT_EQ(game().state, StateTitle);
    h().frames(10, CoarseStep);
    EXPECT_FALSE(game().summit->timer().started()) << "the clock runs behind the title";
    EXPECT_FALSE(game().quitRequested);
    choose(MenuItemQuit);
    EXPECT_TRUE(game().quitRequested);
}

TEST_F(MenuTest, QuitTheGameFromThePauseMenuAndEscapeThereResumes)
{
    start(false);
    land();
    h().press(SDLK_ESCAPE);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StatePlaying);
    EXPECT_FALSE(game().quitRequested);
    h().press(SDLK_ESCAPE);
    h().press(SDLK_UP); // wraps to the last line
    EXPECT_EQ(menu().selectedItem(), MenuItemQuitGame);
    h().press(SDLK_RETURN);
    EXPECT_TRUE(game().quitRequested);
}

// Ctrl-E in a timed climb asks once; Escape keeps the climb, Ctrl-E again (or the line)
// opens the editor. Before the clock runs it opens the editor at once.
TEST_F(MenuTest, CtrlEInATimedClimbAsksFirst)
{
    start(false);
    h().press(SDLK_e, Ctrl);
    EXPECT_EQ(game().state, StateEditor) << "asked before the climb was timed";
    h().press(SDLK_ESCAPE);
    land();
    ASSERT_TRUE(game().summit->timer().running());

    h().press(SDLK_e, Ctrl);
    EXPECT_EQ(game().state, StatePaused);
    EXPECT_EQ(menu().page(), MenuPageLeaveClimb);
    const float clock = game().summit->timer().seconds();
    h().frames(10, CoarseStep);
    EXPECT_EQ(game().summit->timer().seconds(), clock);
    h().press(SDLK_ESCAPE);
    EXPECT_EQ(game().state, StatePlaying);
    EXPECT_TRUE(game().summit->timer().running()) << "keeping on climbing ended the climb";

    h().press(SDLK_e, Ctrl);
    h().press(SDLK_e, Ctrl);
    EXPECT_EQ(game().state, StateEditor);
    EXPECT_EQ(menu().page(), MenuPageNone);
}

// The mouse: moving over the lines selects them in order, a click chooses.
TEST_F(MenuTest, TheMouseSelectsAndChoosesLines)
{
    start();
    const int32_t column = game().windowWidth / 2;
    std::vector<int32_t> seen;
    int32_t quitRow = -1;
    for (int32_t y = 0; y < game().windowHeight; y += 2) {
        EXPECT_TRUE(mouse(SDL_MOUSEMOTION, column, y));
        if (seen.empty() || seen.back() != menu().selectedIndex())
            seen.push_back(menu().selectedIndex());
        if (menu().selectedItem() == MenuItemQuit && quitRow < 0)
            quitRow = y;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_GE(quitRow, 0);
    // Far left of the panel nothing is chosen.
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, 2, quitRow));
    EXPECT_FALSE(game().quitRequested);
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, column, quitRow));
    EXPECT_TRUE(game().quitRequested);
}

TEST_F(MenuTest, MouseEventsInPlayAreNotTheMenus)
{
    start(false);
    EXPECT_FALSE(mouse(SDL_MOUSEBUTTONDOWN, game().windowWidth / 2, game().windowHeight / 2));
}

// The options change the game at once and are in the file for the next run.
TEST_F(MenuTest, OptionsActAtOnceAndAreKeptForTheNextRun)
{
    start();
    choose(MenuItemOptions);
    ASSERT_EQ(menu().page(), MenuPageOptions);
    ASSERT_TRUE(menu().select(MenuItemMusicVolume));
    h().press(SDLK_RIGHT);
    h().press(SDLK_RIGHT);
    ASSERT_TRUE(menu().select(MenuItemEffectsVolume));
    h().press(SDLK_LEFT);
    choose(MenuItemMute);
    ASSERT_TRUE(menu().select(MenuItemCamera));
    h().press(SDLK_RIGHT);
    ASSERT_TRUE(menu().options().ghost);
    choose(MenuItemGhost);
    EXPECT_FALSE(menu().options().ghost);
    EXPECT_EQ(game().sound->musicStep, DefaultMusicVolume + 2);
    EXPECT_EQ(game().sound->volumeStep, DefaultEffectsVolume - 1);
    EXPECT_TRUE(game().sound->muted);
    EXPECT_EQ(menu().writeProblem(), "");

    const SettingsRead kept = readSettings(settingsFile);
    EXPECT_TRUE(kept.problems.empty());
    EXPECT_EQ(kept.settings.musicVolume, DefaultMusicVolume + 2);
    EXPECT_EQ(kept.settings.effectsVolume, DefaultEffectsVolume - 1);
    EXPECT_TRUE(kept.settings.muted);
    EXPECT_EQ(kept.settings.cameraDistance, DefaultCameraDistance + 1);
    EXPECT_FALSE(kept.settings.ghost);

    h().press(SDLK_ESCAPE);
    EXPECT_EQ(menu().page(), MenuPageTitle);
    EXPECT_EQ(menu().selectedItem(), MenuItemOptions);

    // The next run starts with them.
    harness.reset();
    harness = std::make_unique<GameHarness>(PresetWindowedBasic,
                                            [&](Game& g) { g.menu->configure(g, true, settingsFile); });
    ASSERT_TRUE(harness->started());
    EXPECT_EQ(game().sound->musicStep, DefaultMusicVolume + 2);
    EXPECT_EQ(game().sound->volumeStep, DefaultEffectsVolume - 1);
    EXPECT_TRUE(game().sound->muted);
    EXPECT_FALSE(menu().options().ghost);
    // In play, G turns the ghost on again, and that is kept too.
    choose(MenuItemClimb);
    h().tap(SDLK_g);
    EXPECT_TRUE(menu().options().ghost);
    EXPECT_TRUE(readSettings(settingsFile).settings.ghost);
}

// The sound keys of play change the same options, and they are kept as well.
TEST_F(MenuTest, SoundKeysInPlayAreKeptForTheNextRun)
{
    start();
    choose(MenuItemClimb);
    h().press(SDLK_MINUS);
    h().press(SDLK_m);
    const SettingsRead kept = readSettings(settingsFile);
    EXPECT_TRUE(kept.problems.empty());
    EXPECT_EQ(kept.settings.effectsVolume, DefaultEffectsVolume - 1);
    EXPECT_TRUE(kept.settings.muted);

    harness.reset();
    harness = std::make_unique<GameHarness>(PresetWindowedBasic,
                                            [&](Game& g) { g.menu->configure(g, true, settingsFile); });
    ASSERT_TRUE(harness->started());
    EXPECT_EQ(game().sound->volumeStep, DefaultEffectsVolume - 1);
    EXPECT_TRUE(game().sound->muted);
}

// --- The settings file ------------------------------------------------------------------

struct SettingsCase {
    const char* name;
    std::function<void(const std::string& file)> make; // lays the file (or what stands there)
    const char* says;                                    // on standard error; "" for nothing
    int32_t effects;                                     // the effects volume the game takes
};

std::string text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeText(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << contents;
}

const SettingsCase SettingsCases[] = {
    {"missing", [](const std::string&) {}, "", DefaultEffectsVolume},
    {"empty", [](const std::string& f) { writeText(f, ""); }, "", DefaultEffectsVolume},
    {"good", [](const std::string& f) { writeText(f, "[sound]\neffects = 2\n"); }, "", 2},
    {"unknown key", [](const std::string& f) { writeText(f, "[sound]\nloudness = 3\neffects = 2\n"); },
     "unknown setting [sound] loudness", 2},
    {"bad value", [](const std::string& f) { writeText(f, "[sound]\neffects = eleven\nmusic = 5\n"); },
     "bad value 'eleven' for [sound] effects", DefaultEffectsVolume},
    {"out of range", [](const std::string& f) { writeText(f, "[sound]\neffects = 9\n"); },
     "bad value '9' for [sound] effects", DefaultEffectsVolume},
    {"bad key name", [](const std::string& f) { writeText(f, "[keys]\nleft = leftish\n[sound]\neffects=1\n"); },
     "bad value 'leftish' for [keys] left", 1},
    {"not ini", [](const std::string& f) { writeText(f, "\x01\x02garbage without equals\n[sound]\neffects = 4\n"); },
     "is no setting", 4},
    {"huge", [](const std::string& f) { writeText(f, "[sound]\neffects = 1\n" + std::string(1 << 20, '#')); },
     "larger than 65536 bytes", DefaultEffectsVolume},
    {"a folder in its place", [](const std::string& f) { std::filesystem::create_directories(f); }, "not a file",
     DefaultEffectsVolume},
};

class SettingsFile : public MenuTest, public ::testing::WithParamInterface<SettingsCase> {};

// Whatever the file holds, the game starts, says in one line what it could not use and
// leaves the file as it was until the player changes an option.
TEST_P(SettingsFile, TheGameStartsAndSaysWhatItCouldNotUse)
{
    const SettingsCase& c = GetParam();
    const std::string file = dir.path() + "/config/vertigon/settings.ini";
    c.make(file);
    const bool wasFile = std::filesystem::is_regular_file(file);
    const std::string before = wasFile ? text(file) : "";
    ::testing::internal::CaptureStderr();
    start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game().state, StateTitle);
    if (std::string(c.says).empty()) {
        EXPECT_EQ(said.find("settings.ini"), std::string::npos) << said;
    } else {
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find(file), std::string::npos) << "the line does not name the file: " << said;
    }
    EXPECT_EQ(game().sound->volumeStep, c.effects);
    h().frames(5, CoarseStep);
    EXPECT_EQ(std::filesystem::exists(file), std::string(c.name) != "missing");
    if (wasFile) {
        EXPECT_EQ(text(file), before) << "the file was written without a change of option";
    }

    // A change of option writes the file anew (where a file can be), good from then on.
    choose(MenuItemOptions);
    choose(MenuItemMute);
    if (std::filesystem::is_directory(file)) {
        EXPECT_NE(menu().writeProblem(), "");
        return;
    }
    EXPECT_EQ(menu().writeProblem(), "");
    const SettingsRead again = readSettings(file);
    EXPECT_TRUE(again.problems.empty()) << again.problems.front();
    EXPECT_TRUE(again.settings.muted);
    EXPECT_EQ(again.settings.effectsVolume, c.effects);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(SettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& param) {
                             std::string name;
                             for (char ch : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace

namespace {

const char* const SettingsFileVariable = "VERTIGON_SETTINGS_FILE";
constexpr int TimeoutSeconds = 240;
constexpr mode_t ReadOnlyFolder = 0555;
constexpr mode_t ReadOnlyFile = 0444;

// Run by the test below as the unprivileged user: the options are read from a file that user
// cannot write (nor write beside); a change of option says so and the game goes on.
TEST(SettingsAsUser, DISABLED_AReadOnlyFileIsReadAndAChangeSaysItCannotBeKept)
{
    const char* file = std::getenv(SettingsFileVariable);
    ASSERT_NE(file, nullptr);
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, plainTower());
    const std::string before = text(file);
    ::testing::internal::CaptureStderr();
    GameHarness h(PresetWindowedBasic, [&](Game& g) { g.menu->configure(g, true, file); });
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    EXPECT_EQ(game.sound->volumeStep, 2);
    ASSERT_TRUE(game.menu->select(MenuItemOptions));
    h.press(SDLK_RETURN);
    ASSERT_TRUE(game.menu->select(MenuItemMute));
    h.press(SDLK_RETURN);
    h.frames(5, CoarseStep);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game.sound->muted) << "the option did not act although it cannot be kept";
    EXPECT_NE(game.menu->writeProblem(), "");
    EXPECT_NE(said.find("Cannot keep the options"), std::string::npos) << said;
    EXPECT_EQ(text(file), before);
    EXPECT_FALSE(game.quitRequested);
}

TEST(SettingsFileAsUser, AReadOnlyFileIsReadAndAChangeSaysItCannotBeKept)
{
    // Root, which ignores file modes, runs the program as nobody; anyone else as themselves.
    if (::geteuid() == 0 &&
        (::getpwnam("nobody") == nullptr || ::getgrnam("nogroup") == nullptr || ::access("/usr/bin/setpriv", X_OK) != 0))
        GTEST_SKIP() << "run as root without the user 'nobody', the group 'nogroup' or setpriv: "
                        "no unprivileged user to try a read-only file with";
    TempDataDir dir;
    const std::string folder = dir.path() + "/config/vertigon";
    const std::string file = folder + "/settings.ini";
    writeText(file, "[sound]\neffects = 2\n");
    ASSERT_TRUE(handToUnprivilegedUser(dir.path()));
    ASSERT_EQ(::chmod(file.c_str(), ReadOnlyFile), 0);
    ASSERT_EQ(::chmod(folder.c_str(), ReadOnlyFolder), 0);
    const UserRun run = runTestsAsUnprivilegedUser("SettingsAsUser.*", {std::string(SettingsFileVariable) + "=" + file},
                                                   dir.path(), TimeoutSeconds);
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_EQ(text(file), "[sound]\neffects = 2\n");
}

} // namespace
