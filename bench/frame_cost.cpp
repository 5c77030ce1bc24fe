// What a frame of the game costs, as a ratio to an empty frame (clear and swap) in the
// same window, measured alternately in one run so that a busy machine slows both alike.
// Run it under Xvfb for Mesa's software renderer:
//
//   frame_cost [--rounds N] [--quick] [--only PART] [--off SAVING]...
//
// One invocation prints every table. Only one game can run in a process, so each
// configuration (lighting path, tower, heap setting) runs in a child process of this
// program, started with an internal first argument; the parent gathers what the children
// print and works out the ratios:
//   - each view of the fixed view set, for both lighting paths, and the update half of a
//     frame of steady play at 60 frames per second in microseconds;
//   - growth: the start and top views over towers of more and wider levels;
//   - heap churn: page faults per frame and resident memory, with and without the heap
//     setting the game makes at start-up;
//   - the game's own allocations per frame in steady play;
//   - start-up to the first frame shown, against an empty program (startup_probe).

#include "app/game.h"
#include "app/heap_setting.h"
#include "scene/gl.h"
#include "support/new_counter.h"
#include "support/view_set.h"
#include "world/map.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;


namespace {

using testing_support::NamedView;
using testing_support::viewSet;

constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr double NanosecondsPerMillisecond = 1e6;
constexpr double NanosecondsPerMicrosecond = 1e3;
constexpr float Step = 1.0f / 60.0f;
const char* const ChildFlag = "--child";

// How much each part measures, scaled by --rounds (the alternating pairs of each view).
struct Rounds {
    int pairs = 60;          // measured pairs of an empty and a game frame, per view
    int warmUp = 10;         // pairs first run and not measured, per view
    int growthPairs = 40;    // pairs per view of each generated tower
    int heapPairs = 40;      // pairs per view of the heap churn runs
    int allocationFrames = 150; // frames of each steady-play stretch whose allocations are counted
    int startups = 10;       // alternating start-ups of the game and the empty program, per path
};

// A frame that faults in this many fresh pages (400 KB) or more is one where the heap was
// given back to the system and grown again. Measured on the shipped tower: with the heap
// kept, a frame faults in a few dozen pages at most; when the churn strikes, every frame
// faults in hundreds to a few thousand (1 to 8 MB), with nothing in between.
constexpr long ChurnFaults = 100;

struct Percentiles {
    double median = 0.0, low = 0.0, high = 0.0;
};
// The spread printed with every median: the 10th to the 90th percentile.
constexpr double LowPercentile = 0.10;
constexpr double HighPercentile = 0.90;

Percentiles percentiles(std::vector<double> values)
{
    Percentiles p;
    if (values.empty())
        return p;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        const double position = q * static_cast<double>(values.size() - 1);
        const auto below = static_cast<size_t>(position);
        const size_t above = std::min(below + 1, values.size() - 1);
        const double f = position - static_cast<double>(below);
        return values[below] * (1.0 - f) + values[above] * f;
    };
    p.median = at(0.5);
    p.low = at(LowPercentile);
    p.high = at(HighPercentile);
    return p;
}

std::string formatSpread(const Percentiles& p, const char* format = "%.1f")
{
    char number[3][32];
    std::snprintf(number[0], sizeof number[0], format, p.median);
    std::snprintf(number[1], sizeof number[1], format, p.low);
    std::snprintf(number[2], sizeof number[2], format, p.high);
    return std::string(number[0]) + " [" + number[1] + "-" + number[2] + "]";
}

int64_t clockNow(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * NanosecondsPerSecond + t.tv_nsec;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when missing.
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return 0;
}

// The one-minute load average, to print with the results: with llvmpipe's threads competing
// for the cores, a busy machine changes the ratios.
double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

const NamedView* viewNamed(const std::string& name)
{
    for (const NamedView& view : viewSet()) {
        if (name == view.name)
            return &view;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The children.

// Both kinds of frame end with glFinish, so that the renderer's threads have finished a
// frame before the clocks are read and no frame's work spills into the next one's time.
// (Mesa's software swap waits for the picture anyway; the finish then costs nothing.)
void emptyFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
}

void gameFrame(Game& game)
{
    game.render();
    glFinish();
}

struct FrameSample {
    int64_t wall, cpu; // nanoseconds
    long faults;       // minor page faults
};

template <class Draw> FrameSample timed(Draw draw)
{
    const long faults = minorFaults();
    const int64_t wall = clockNow(CLOCK_MONOTONIC);
    const int64_t cpu = clockNow(CLOCK_PROCESS_CPUTIME_ID);
    draw();
    return FrameSample{clockNow(CLOCK_MONOTONIC) - wall, clockNow(CLOCK_PROCESS_CPUTIME_ID) - cpu,
                       minorFaults() - faults};
}

void printSample(const char* view, char kind, const FrameSample& s)
{
    std::printf("frame %s %c %lld %lld %ld\n", view, kind, static_cast<long long>(s.wall),
                static_cast<long long>(s.cpu), s.faults);
}

// The drawing savings that --off switched off reach the children through the environment.
const char* const SavingsOffVariable = "FRAME_COST_SAVINGS_OFF";

struct Saving {
    const char* name;
    bool RenderOptions::*flag;
};
const Saving Savings[] = {
    {"cull", &RenderOptions::cullHidden},
    {"covered", &RenderOptions::skipCoveredLevels},
    {"roofs", &RenderOptions::skipCellsUnderRoofs},
    {"items", &RenderOptions::itemDepthsFirst},
};

const Saving* savingNamed(const std::string& name)
{
    for (const Saving& saving : Savings) {
        if (name == saving.name)
            return &saving;
    }
    return nullptr;
}

void switchOffSavings(Game& game)
{
    const char* off = std::getenv(SavingsOffVariable);
    if (off == nullptr)
        return;
    std::istringstream names(off);
    std::string name;
    while (std::getline(names, name, ',')) {
        if (const Saving* saving = savingNamed(name))
            game.renderOptions.*(saving->flag) = false;
    }
}

bool startGame(Game& game, const char* folder)
{
    if (::chdir(folder) != 0) {
        std::printf("error cannot enter %s\n", folder);
        return false;
    }
    theGame = &game;
    if (!game.init()) {
        std::printf("error the game did not start in %s\n", folder);
        return false;
    }
    std::printf("path %s\n", game.fixedFunction ? "fixed" : "programs");
    switchOffSavings(game);
    return true;
}

// Not a view: the update half of frames of steady play, measured like a view.
const char* const UpdateView = "update";
void measureUpdates(Game& game, int warmUp, int pairs);

// frames PRESET FOLDER HEAP WARMUP PAIRS VIEW...: the views one after the other, each as
// WARMUP unmeasured pairs, then an empty frame and PAIRS times a game frame followed by an
// empty frame, so that every game frame lies between two empty ones.
int childFrames(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    const bool programs = std::strcmp(argv[1], "programs") == 0;
    if (std::strcmp(argv[3], "on") == 0)
        keepFrameBuffersInHeap();
    const int warmUp = std::atoi(argv[4]);
    const int pairs = std::atoi(argv[5]);
    static Game game(programs ? PresetWindowed : PresetWindowedBasic);
    if (!startGame(game, argv[2]))
        return 1;
    for (int v = 6; v < argc; ++v) {
        if (std::strcmp(argv[v], UpdateView) == 0) {
            measureUpdates(game, warmUp, pairs);
            continue;
        }
        const NamedView* view = viewNamed(argv[v]);
        if (view == nullptr) {
            std::printf("error no view %s\n", argv[v]);
            return 1;
        }
        testing_support::setUpView(game, view->id);
        for (int i = 0; i < warmUp; ++i) {
            emptyFrame();
            gameFrame(game);
        }
        printSample(view->name, 'E', timed(emptyFrame));
        for (int i = 0; i < pairs; ++i) {
            printSample(view->name, 'G', timed([&] { gameFrame(game); }));
            printSample(view->name, 'E', timed(emptyFrame));
        }
    }
    std::printf("rss %ld %ld\n", statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
    return 0;
}

// Steady play in the real game, whole frames with the update: counted after the same
// stretch has run once uncounted (the driver builds what it needs on first use).
struct PlayStretch {
    const char* name;
    void (*prepare)(Game& game);
    void (*input)(int frame, uint8_t* keys, FrameInput& input);
};

void landOnStart(Game& game) { testing_support::setUpView(game, testing_support::ViewStart); }
void openEditor(Game& game) { testing_support::setUpView(game, testing_support::ViewEditorAll); }

void noInput(int, uint8_t*, FrameInput&) {}

// Back and forth along x with a jump now and then, so the player walks, jumps, lands,
// and the enemies of the level keep chasing.
constexpr int WalkLeg = 40;
constexpr int JumpEvery = 25;
void walkAndJump(int frame, uint8_t* keys, FrameInput&)
{
    const bool left = (frame / WalkLeg) % 2 == 0;
    keys[SDLK_LEFT] = left ? 1 : 0;
    keys[SDLK_RIGHT] = left ? 0 : 1;
    keys[SDLK_UP] = (frame / (2 * WalkLeg)) % 2 == 0 ? 1 : 0;
    keys[SDLK_SPACE] = frame % JumpEvery == 0 ? 1 : 0;
}

// The mouse sweeping across the window, the cursor following it over the edited level.
constexpr int SweepFrames = 120;
void sweepMouse(int frame, uint8_t*, FrameInput& input)
{
    const int phase = frame % SweepFrames;
    input.mouseX = 100 + phase * 7;
    input.mouseY = 150 + (phase * 4) % 500;
}

const PlayStretch PlayStretches[] = {
    {"start view, no keys", landOnStart, noInput},
    {"walking and jumping", landOnStart, walkAndJump},
    {"editor, mouse moving", openEditor, sweepMouse},
};

// The game's logic alone (the scene in its fixed steps, two a frame here, and the follow
// camera) while walking and jumping on level 7, each update between two empty frames.
void measureUpdates(Game& game, int warmUp, int pairs)
{
    static uint8_t keys[SDLK_LAST] = {};
    FrameInput input;
    input.keys = keys;
    landOnStart(game);
    int frame = 0;
    auto update = [&] {
        walkAndJump(frame++, keys, input);
        game.updateFrame(Step, input);
    };
    for (int i = 0; i < warmUp; ++i) {
        emptyFrame();
        update();
    }
    printSample(UpdateView, 'E', timed(emptyFrame));
    for (int i = 0; i < pairs; ++i) {
        printSample(UpdateView, 'G', timed(update));
        printSample(UpdateView, 'E', timed(emptyFrame));
    }
    std::memset(keys, 0, sizeof keys);
}

long long playAndCount(Game& game, const PlayStretch& stretch, int frames)
{
    static uint8_t keys[SDLK_LAST] = {};
    FrameInput input;
    input.keys = keys;
    const long long before = newCallCount();
    for (int i = 0; i < frames; ++i) {
        stretch.input(i, keys, input);
        game.runFrame(Step, input);
    }
    std::memset(keys, 0, sizeof keys);
    return newCallCount() - before;
}

// allocations PRESET FOLDER FRAMES
int childAllocations(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    keepFrameBuffersInHeap();
    const bool programs = std::strcmp(argv[1], "programs") == 0;
    const int frames = std::atoi(argv[3]);
    static Game game(programs ? PresetWindowed : PresetWindowedBasic);
    if (!startGame(game, argv[2]))
        return 1;
    for (const PlayStretch& stretch : PlayStretches) {
        stretch.prepare(game);
        playAndCount(game, stretch, frames);
        stretch.prepare(game);
        const long long count = playAndCount(game, stretch, frames);
        std::printf("alloc %d %lld %d\n", static_cast<int>(&stretch - PlayStretches), count, frames);
    }
    return 0;
}

int runChild(int argc, char** argv)
{
    int status = 2;
    if (argc >= 1 && std::strcmp(argv[0], "frames") == 0)
        status = childFrames(argc, argv);
    else if (argc >= 1 && std::strcmp(argv[0], "allocations") == 0)
        status = childAllocations(argc, argv);
    std::fflush(stdout);
    // The window stays open until the process ends, as in the test programs: closing the
    // display would unload the driver before the sanitized build's leak check, which could
    // then no longer tell the driver's allocations from the game's.
    return status;
}

// ---------------------------------------------------------------------------------------
// The parent: starts the children and reads what they print.

// Set when a child failed or printed no results, so that the run ends with a failure.
bool anyFailed = false;

struct ChildOutput {
    bool ok = false;
    std::vector<std::string> lines;
};

ChildOutput runProgram(const std::string& program, const std::vector<std::string>& args,
                       int64_t* spawnedAt = nullptr)
{
    ChildOutput out;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (spawnedAt != nullptr)
        *spawnedAt = clockNow(CLOCK_MONOTONIC);
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "frame_cost: cannot start %s: %s\n", program.c_str(), std::strerror(spawnError));
        return out;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 6, "error ") == 0)
            std::fprintf(stderr, "frame_cost: %s\n", line.c_str() + 6);
        out.lines.push_back(line);
    }
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    anyFailed = anyFailed || !out.ok;
    if (!out.ok)
        std::fprintf(stderr, "frame_cost: %s %s failed\n", program.c_str(), args.empty() ? "" : args[0].c_str());
    return out;
}

std::string selfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "/proc/self/exe";
    path[length] = '\0';
    return path;
}

ChildOutput runSelf(const std::vector<std::string>& args)
{
    std::vector<std::string> all{ChildFlag};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(selfPath(), all);
}

// What a frames child measured, per view.
struct ViewFrames {
    std::vector<FrameSample> empty, game; // in order: empty[i], game[i], empty[i + 1]
};
struct FramesRun {
    bool ok = false;
    std::string path;                     // the lighting path the game took
    std::map<std::string, ViewFrames> views;
    long rssKb = 0, peakKb = 0;
};

FramesRun runFrames(const std::string& path, const std::string& folder, bool heapSetting, int warmUp, int pairs,
                    const std::vector<std::string>& views)
{
    std::vector<std::string> args{"frames", path, folder, heapSetting ? "on" : "off", std::to_string(warmUp),
                                  std::to_string(pairs)};
    args.insert(args.end(), views.begin(), views.end());
    const ChildOutput out = runSelf(args);
    FramesRun run;
    run.ok = out.ok;
    for (const std::string& line : out.lines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "frame") {
            std::string view;
            char kind = 0;
            long long wall = 0, cpu = 0;
            long faults = 0;
            in >> view >> kind >> wall >> cpu >> faults;
            ViewFrames& frames = run.views[view];
            (kind == 'G' ? frames.game : frames.empty).push_back(FrameSample{wall, cpu, faults});
        } else if (word == "rss") {
            in >> run.rssKb >> run.peakKb;
        } else if (word == "path") {
            in >> run.path;
        }
    }
    return run;
}

// Each game frame against the mean of the empty frames on either side of it.
struct ViewCost {
    Percentiles wall, cpu;          // ratios to the empty frame
    double emptyWallMs = 0.0, emptyCpuMs = 0.0, gameWallMs = 0.0, gameCpuMs = 0.0; // medians
    bool valid = false;
};

ViewCost costOf(const ViewFrames& frames)
{
    ViewCost cost;
    if (frames.game.empty() || frames.empty.size() != frames.game.size() + 1)
        return cost;
    std::vector<double> wall, cpu, emptyWall, emptyCpu, gameWall, gameCpu;
    for (size_t i = 0; i < frames.game.size(); ++i) {
        const FrameSample& before = frames.empty[i];
        const FrameSample& after = frames.empty[i + 1];
        const FrameSample& g = frames.game[i];
        wall.push_back(2.0 * static_cast<double>(g.wall) / static_cast<double>(before.wall + after.wall));
        cpu.push_back(2.0 * static_cast<double>(g.cpu) / static_cast<double>(std::max<int64_t>(before.cpu + after.cpu, 1)));
        gameWall.push_back(static_cast<double>(g.wall) / NanosecondsPerMillisecond);
        gameCpu.push_back(static_cast<double>(g.cpu) / NanosecondsPerMillisecond);
    }
    for (const FrameSample& e : frames.empty) {
        emptyWall.push_back(static_cast<double>(e.wall) / NanosecondsPerMillisecond);
        emptyCpu.push_back(static_cast<double>(e.cpu) / NanosecondsPerMillisecond);
    }
    cost.wall = percentiles(wall);
    cost.cpu = percentiles(cpu);
    cost.emptyWallMs = percentiles(emptyWall).median;
    cost.emptyCpuMs = percentiles(emptyCpu).median;
    cost.gameWallMs = percentiles(gameWall).median;
    cost.gameCpuMs = percentiles(gameCpu).median;
    cost.valid = true;
    return cost;
}

const char* const Paths[] = {"fixed", "programs"};

std::vector<std::string> allViewNames()
{
    std::vector<std::string> names;
    for (const NamedView& view : viewSet())
        names.push_back(view.name);
    return names;
}

void reportViews(const Rounds& rounds, const std::string& shipped)
{
    std::printf("== Frame cost of each view, as a ratio to the empty frame\n");
    std::printf("%d measured game frames per view, each between two empty frames, after %d warm-up pairs;\n",
                rounds.pairs, rounds.warmUp);
    std::printf("median [10th-90th percentile] of each game frame over the mean of its two neighbours.\n");
    std::printf("CPU is the process's (the renderer's threads included). Both kinds end with glFinish.\n");
    std::printf("The empty frame's own cost moves between runs and even between views (from about 0.6 to\n"
                "2 ms of CPU here), more than a game frame's does, so the game frame's median CPU time is\n"
                "given too, for comparing runs made at different times.\n\n");
    std::printf("%-9s %-7s %-22s %-22s %-28s %s\n", "lighting", "view", "CPU ratio", "wall ratio",
                "empty frame CPU / wall (ms)", "game frame CPU (ms)");
    std::vector<std::string> measured = allViewNames();
    measured.push_back(UpdateView);
    std::string updates;
    for (const char* path : Paths) {
        const FramesRun run = runFrames(path, shipped, true, rounds.warmUp, rounds.pairs, measured);
        if (!run.ok)
            continue;
        for (const std::string& name : measured) {
            const auto found = run.views.find(name);
            if (found == run.views.end())
                continue;
            const ViewCost cost = costOf(found->second);
            if (!cost.valid)
                continue;
            char empty[32];
            std::snprintf(empty, sizeof empty, "%.2f / %.2f", cost.emptyCpuMs, cost.emptyWallMs);
            const bool update = name == UpdateView;
            std::printf(update ? "%-9s %-7s %-22s %-22s %-28s %.3f\n" : "%-9s %-7s %-22s %-22s %-28s %.1f\n",
                        run.path.c_str(), name.c_str(), formatSpread(cost.cpu, update ? "%.3f" : "%.1f").c_str(),
                        formatSpread(cost.wall, update ? "%.3f" : "%.1f").c_str(), empty, cost.gameCpuMs);
            if (update) {
                std::vector<double> cpu, wall;
                for (const FrameSample& sample : found->second.game) {
                    cpu.push_back(static_cast<double>(sample.cpu) / NanosecondsPerMicrosecond);
                    wall.push_back(static_cast<double>(sample.wall) / NanosecondsPerMicrosecond);
                }
                updates += std::string("  ") + run.path + ": " + formatSpread(percentiles(cpu), "%.0f") + " CPU, " +
                           formatSpread(percentiles(wall), "%.0f") + " wall\n";
            }
        }
    }
    std::printf("\nThe update (the view \"update\" above): the game's logic alone, the scene in fixed steps\n"
                "and the follow camera, while walking and jumping on level 7, in microseconds per frame at\n"
                "60 frames per second, median [10th-90th percentile]:\n%s\n",
                updates.c_str());
}

// ---------------------------------------------------------------------------------------
// Generated towers for the growth table.

struct TowerShape {
    const char* name;
    int levels, width, depth; // 0 levels: the shipped tower itself; 0 width: its levels over and over
};
const TowerShape Towers[] = {
    {"shipped", 0, 0, 0},
    {"50 shipped", 50, 0, 0},
    {"12 x 16 x 16", 12, 16, 16},
    {"50 x 16 x 16", 50, 16, 16},
    {"12 x 40 x 40", 12, 40, 40},
};
// The levels the start and top views land on: they get a floor under the landing point
// and no enemies, so that the views show a player standing, as on the shipped tower.
constexpr int StartLevel = 7;
constexpr int SummitLevel = 23; // or the top of a smaller tower
constexpr int LandingRadius = 1; // cells around the centre kept as floor
// The tile mix of the shipped levels, in percent of the cells: about a third holes, the
// rest mostly plain floor with some ice, conveyors, magnets and save tiles.
constexpr unsigned HolePercent = 32;
constexpr unsigned IcePercent = 7;
constexpr unsigned ConveyorPercent = 5;
constexpr unsigned MagnetPercent = 5;
constexpr unsigned SaveTilePercent = 1;
// Items, per thousand floor cells.
constexpr unsigned BoosterPerMille = 10;
constexpr unsigned SavePointPerMille = 10;
constexpr unsigned EnemyPerMille = 8;
constexpr unsigned TowerSeed = 14;

std::string generatedLevel(int width, int depth, int k, int levels, std::mt19937& random)
{
    const auto cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
    std::vector<int> tiles(cells, TileNone), items(cells, ItemNone);
    const bool landing = k == StartLevel || k == std::min(SummitLevel, levels - 1);
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            const size_t c = static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const bool centre = std::abs(x - width / 2) <= LandingRadius && std::abs(z - depth / 2) <= LandingRadius;
            unsigned roll = random() % 100;
            if (centre && roll < HolePercent)
                roll = 99; // plain floor
            if (roll < HolePercent)
                continue;
            roll -= HolePercent;
            if (roll < IcePercent)
                tiles[c] = TileIce;
            else if ((roll -= IcePercent) < ConveyorPercent)
                tiles[c] = TileUp + static_cast<int>(random() % 4);
            else if ((roll -= ConveyorPercent) < MagnetPercent)
                tiles[c] = TileMagnet;
            else if ((roll -= MagnetPercent) < SaveTilePercent)
                tiles[c] = TileSave;
            else
                tiles[c] = TileBase;
            if (centre && landing)
                continue;
            const unsigned item = random() % 1000;
            if (item < BoosterPerMille)
                items[c] = ItemJump;
            else if (item < BoosterPerMille + SavePointPerMille)
                items[c] = ItemSavePoint;
            else if (item < BoosterPerMille + SavePointPerMille + EnemyPerMille && !landing)
                items[c] = ItemEnemy;
        }
    }
    std::ostringstream text;
    text << width << ' ' << depth << " 2\n";
    for (const std::vector<int>* layer : {&tiles, &items}) {
        for (int z = 0; z < depth; ++z) {
            for (int x = 0; x < width; ++x)
                text << (*layer)[static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x)] << ' ';
            text << '\n';
        }
        text << '\n';
    }
    return text.str();
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The names of the files in a folder.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

bool isLevelOrWorldFile(const std::string& name)
{
    return name == "world.txt" || (name.compare(0, 5, "level") == 0 && name.size() > 4 &&
                                   name.compare(name.size() - 4, 4, ".map") == 0);
}

// A temporary folder holding data/ with the shipped content and a generated tower;
// removed with everything in it when it goes.
class GeneratedTower {
public:
    GeneratedTower(const std::string& shipped, const TowerShape& shape)
    {
        char pattern[] = "/tmp/vertigon-frame-cost-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root = pattern;
        const std::string data = root + "/data";
        const std::string source = shipped + "/data";
        if (::mkdir(data.c_str(), 0755) != 0)
            return;
        for (const std::string& name : filesIn(source)) {
            if (isLevelOrWorldFile(name))
                continue;
            std::ifstream in(source + "/" + name, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            if (!writeFile(data + "/" + name, content.str()))
                return;
        }
        std::mt19937 random(TowerSeed);
        int shippedLevels = 0;
        for (const std::string& name : filesIn(source))
            shippedLevels += isLevelOrWorldFile(name) && name != "world.txt" ? 1 : 0;
        for (int k = 0; k < shape.levels; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/level%03d.map", k);
            std::string level;
            if (shape.width > 0) {
                level = generatedLevel(shape.width, shape.depth, k, shape.levels, random);
            } else if (shippedLevels > 0) {
                char shippedName[32];
                std::snprintf(shippedName, sizeof shippedName, "/level%03d.map", k % shippedLevels);
                std::ifstream in(source + shippedName, std::ios::binary);
                std::ostringstream content;
                content << in.rdbuf();
                level = content.str();
            }
            if (!writeFile(data + name, level))
                return;
        }
        ready = writeFile(data + "/world.txt", std::to_string(shape.levels) + "\n");
    }
    ~GeneratedTower()
    {
        if (root.empty())
            return;
        const std::string data = root + "/data";
        for (const std::string& name : filesIn(data))
            ::unlink((data + "/" + name).c_str());
        ::rmdir(data.c_str());
        ::rmdir(root.c_str());
    }
    GeneratedTower(const GeneratedTower&) = delete;
    GeneratedTower& operator=(const GeneratedTower&) = delete;

    std::string root;
    bool ready = false;
};

void reportGrowth(const Rounds& rounds, const std::string& shipped)
{
    std::printf("== Growth: the start and top views over bigger towers (levels x width x depth; \"50 shipped\"\n"
                "is the shipped levels over and over, the others are generated with more holes)\n");
    std::printf("%d measured game frames per view after %d warm-up pairs; ratios to the empty frame as above;\n"
                "the last column is the median CPU time of a game frame over the shipped tower's in the same\n"
                "view and lighting (the game frames' own times: the empty frame's time varies more with the\n"
                "machine's load than a game frame's does).\n\n",
                rounds.growthPairs, rounds.warmUp);
    std::printf("%-9s %-14s %-7s %-22s %-22s %s\n", "lighting", "tower", "view", "CPU ratio", "wall ratio",
                "CPU vs shipped");
    const std::vector<std::string> views{"start", "top"};
    for (const char* path : Paths) {
        std::map<std::string, double> shippedCpu;
        for (const TowerShape& shape : Towers) {
            std::unique_ptr<GeneratedTower> generated;
            std::string folder = shipped;
            if (shape.levels > 0) {
                generated = std::make_unique<GeneratedTower>(shipped, shape);
                if (!generated->ready) {
                    std::fprintf(stderr, "frame_cost: cannot write the %s tower\n", shape.name);
                    continue;
                }
                folder = generated->root;
            }
            const FramesRun run = runFrames(path, folder, true, rounds.warmUp, rounds.growthPairs, views);
            if (!run.ok)
                continue;
            for (const std::string& view : views) {
                const auto found = run.views.find(view);
                if (found == run.views.end())
                    continue;
                const ViewCost cost = costOf(found->second);
                if (!cost.valid)
                    continue;
                if (shape.levels == 0)
                    shippedCpu[view] = cost.gameCpuMs;
                char versus[32] = "-";
                if (shippedCpu.count(view) != 0 && shippedCpu[view] > 0.0)
                    std::snprintf(versus, sizeof versus, "%.2f", cost.gameCpuMs / shippedCpu[view]);
                std::printf("%-9s %-14s %-7s %-22s %-22s %s\n", run.path.c_str(), shape.name, view.c_str(),
                            formatSpread(cost.cpu).c_str(), formatSpread(cost.wall).c_str(), versus);
            }
        }
    }
    std::printf("\n");
}

void reportHeap(const Rounds& rounds, const std::string& shipped)
{
    std::printf("== Heap churn: frames that faulted in %ld fresh pages or more (the driver's buffers given back\n"
                "to the system and faulted in again), of the game frames of each view, %d pairs per view after\n"
                "%d warm-up pairs; with the heap setting the game makes at start-up and without it. Resident\n"
                "memory (VmRSS) and its peak (VmHWM) at the end of the run; the median CPU time of a top view frame.\n\n",
                ChurnFaults, rounds.heapPairs, rounds.warmUp);
    std::printf("%-12s %-9s", "heap setting", "lighting");
    for (const NamedView& view : viewSet())
        std::printf(" %-8s", view.name);
    std::printf(" %-13s %-10s %-14s %s\n", "faults/frame", "RSS (MB)", "peak RSS (MB)", "top view frame CPU (ms)");
    std::string comparison;
    for (const char* path : Paths) {
        double topCpuMs[2] = {0.0, 0.0}; // without, with the setting
        for (const bool setting : {false, true}) {
            const FramesRun run = runFrames(path, shipped, setting, rounds.warmUp, rounds.heapPairs, allViewNames());
            if (!run.ok)
                continue;
            std::printf("%-12s %-9s", setting ? "on" : "off", run.path.c_str());
            long faults = 0;
            size_t frames = 0;
            for (const NamedView& view : viewSet()) {
                const auto found = run.views.find(view.name);
                if (found == run.views.end()) {
                    std::printf(" %-8s", "-");
                    continue;
                }
                int churn = 0;
                for (const FrameSample& s : found->second.game) {
                    faults += s.faults;
                    churn += s.faults >= ChurnFaults ? 1 : 0;
                }
                frames += found->second.game.size();
                char count[32];
                std::snprintf(count, sizeof count, "%d/%zu", churn, found->second.game.size());
                std::printf(" %-8s", count);
            }
            // The view where the churn, when it strikes, strikes in every frame. Its ratio to the
            // empty frame would hide the churn: the empty frames after a churned one are slower too.
            const auto top = run.views.find("top");
            const ViewCost topCost = top != run.views.end() ? costOf(top->second) : ViewCost{};
            topCpuMs[setting ? 1 : 0] = topCost.gameCpuMs;
            std::printf(" %-13.0f %-10.1f %-14.1f %.1f\n",
                        static_cast<double>(faults) / static_cast<double>(std::max<size_t>(frames, 1)),
                        static_cast<double>(run.rssKb) / 1024.0, static_cast<double>(run.peakKb) / 1024.0,
                        topCost.gameCpuMs);
        }
        if (topCpuMs[0] > 0.0 && topCpuMs[1] > 0.0) {
            char line[128];
            std::snprintf(line, sizeof line, "%s%s %.2f", comparison.empty() ? "" : ", ", path,
                          topCpuMs[0] / topCpuMs[1]);
            comparison += line;
        }
    }
    std::printf("\nA top view frame's CPU time without the setting over with it (medians): %s\n\n",
                comparison.c_str());
}

void reportAllocations(const Rounds& rounds, const std::string& shipped)
{
    std::printf("== The game's own allocations (every operator new of the process) per frame in steady play,\n"
                "whole frames, counted over %d frames after the same stretch has run once uncounted\n\n",
                rounds.allocationFrames);
    std::printf("%-9s %-24s %s\n", "lighting", "stretch", "allocations per frame");
    for (const char* path : Paths) {
        const ChildOutput out = runSelf({"allocations", path, shipped, std::to_string(rounds.allocationFrames)});
        std::string taken = path;
        for (const std::string& line : out.lines) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "path") {
                in >> taken;
            } else if (word == "alloc") {
                int stretch = 0;
                long long count = 0;
                int frames = 1;
                in >> stretch >> count >> frames;
                std::printf("%-9s %-24s %.2f (%lld in %d frames)\n", taken.c_str(), PlayStretches[stretch].name,
                            static_cast<double>(count) / std::max(frames, 1), count, frames);
            }
        }
    }
    std::printf("\n");
}

// ---------------------------------------------------------------------------------------
// Start-up.

struct Startup {
    bool ok = false;
    double totalMs = 0.0; // from just before the spawn to the first frame shown
    double ownMs = 0.0;   // the game's own part, when the probe reports it
};

Startup startOnce(const std::string& probe, const std::vector<std::string>& args)
{
    Startup result;
    int64_t spawnedAt = 0;
    const ChildOutput out = runProgram(probe, args, &spawnedAt);
    for (const std::string& line : out.lines) {
        std::istringstream in(line);
        std::string word;
        long long value = 0;
        in >> word >> value;
        if (word == "shown") {
            result.totalMs = static_cast<double>(value - spawnedAt) / NanosecondsPerMillisecond;
            result.ok = out.ok;
        } else if (word == "own") {
            result.ownMs = static_cast<double>(value) / NanosecondsPerMillisecond;
        }
    }
    return result;
}

void reportStartup(const Rounds& rounds, const std::string& shipped)
{
    const std::string self = selfPath();
    const std::string probe = self.substr(0, self.rfind('/') + 1) + "startup_probe";
    std::printf("== Start-up to the first frame shown, against an empty program that opens the same window\n"
                "and shows one cleared frame; %d alternating start-ups of each, median [10th-90th percentile].\n"
                "The game's own part (the tower, meshes, textures and lighting programs, read once more after\n"
                "the first frame with an empty resource cache) as a share of the game's start-up.\n\n",
                rounds.startups);
    std::printf("%-9s %-20s %-14s %-14s %-16s %s\n", "lighting", "game / empty", "game (ms)", "empty (ms)",
                "own part (ms)", "own part share (%)");
    for (const char* path : Paths) {
        std::vector<double> ratios, game, empty, own, share;
        for (int i = 0; i < rounds.startups; ++i) {
            const Startup e = startOnce(probe, {"empty"});
            const Startup g = startOnce(probe, {"game", path, shipped});
            if (!e.ok || !g.ok)
                continue;
            ratios.push_back(g.totalMs / e.totalMs);
            game.push_back(g.totalMs);
            empty.push_back(e.totalMs);
            own.push_back(g.ownMs);
            share.push_back(100.0 * g.ownMs / g.totalMs);
        }
        if (ratios.empty())
            continue;
        std::printf("%-9s %-20s %-14.0f %-14.0f %-16s %s\n", path, formatSpread(percentiles(ratios), "%.2f").c_str(),
                    percentiles(game).median, percentiles(empty).median, formatSpread(percentiles(own)).c_str(),
                    formatSpread(percentiles(share)).c_str());
    }
    std::printf("\n");
}

int usage()
{
    std::fprintf(stderr, "usage: frame_cost [--rounds N] [--quick] [--only PART] [--off SAVING]...\n"
                         "  --rounds N    measured frame pairs per view (default 60); the other parts scale with it\n"
                         "  --quick       a few frames of everything: checks that it runs, measures nothing\n"
                         "  --only PART   one table: views, growth, heap, allocations or startup\n"
                         "  --off SAVING  draws without one of the drawing savings, to weigh it:");
    for (const Saving& saving : Savings)
        std::fprintf(stderr, " %s", saving.name);
    std::fprintf(stderr, "\n");
    return 2;
}

Rounds scaled(int pairs)
{
    const Rounds standard;
    Rounds r;
    const double f = static_cast<double>(pairs) / standard.pairs;
    auto scale = [f](int n) { return std::max(1, static_cast<int>(n * f + 0.5)); };
    r.pairs = pairs;
    r.warmUp = scale(standard.warmUp);
    r.growthPairs = scale(standard.growthPairs);
    r.heapPairs = scale(standard.heapPairs);
    r.allocationFrames = scale(standard.allocationFrames);
    r.startups = scale(standard.startups);
    return r;
}

// Enough to go through every part once.
Rounds quickRounds()
{
    Rounds r;
    r.pairs = 2;
    r.warmUp = 1;
    r.growthPairs = 2;
    r.heapPairs = 2;
    r.allocationFrames = 5;
    r.startups = 1;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(argc - 2, argv + 2);

    Rounds rounds;
    std::string only;
    std::string savingsOff;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--off") == 0 && i + 1 < argc) {
            if (savingNamed(argv[++i]) == nullptr)
                return usage();
            savingsOff += std::string(savingsOff.empty() ? "" : ",") + argv[i];
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            rounds = quickRounds();
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            const int pairs = std::atoi(argv[++i]);
            if (pairs < 1)
                return usage();
            rounds = scaled(pairs);
        } else {
            return usage();
        }
    }
    if (!savingsOff.empty()) {
        setenv(SavingsOffVariable, savingsOff.c_str(), 1);
        std::printf("Drawing savings switched off: %s\n", savingsOff.c_str());
    }
    struct Part {
        const char* name;
        void (*report)(const Rounds&, const std::string&);
    };
    const Part parts[] = {{"views", reportViews},
                          {"growth", reportGrowth},
                          {"heap", reportHeap},
                          {"allocations", reportAllocations},
                          {"startup", reportStartup}};
    if (!only.empty() && std::none_of(std::begin(parts), std::end(parts),
                                      [&only](const Part& part) { return only == part.name; }))
        return usage();
    const std::string shipped = VERTIGON_SOURCE_DIR;
    const int64_t start = clockNow(CLOCK_MONOTONIC);
    std::printf("Frame cost of the shipped tower in %s/data, 1024 x 768 window; load average %.2f\n\n",
                shipped.c_str(), loadAverage());
    for (const Part& part : parts) {
        if (!only.empty() && only != part.name)
            continue;
        std::fflush(stdout);
        part.report(rounds, shipped);
        std::printf("(load average %.2f)\n\n", loadAverage());
    }
    std::printf("(%.0f s; load average %.2f)\n", static_cast<double>(clockNow(CLOCK_MONOTONIC) - start) / NanosecondsPerSecond,
                loadAverage());
    return anyFailed ? 1 : 0;
}
