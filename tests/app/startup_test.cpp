#include "app/game.h"

#include "app/frame_timer.h"
#include "assets/resource_cache.h"
#include "menu/menu.h"
#include "scene/gl.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/temp_data.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace testing_support;

namespace {

constexpr auto ChildTimeLimit = std::chrono::seconds(20);
constexpr auto PollInterval = std::chrono::milliseconds(20);
constexpr int TimedOut = -1;
const char* const ProgramPath = VERTIGON_BINARY_DIR "/vertigon-windowed";

struct ChildResult {
    int exitCode = TimedOut; // the program's exit status, or TimedOut when it was killed
    std::string out;         // everything it wrote to standard output
    std::string err;         // and to standard error
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the shipped program in `folder` with the environment minus `dropVariable`,
// killing it when it outlives the time limit.
ChildResult runProgram(const std::string& folder, const char* dropVariable)
{
    const std::string outPath = folder + "/stdout.txt";
    const std::string errPath = folder + "/stderr.txt";
    std::vector<std::string> env;
    const size_t dropLength = dropVariable ? std::strlen(dropVariable) : 0;
    for (char** e = environ; *e != nullptr; ++e) {
        if (dropVariable && std::strncmp(*e, dropVariable, dropLength) == 0 && (*e)[dropLength] == '=')
            continue;
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ProgramPath;
    char* argv[] = {program.data(), nullptr};

    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    ChildResult result;
    if (pid < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + ChildTimeLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.out = readFile(outPath);
            result.err = readFile(errPath);
            return result;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// The X server of the test machines now and then hangs up on a new client at once;
// such a start is tried again rather than counted against the program.
constexpr int DisplayAttempts = 3;
const char* const DisplayRefused = "Couldn't open X11 display";

ChildResult runProgramOnTheDisplay(const std::string& folder)
{
    ChildResult r;
    for (int attempt = 0; attempt < DisplayAttempts; ++attempt) {
        r = runProgram(folder, nullptr);
        if (r.err.find(DisplayRefused) == std::string::npos)
            break;
    }
    return r;
}

int lineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace

// Standard output is kept for the lighting-program report; the program's own errors go to
// standard error.
TEST(StartUp, WithoutADisplayTheProgramSaysWhatFailedAndExits)
{
    TempDataDir dir;
    const ChildResult r = runProgram(dir.path(), "DISPLAY");
    ASSERT_NE(r.exitCode, TimedOut) << "still running after the time limit";
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("Cannot start SDL video: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("No available video device"), std::string::npos) << "SDL's own words: " << r.err;
}

TEST(StartUp, WithoutAWorldFileTheProgramNamesItAndTheFolderItRanIn)
{
    TempDataDir dir;
    const ChildResult r = runProgramOnTheDisplay(dir.path());
    ASSERT_NE(r.exitCode, TimedOut) << "still running after the time limit";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    const std::string line = "No levels: data/world.txt in " + dir.path() + " is missing";
    // On a line of its own, after what the loaders had to say about the empty folder.
    EXPECT_TRUE(r.err.rfind(line, 0) == 0 || r.err.find("\n" + line) != std::string::npos) << r.err;
}

TEST(GameDefaults, NewGameHoldsTheDocumentedDefaultsAndNoWindow)
{
    const Game game(PresetWide);
    EXPECT_EQ(game.windowWidth, 1260);
    EXPECT_EQ(game.windowHeight, 768);
    EXPECT_TRUE(game.fullscreen);
    EXPECT_TRUE(game.fixedFunction);
    EXPECT_FALSE(game.quitRequested);
    EXPECT_EQ(game.cameraOffset.y, 400.0f);
    EXPECT_EQ(game.cameraOffset.z, 300.0f);
    EXPECT_EQ(game.cameraMode, 0);
    EXPECT_EQ(game.cameraModeCount, 2);
    EXPECT_TRUE(game.hideInactiveLevels);
    EXPECT_FALSE(game.editItems);
    EXPECT_FALSE(game.showHelp);
    EXPECT_EQ(game.message, nullptr);
    ASSERT_NE(game.resources, nullptr);
    EXPECT_EQ(game.resources->getBasePath(), "data/");
    ASSERT_NE(game.timer, nullptr);
    EXPECT_TRUE(game.timer->highResolution);
    EXPECT_EQ(game.timer->fps, 0.0f);
    EXPECT_EQ(game.root, nullptr) << "the scene is built by init";
}

struct PresetCase {
    Preset preset;
    int width;
    bool fullscreen;
    bool lightingPrograms;
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << "preset " << static_cast<int>(c.preset);
}

class Presets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Presets, PresetFixesWidthFullScreenAndLightingPrograms)
{
    const PresetCase& c = GetParam();
    const Game game(c.preset);
    EXPECT_EQ(game.windowWidth, c.width);
    EXPECT_EQ(game.windowHeight, 768);
    EXPECT_EQ(game.fullscreen, c.fullscreen);
    EXPECT_EQ(game.lightingPrograms, c.lightingPrograms);
}

INSTANTIATE_TEST_SUITE_P(Game, Presets,
                         ::testing::Values(PresetCase{PresetStandard, 1024, true, true},
                                           PresetCase{PresetWide, 1260, true, true},
                                           PresetCase{PresetWindowed, 1024, false, true},
                                           PresetCase{PresetWindowedBasic, 1024, false, false},
                                           PresetCase{PresetBasic, 1024, true, false}));

class StartedGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeStandardContent(dir);
        writeTower(dir, std::vector<std::string>(2, filledLevelText(4, 4, 1)));
    }
    TempDataDir dir;
};

TEST_F(StartedGame, WindowHasThePresetSizeCaptionAndNoCursor)
{
    GameHarness h(PresetWindowed);
    ASSERT_TRUE(h.started());
    const SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 1024);
    EXPECT_EQ(screen->h, 768);
    EXPECT_TRUE(screen->flags & SDL_OPENGL);
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Vertigon by Quillmoss");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(StartedGame, OpenGlIsPreparedForTheScene)
{
    GameHarness h(PresetWindowed);
    ASSERT_TRUE(h.started());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(StartedGame, LightingProgramsAreUsedOnlyWhenThePresetAllowsAndTheCardOffersThem)
{
    {
        GameHarness h(PresetWindowedBasic);
        ASSERT_TRUE(h.started());
        EXPECT_TRUE(h.game().fixedFunction) << "a basic preset never uses the programs";
    }
    writeLightingPrograms(dir);
    {
        GameHarness h(PresetWindowed);
        ASSERT_TRUE(h.started());
        const bool offered = GLEW_ARB_vertex_program && GLEW_ARB_fragment_program;
        EXPECT_EQ(h.game().fixedFunction, !offered);
    }
}

namespace {

// SDL_Quit closes the display and Mesa then unloads its driver, after which a leak
// report can no longer name the library an allocation came from and the suppressions
// (by library name) miss it. Every library loaded so far stays until the process ends.
int pinLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Runs the whole program path, main loop included, with one event queued before the
// first pass; reports the result and the frames run on standard error.
int runWithQueued(SDL_Event event)
{
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, std::vector<std::string>(2, filledLevelText(4, 4, 1)));
    dl_iterate_phdr(pinLibrary, nullptr);
    Game game(PresetWindowedBasic);
    theGame = &game;
    // On the title screen, as the programs open without --climb: Escape there quits.
    game.menu->configure(game, true, "");
    SDL_PushEvent(&event);
    const int status = game.run();
    std::fprintf(stderr, "status=%d frames=%d\n", status, game.timer->fpsFrames);
    return status;
}

} // namespace

// The main loop runs in a process of its own: it ends with SDL_Quit, which closes the
// window for good. Each pass handles every queued event and then one whole frame.
TEST(MainLoop, QuitRequestStillLetsTheCurrentFrameRunAndEndsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EXIT(std::exit(runWithQueued(quit)), ::testing::ExitedWithCode(0), "status=0 frames=1");

    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.type = SDL_KEYDOWN;
    escape.key.state = SDL_PRESSED;
    escape.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EXIT(std::exit(runWithQueued(escape)), ::testing::ExitedWithCode(0), "status=0 frames=1");
}
