// vertigon-check, the real program, on small towers written on the spot: a sound tower,
// one broken tower for every kind of problem it reports, towers it cannot read, and the
// shipped tower. The program is started directly, never through a shell.

#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using testing_support::TempDataDir;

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
// passed as it is; standard error goes to errFile.
RunResult runProgram(std::vector<std::string> words, const std::string& errFile)
{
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
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

RunResult runCheck(const std::vector<std::string>& arguments, const std::string& errFile)
{
    std::vector<std::string> words{CheckProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram(words, errFile);
}

// A level picture as the level designer draws it: one string per row, row 0 first.
//   .  hole     #  floor    ~  ice      M  magnet   S  save tile
//   >  conveyor toward +x   J  booster on floor     m  booster on a magnet
//   $  save tile with a save point                  E  enemy on floor    x  enemy over a hole
std::string levelFromPicture(const std::vector<std::string>& rows)
{
    struct Glyph {
        int tile, item;
    };
    const std::map<char, Glyph> glyphs{
        {'.', {0, 0}}, {'#', {1, 0}}, {'~', {2, 0}}, {'>', {6, 0}}, {'M', {7, 0}}, {'S', {8, 0}},
        {'J', {1, 1}}, {'m', {7, 1}}, {'$', {8, 3}}, {'E', {1, 2}}, {'x', {0, 2}},
    };
    const size_t width = rows.front().size();
    std::string tiles, items;
    for (const std::string& row : rows) {
        for (const char symbol : row) {
            const Glyph g = glyphs.at(symbol);
            tiles += std::to_string(g.tile) + " ";
            items += std::to_string(g.item) + " ";
        }
        tiles += "\n";
        items += "\n";
    }
    return std::to_string(width) + " " + std::to_string(rows.size()) + " 2\n" + tiles + "\n" + items + "\n";
}

// Levels 0-6 are empty; the player starts above level 7 at its cell (6, 4), walks to the
// booster at (6, 0) and rises to level 8, the top.
std::vector<std::vector<std::string>> soundTowerPictures()
{
    const std::vector<std::string> empty{"..", ".."};
    std::vector<std::vector<std::string>> levels(7, empty);
    levels.push_back({
        "...###J.....",
        "...####.....",
        "...####.....",
        "...####.....",
        "...####.....",
        "...##$#.....",
        "............",
        "............",
    });
    levels.push_back(std::vector<std::string>(8, "############"));
    return levels;
}

const char* const MeshFiles[] = {"basetile", "icetile", "uptile",   "downtile",     "lefttile",  "righttile", "magtile",
                                 "savetile", "jump",    "evilguy",  "towersection", "blobbyguy", "savep"};

// Writes a tower into folder (relative to the temporary folder): world file, levels and
// empty meshes.
void writeTower(const TempDataDir& dir, const std::string& folder,
                const std::vector<std::vector<std::string>>& pictures)
{
    dir.write(folder + "/world.txt", std::to_string(pictures.size()) + "\n");
    for (size_t k = 0; k < pictures.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/level%03zu.map", k);
        dir.write(folder + name, levelFromPicture(pictures[k]));
    }
    for (const char* mesh : MeshFiles)
        dir.write(folder + "/" + mesh + ".msh", "0\n");
}

using Pictures = std::vector<std::vector<std::string>>;

struct BrokenTower {
    const char* name;
    void (*editLevels)(Pictures& levels); // before the tower is written, or null
    void (*damageFiles)(const std::filesystem::path& folder); // after, or null
    const char* expectedLine; // a whole line of the report, with <F> for the folder
};

const BrokenTower brokenTowers[] = {
    {"level file missing", nullptr,
     [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "level003.map"); },
     "level 3: <F>/level003.map: cannot open level file (No such file or directory); level left empty"},
    {"level file cut short", nullptr,
     [](const std::filesystem::path& folder) {
         // Room enough for every cell, but only two of them.
         std::FILE* file = std::fopen((folder / "level005.map").c_str(), "w");
         std::fputs("2 2 2\n1 1                    \n", file);
         std::fclose(file);
     },
     "level 5: <F>/level005.map: file ends after 2 of 8 cells; the rest read as 0"},
    {"mesh file missing", nullptr,
     [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "jump.msh"); },
     "<F>/jump.msh: cannot open mesh file"},
    // The foot circle is smaller than a cell: one missing cell above is a hole to fall through.
    {"booster lands in a hole", [](Pictures& levels) { levels[8][0][6] = '.'; }, nullptr,
     "level 7 cell (6, 0): booster jump lands in a hole at (6, 0) of level 8 and falls back to level 7 at (6, 0)"},
    {"booster lands on ice", [](Pictures& levels) { levels[8][0][6] = '~'; }, nullptr,
     "level 7 cell (6, 0): booster jump lands on ice at (6, 0) of level 8"},
    {"booster lands on a conveyor", [](Pictures& levels) { levels[8][0][6] = '>'; }, nullptr,
     "level 7 cell (6, 0): booster jump lands on a conveyor at (6, 0) of level 8"},
    {"booster on the top level lands nowhere", [](Pictures& levels) { levels[8][2][1] = 'J'; }, nullptr,
     "level 8 cell (1, 2): booster jump lands nowhere: there is no level above, the player falls back to level 8 "
     "at (1, 2)"},
    {"booster on a magnet", [](Pictures& levels) { levels[7][1][3] = 'm'; }, nullptr,
     "level 7 cell (3, 1): booster on a magnet: no jump can be made from it"},
    {"save tile without a save point", [](Pictures& levels) { levels[7][5][3] = 'S'; }, nullptr,
     "level 7 cell (3, 5): save tile with no save point: its save place of 1 tile holds no save point, so its "
     "message promises a restart the game does not give"},
    {"floor that leads to no booster: a conveyor carries the player onto an island",
     [](Pictures& levels) { levels[7][3] = "...####>>>>#"; }, nullptr,
     "level 7 cell (11, 3): no booster can be reached from this floor"},
    {"enemy over a hole", [](Pictures& levels) { levels[7][1][9] = 'x'; }, nullptr,
     "level 7 cell (9, 1): enemy over a hole: it falls out of the tower as soon as play starts"},
    {"top cannot be reached", [](Pictures& levels) { levels[7][0][6] = '#'; }, nullptr,
     "level 7 cell (6, 4): the top level 8 cannot be reached from the start: the climb gets stuck on level 7 "
     "(highest floor reached here)"},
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

} // namespace

TEST(CheckProgram, SoundTowerExitsZeroAndShowsTheRouteAndTheEnemies)
{
    TempDataDir dir;
    auto levels = soundTowerPictures();
    levels[7][1][3] = 'E';
    writeTower(dir, "tower", levels);
    const std::string folder = dir.path() + "/tower";
    const RunResult run = runCheck({folder}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run, "level 8 cell (6, 0): the top level 8 can be reached from the start: lands on level 7 "
                             "at (6, 4); booster at (6, 0) up to level 8 at (6, 0)"))
        << run.out;
    EXPECT_NE(run.out.find("level 7 cell (3, 1): enemy reaches "), std::string::npos) << run.out;
    EXPECT_TRUE(hasLine(run, folder + ": the tower is sound")) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(CheckProgram, EachBrokenTowerExitsOneNamingItsProblem)
{
    for (const BrokenTower& broken : brokenTowers) {
        SCOPED_TRACE(broken.name);
        TempDataDir dir;
        auto levels = soundTowerPictures();
        // The folder name is read as a path only: no shell ever sees it.
        const std::string name = "my tower $(touch pwned) 'x'";
        if (broken.editLevels)
            broken.editLevels(levels);
        writeTower(dir, name, levels);
        const std::string folder = dir.path() + "/" + name;
        if (broken.damageFiles)
            broken.damageFiles(folder);
        const RunResult run = runCheck({folder}, dir.path() + "/err.txt");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(hasLine(run, withFolder(broken.expectedLine, folder))) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(dir.exists("pwned"));
    }
}

// Root reads every file whatever its mode, so the check runs as an unprivileged user.
TEST(CheckProgram, LevelFileTheUserCannotReadIsAProblem)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTowerPictures());
    namespace fs = std::filesystem;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path(), open);
    fs::permissions(dir.path() + "/tower", open);
    fs::permissions(dir.path() + "/tower/level004.map", fs::perms::none);
    const std::string folder = dir.path() + "/tower";
    const RunResult run = runProgram({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", CheckProgram,
                                      folder},
                                     dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(hasLine(run, "level 4: " + folder +
                                 "/level004.map: cannot open level file (Permission denied); level left empty"))
        << run.out;
}

TEST(CheckProgram, TowerWithoutAReadableWorldFileExitsTwo)
{
    TempDataDir dir;
    writeTower(dir, "tower", soundTowerPictures());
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
    writeTower(dir, "tower", soundTowerPictures());
    dir.write("tower/world.txt", "99999999999999999999\n");
    const RunResult run = runCheck({dir.path() + "/tower"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("99999999999999999999 levels is more than a tower can hold; loading the first 10000"),
              std::string::npos)
        << run.out;
}

TEST(CheckProgram, ReadsDataInTheWorkingFolderByDefault)
{
    TempDataDir dir; // the working folder, with data/ in it
    writeTower(dir, "data", soundTowerPictures());
    const RunResult run = runCheck({}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run, "data: the tower is sound")) << run.out;
}

TEST(CheckProgram, ShippedTowerIsSound)
{
    TempDataDir dir;
    const RunResult run = runCheck({std::string(VERTIGON_SOURCE_DIR) + "/data"}, dir.path() + "/err.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("the top level 23 can be reached from the start"), std::string::npos) << run.out;
}
