// vertigon-check, the real program, on small towers written on the spot: a sound tower,
// one broken tower for every kind of problem it reports (among them the towers a hand
// audit broke), towers it cannot read, its command line, and the shipped tower. The
// program is started directly, never through a shell.

#include "check/tower_pictures.h"
#include "support/as_user.h"
#include "support/temp_data.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace check_tests;
using testing_support::TempDataDir;
using testing_support::UserRun;

namespace {

const std::string CheckProgram = std::string(VERTIGON_BINARY_DIR) + "/vertigon-check";

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Runs a program (looked up on the PATH when not a path) with the given words, each
// passed as it is, in an environment of its own when one is given; standard error goes
// to errFile.
RunResult runProgram(std::vector<std::string> words, const std::string& errFile,
                     const std::vector<std::string>& environment = {})
{
    std::vector<std::string> settings = environment;
    std::vector<char*> envp;
    for (std::string& s : settings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    RunResult result;
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    result.out = readAll(out[0]);
    ::close(out[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    const int errFd = ::open(errFile.c_str(), O_RDONLY);
    if (errFd >= 0) {
        result.err = readAll(errFd);
        ::close(errFd);
    }
    return result;
}

RunResult runCheck(const std::vector<std::string>& arguments, const std::string& errFile,
                   const std::vector<std::string>& environment = {})
{
    std::vector<std::string> words{CheckProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram(words, errFile, environment);
}

// The environment of a player: only a home folder and the data home, if given.
std::vector<std::string> playerEnvironment(const std::string& home, const std::string& dataHome = "")
{
    std::vector<std::string> environment{"HOME=" + home, "PATH=/usr/bin:/bin"};
    for (const char* kept : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(kept))
            environment.push_back(std::string(kept) + "=" + value);
    }
    if (!dataHome.empty())
        environment.push_back("XDG_DATA_HOME=" + dataHome);
    return environment;
}

struct TowerCase {
    const char* name;
    Pictures (*tower)();
    void (*damageFiles)(const std::filesystem::path& folder); // after the tower is written, or null
    int status;
    const char* expectedLine; // a whole line of the report, with <F> for the folder
};

const TowerCase towerCases[] = {
    {"level file missing", soundTower,
     [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "level003.map"); }, 1,
     "level 3: <F>/level003.map: cannot open level file (No such file or directory); level left empty"},
    {"level file cut short", soundTower,
     [](const std::filesystem::path& folder) {
         // Room enough for every cell, but only two of them.
         std::ofstream(folder / "level005.map") << "2 2 2\n1 1                    \n";
     },
     1, "level 5: <F>/level005.map: file ends after 2 of 8 cells"},
    {"mesh file missing", soundTower,
     [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "jump.msh"); }, 1,
     "<F>/jump.msh: cannot open mesh file (No such file or directory); mesh left empty"},
    // The game would wait for a writer for ever; the check must not.
    {"level file is a named pipe", soundTower,
     [](const std::filesystem::path& folder) {
         std::filesystem::remove(folder / "level002.map");
         ::mkfifo((folder / "level002.map").c_str(), 0600);
     },
     1, "level 2: <F>/level002.map: cannot read level file (is a named pipe); level left empty"},
    // The foot circle is smaller than a cell: one missing cell above is a hole to fall through.
    {"booster lands in a hole", [] { return withCell(soundTower(), 8, 0, 6, '.'); }, nullptr, 1,
     "level 7 cell (6, 0): booster jump lands in a hole at (6, 0) of level 8 and falls back to level 7 at (6, 0)"},
    {"booster lands on ice", [] { return withCell(soundTower(), 8, 0, 6, '~'); }, nullptr, 1,
     "level 7 cell (6, 0): booster jump lands on ice at (6, 0) of level 8"},
    {"booster lands on a conveyor", [] { return withCell(soundTower(), 8, 0, 6, '>'); }, nullptr, 1,
     "level 7 cell (6, 0): booster jump lands on a conveyor at (6, 0) of level 8"},
    {"booster on the top level lands nowhere", [] { return withCell(soundTower(), 8, 2, 1, 'J'); }, nullptr, 1,
     "level 8 cell (1, 2): booster jump lands nowhere: there is no level above, the player falls back to level 8 "
     "at (1, 2)"},
    {"booster on a magnet", [] { return withCell(soundTower(), 7, 1, 3, 'm'); }, nullptr, 1,
     "level 7 cell (3, 1): booster on a magnet: no jump can be made from it"},
    {"floor that leads to no booster: a conveyor carries the player onto an island",
     [] {
         Pictures levels = soundTower();
         levels[7][3] = "...####>>>>#";
         return levels;
     },
     nullptr, 1, "level 7 cell (11, 3): no booster can be reached from this floor"},
    {"enemy over a hole", [] { return withCell(soundTower(), 7, 1, 9, 'x'); }, nullptr, 1,
     "level 7 cell (9, 1): enemy over a hole: it falls out of the tower as soon as play starts"},
    {"top cannot be reached", [] { return withCell(soundTower(), 7, 0, 6, '#'); }, nullptr, 1,
     "level 7 cell (6, 4): the top level 8 cannot be reached from the start: the climb gets stuck on level 7 "
     "(highest floor reached here)"},

    // The towers a hand audit broke. A conveyor lane with a one-cell hole: at the game's
    // step every rider falls through it, so the island with the booster is out of reach.
    {"conveyor lane with a one-cell hole",
     [] {
         return towerOver({
             "................",
             "................",
             "................",
             ".......##.......",
             ".......##>>>>.>J",
             ".......##.......",
             "................",
             "................",
         });
     },
     nullptr, 1,
     "level 7 cell (8, 4): the top level 8 cannot be reached from the start: the climb gets stuck on level 7 "
     "(highest floor reached here)"},
    // The only way on is a slide down the ice, and it ends beside the enemy.
    {"enemy where the ice slide ends",
     [] {
         return towerOver({
             "....#E#J....",
             "......~.....",
             "......~.....",
             ".....##.....",
             ".....##.....",
             ".....##.....",
             "............",
             "............",
         });
     },
     nullptr, 1, "level 7 cell (5, 0): enemy catches the player 0.3 s after it lands at (6, 0), under the 6.0 s every "
                 "landing gives to look round"},
    // The save point moved on to the next save tile of the pair: the first still promises a restart.
    {"save tile whose save point moved to its neighbour", [] { return withCell(soundTower(), 7, 5, 4, 'S'); },
     nullptr, 1,
     "level 7 cell (4, 5): save tile with no save point of its own: its message promises a restart here, but the "
     "game restarts the player at the last save point taken"},
    {"summit save tile without a save point", [] { return withCell(soundTower(), 8, 2, 2, 'S'); }, nullptr, 1,
     "level 8 cell (2, 2): save tile with no save point of its own: its message promises a restart here, but the "
     "game restarts the player at the last save point taken"},
    {"nothing above the start",
     [] {
         Pictures levels = towerOver(Picture(8, std::string(12, '#')));
         levels.pop_back();
         return levels;
     },
     nullptr, 1,
     "level 7 cell (6, 4): nothing above the start: the player lands on the top level 7 at (6, 4), so there is no "
     "climb; a tower needs levels above level 7"},
    // Level 7 is floor from edge to edge: no fall reaches level 2's floor around the axis.
    {"floor below the start that nothing leads to",
     [] {
         Picture seven(8, std::string(12, '#'));
         seven[0][6] = 'J';
         Pictures levels = towerOver(seven);
         levels[2] = {"###", "###"};
         return levels;
     },
     nullptr, 1,
     "level 2: nothing leads to this level: it lies below the start on level 7, and no fall or move from the start "
     "reaches any of its floor"},
    // Three holes wide: too far from standing, but a running jump from the runway crosses.
    {"gap that only a running jump crosses",
     [] {
         return towerOver({
             "....................",
             "....................",
             "....................",
             "........#####...###.",
             "........#####...###J",
             "........#####...###.",
             "....................",
             "....................",
         });
     },
     nullptr, 0,
     "level 8 cell (19, 4): the top level 8 can be reached from the start: lands on level 7 at (10, 4); booster at "
     "(19, 4) up to level 8 at (19, 4)"},
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string withFolder(std::string line, const std::string& folder)
{
    const size_t at = line.find("<F>");
    if (at != std::string::npos)
        line.replace(at, 3, folder);
    return line;
}

bool hasLine(const RunResult& run, const std::string& line)
{
    for (const std::string& l : linesOf(run.out)) {
        if (l == line)
            return true;
    }
    return false;
}

// Bytes [offset, offset + size) of a file; empty when it holds fewer.
std::string bytesAt(std::ifstream& file, uint64_t offset, uint64_t size)
{
    std::string bytes(size, '\0');
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::string();
    return bytes;
}

// The shared libraries a program names in its ELF dynamic section, as the loader reads
// them; empty when the file is not a 64-bit ELF program. Only the headers, the dynamic
// section and its names are read: a sanitized program is large.
std::vector<std::string> neededLibraries(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> needed;
    Elf64_Ehdr header{};
    const std::string headerBytes = bytesAt(file, 0, sizeof header);
    if (headerBytes.empty())
        return needed;
    std::memcpy(&header, headerBytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return needed;
    const std::string sectionBytes = bytesAt(file, header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr));
    std::vector<Elf64_Shdr> sections(sectionBytes.size() / sizeof(Elf64_Shdr));
    std::memcpy(sections.data(), sectionBytes.data(), sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& dynamic : sections) {
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& names = sections[dynamic.sh_link];
        const std::string entries = bytesAt(file, dynamic.sh_offset, dynamic.sh_size);
        const std::string nameBytes = bytesAt(file, names.sh_offset, names.sh_size);
        for (size_t at = 0; at + sizeof(Elf64_Dyn) <= entries.size(); at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            std::memcpy(&entry, entries.data() + at, sizeof entry);
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < nameBytes.size())
                needed.emplace_back(nameBytes.c_str() + entry.d_un.d_val);
        }
    }
    return needed;
}

// The libraries of a window, sound, OpenGL or image loading, by the start of their file
// names: SDL and its mixer, GL, GLU, GLEW, GLX, glut, DevIL's IL, ILU and ILUT.
const std::vector<std::string> GraphicsLibraryPrefixes = {"libsdl", "libgl", "libopengl", "libil"};

std::vector<std::string> graphicsLibraries(const std::vector<std::string>& needed)
{
    std::vector<std::string> found;
    for (const std::string& name : needed) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& prefix : GraphicsLibraryPrefixes) {
            if (lower.rfind(prefix, 0) == 0)
                found.push_back(name);
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

} // namespace

TEST(CheckProgram, SoundTowerExitsZeroAndShowsTheRouteAndTheEnemies)
{
    TempDataDir dir;
    // An enemy on an island of its own, off the route.
    writeTower(dir, "tower", withCell(soundTower(), 7, 7, 10, 'E'));
    const std::string folder = dir.path() + "/tower";
    const RunResult run = runCheck({folder}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run, "level 8 cell (6, 0): the top level 8 can be reached from the start: lands on level 7 "
                             "at (6, 4); booster at (6, 0) up to level 8 at (6, 0)"))
        << run.out;
    EXPECT_TRUE(hasLine(run, "level 7 cell (10, 7): enemy reaches 1 cell from (10, 7) to (10, 7); it does not reach the route"))
        << run.out;
    EXPECT_TRUE(hasLine(run, folder + ": the tower is sound")) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(CheckProgram, EachTowerGetsItsExitStatusAndNamesTheLevelAndCell)
{
    for (const TowerCase& tower : towerCases) {
        SCOPED_TRACE(tower.name);
        TempDataDir dir;
        // The folder name is read as a path only: no shell ever sees it.
        const std::string name = "my tower $(touch pwned) 'x'";
        writeTower(dir, name, tower.tower());
        const std::string folder = dir.path() + "/" + name;
        if (tower.damageFiles)
            tower.damageFiles(folder);
        const RunResult run = runCheck({folder}, dir.path() + "/err.txt");
        EXPECT_EQ(run.status, tower.status) << run.out;
        EXPECT_TRUE(hasLine(run, withFolder(tower.expectedLine, folder))) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(dir.exists("pwned"));
    }
}

// Numbers after a level's last cell mean its header and its grid disagree. Counted once the
// level reader flags them; until then there is nothing to report.
TEST(CheckProgram, NumbersAfterTheLastCellAreAProblem)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTower());
    const std::string folder = dir.path() + "/tower";
    dir.write("tower/level002.map", "2 1 2\n1 1\n0 0\n7 7\n");
    {
        const Map level(folder + "/level002.map", 2, nullptr);
        ASSERT_EQ(level.loadProblem, LoadProblemExtraNumbers);
    }
    const RunResult run = runCheck({folder}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("level 2: " + folder + "/level002.map: 2 numbers after the last of 4 cells"),
              std::string::npos)
        << run.out;
}

// Root reads every file whatever its mode, so the check runs as an unprivileged user.
TEST(CheckProgram, LevelFileTheUserCannotReadIsAProblem)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTower());
    namespace fs = std::filesystem;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path(), open);
    fs::permissions(dir.path() + "/tower", open);
    fs::permissions(dir.path() + "/tower/level004.map", fs::perms::none);
    const std::string folder = dir.path() + "/tower";
    const UserRun asUser = testing_support::runAsUnprivilegedUser(CheckProgram, {folder}, {}, dir.path(), 120);
    if (!asUser.skipped.empty())
        GTEST_SKIP() << asUser.skipped;
    RunResult run;
    run.status = asUser.status;
    run.out = asUser.output;
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(hasLine(run, "level 4: " + folder +
                                 "/level004.map: cannot open level file (Permission denied); level left empty"))
        << run.out;
}

TEST(CheckProgram, TowerWithoutAReadableWorldFileExitsTwo)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTower());
    const std::string folder = dir.path() + "/tower";
    std::filesystem::remove(folder + "/world.txt");
    RunResult run = runCheck({folder}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(hasLine(run, folder + "/world.txt: cannot open the world file (No such file or directory); the game "
                                      "would start with no levels and the player falls until it dies"))
        << run.out;

    dir.write("tower/world.txt", "twelve\n");
    run = runCheck({folder}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("world.txt: no level count at the start"), std::string::npos) << run.out;

    run = runCheck({dir.path() + "/no such folder"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 2);
}

// The game cuts a count too large for a tower, whatever its length, and so does the check.
TEST(CheckProgram, CountBeyondTheLimitIsReadAsTheGameReadsIt)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTower());
    dir.write("tower/world.txt", "99999999999999999999\n");
    const RunResult run = runCheck({dir.path() + "/tower"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("99999999999999999999 levels is more than a tower can hold; loading the first 10000"),
              std::string::npos)
        << run.out;
}

TEST(CheckProgram, HelpGoesToStandardOutputAndAnUnknownOptionExitsTwo)
{
    const std::string usage = "usage: vertigon-check [--look-time SECONDS] [DATA_FOLDER]\n";
    TempDataDir dir;
    RunResult run = runCheck({"--help"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--look-time SECONDS"), run.out.rfind(usage, 0)) << "the option is explained";
    EXPECT_EQ(run.err, "");

    run = runCheck({"--fast", dir.path()}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown option --fast"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(usage), std::string::npos) << run.err;

    run = runCheck({dir.path(), dir.path()}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 2);
}

// Without a folder: data/ in the working folder, else the player's tower under the XDG
// data folder, else the shipped tower beside the installed program; it says which.
TEST(CheckProgram, WithoutAFolderItChecksTheTowerAPlayerWouldPlay)
{
    namespace fs = std::filesystem;
    TempDataDir dir; // the working folder, at first without data/
    fs::remove_all(dir.path() + "/data");
    dir.write("home/.keep", "");
    const std::string home = dir.path() + "/home";

    // An installed tree: the check in games/, the shipped tower in share/games/vertigon/data.
    writeTower(dir, "prefix/share/games/vertigon/data", soundTower());
    fs::create_directories(dir.path() + "/prefix/games");
    const std::string installed = dir.path() + "/prefix/games/vertigon-check";
    fs::copy_file(CheckProgram, installed);
    const std::string err = dir.path() + "/err.txt";
    RunResult run = runProgram({installed}, err, playerEnvironment(home));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("checking the shipped tower, " + dir.path() + "/prefix/share/games/vertigon/data\n", 0),
              0u)
        << run.out;

    writeTower(dir, "home/.local/share/vertigon/data", withCell(soundTower(), 7, 0, 6, '#'));
    run = runProgram({installed}, err, playerEnvironment(home));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.rfind("checking your tower, " + home + "/.local/share/vertigon/data\n", 0), 0u) << run.out;

    writeTower(dir, "xdg/vertigon/data", soundTower());
    run = runProgram({installed}, err, playerEnvironment(home, dir.path() + "/xdg"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("checking your tower, " + dir.path() + "/xdg/vertigon/data\n", 0), 0u) << run.out;

    writeTower(dir, "data", soundTower());
    run = runProgram({installed}, err, playerEnvironment(home));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("checking data/ in the working folder\n", 0), 0u) << run.out;
    EXPECT_TRUE(hasLine(run, "data: the tower is sound")) << run.out;
}

// A guard that catches a player standing on a landing after about 5 s: a problem when every
// landing must give 6 s to look round, news when 4 s will do; the line names the guard's
// level and cell, the landing and the time.
TEST(CheckProgram, LookTimeSetsHowSoonAGuardMayCatchALandedPlayer)
{
    TempDataDir dir;
    writeTower(dir, "data", guardedStartTower());
    const std::string folder = dir.path() + "/data";
    const std::string err = dir.path() + "/err.txt";
    const std::string guard = "level 7 cell (19, 4): enemy ";
    const std::string caught = guard + "catches the player 4.9 s after it lands at (10, 4), under the ";
    const std::string given = " s every landing gives to look round";
    const struct {
        std::vector<std::string> words;
        int status;
        std::string line;
    } cases[] = {
        {{folder}, 1, caught + "6.0" + given},
        {{"--look-time", "6", folder}, 1, caught + "6.0" + given},
        {{"--look-time=5.5", folder}, 1, caught + "5.5" + given},
        {{"--look-time", "4", folder}, 0,
         guard + "reaches 21 cells from (8, 2) to (19, 5); it guards the route at (8, 2) (9, 3) (10, 4); it catches a "
                 "player standing still 4.9 s after it lands at (10, 4)"},
        {{folder, "--look-time", "0"}, 0, folder + ": the tower is sound"},
    };
    for (const auto& c : cases) {
        const RunResult run = runCheck(c.words, err);
        EXPECT_EQ(run.status, c.status) << c.words.front() << "\n" << run.out;
        EXPECT_TRUE(hasLine(run, c.line)) << c.line << "\n" << run.out;
    }

    // Anything but seconds from 0 to 60 is a wrong command line.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--look-time", "-1", folder}, {"--look-time", "61", folder}, {"--look-time", "six", folder},
             {"--look-time", "nan", folder}, {"--look-time", "6s", folder}, {"--look-time=", folder},
             {"--look-time", "0x10", folder}, {"--look-time", "1e1", folder}, {"--look-time", " 6", folder},
             {folder, "--look-time"}}) {
        const RunResult run = runCheck(words, err);
        EXPECT_EQ(run.status, 2) << words[1];
        EXPECT_EQ(run.out, "") << words[1];
        EXPECT_NE(run.err.find("--look-time"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: vertigon-check"), std::string::npos) << run.err;
    }
}

// The shipped tower gives every landing and restart point on the way up the 6 s to look round.
TEST(CheckProgram, ShippedTowerIsSound)
{
    TempDataDir dir;
    const RunResult run =
        runCheck({"--look-time", "6", std::string(VERTIGON_SOURCE_DIR) + "/data"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("the top level 23 can be reached from the start"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("to look round"), std::string::npos) << run.out;
}

// The check plays its moves on the simulation alone: it loads no window, sound, OpenGL or
// image library, and so runs where none is installed. The game itself, read the same way,
// does name them, which shows the reading finds what is there.
TEST(CheckProgram, LinksNoWindowSoundOrGraphicsLibrary)
{
    const std::vector<std::string> check = neededLibraries(CheckProgram);
    ASSERT_FALSE(check.empty()) << CheckProgram << ": no shared libraries read";
    EXPECT_EQ(joined(graphicsLibraries(check)), "") << "vertigon-check loads " << joined(check);

    const std::string game = std::string(VERTIGON_BINARY_DIR) + "/vertigon-windowed";
    const std::vector<std::string> gameNeeds = graphicsLibraries(neededLibraries(game));
    EXPECT_NE(joined(gameNeeds).find("SDL"), std::string::npos) << joined(gameNeeds);
    EXPECT_NE(joined(gameNeeds).find("libGL"), std::string::npos) << joined(gameNeeds);
}

// The content generator reads its levels back with the same check, and loads no more.
TEST(CheckProgram, ContentGeneratorLinksNoWindowSoundOrGraphicsLibrary)
{
    const std::string generator = std::string(VERTIGON_BINARY_DIR) + "/tools/vertigon-content";
    if (!std::filesystem::exists(generator))
        GTEST_SKIP() << generator << " is not built (it is part of the default build)";
    const std::vector<std::string> needed = neededLibraries(generator);
    ASSERT_FALSE(needed.empty()) << generator << ": no shared libraries read";
    // The generator paints its textures with DevIL's IL, the one image library it may load.
    std::vector<std::string> unexpected;
    for (const std::string& name : graphicsLibraries(needed)) {
        if (name.rfind("libIL.", 0) != 0)
            unexpected.push_back(name);
    }
    EXPECT_EQ(joined(unexpected), "") << "vertigon-content loads " << joined(needed);
}
