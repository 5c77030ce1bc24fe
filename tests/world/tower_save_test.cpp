// The tower's save as one change, through the real World and real files in a temporary
// folder: two editors on one tower, a save that fails half way, and saves killed at random
// points, each read back by the tower check's own reader.

#include "check/tower_reader.h"
#include "editor/editor.h"
#include "support/as_user.h"
#include "support/fixtures.h"
#include "world/recovery_set.h"
#include "world/tower_save.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::filledLevelText;
using testing_support::levelText;
using testing_support::writeTower;

// Levels that differ from each other, so any file in the wrong place shows.
std::vector<std::string> numberedLevels(int count)
{
    std::vector<std::string> levels;
    for (int k = 0; k < count; ++k)
        levels.push_back(filledLevelText(3 + k % 3, 2 + k, 1 + k % 8));
    return levels;
}

// Every file of the tower as the game reads it: the world file first, then each level.
std::vector<std::string> towerOnDisk(const testing_support::TempDataDir& dir)
{
    std::vector<std::string> files{dir.read("data/world.txt")};
    const int count = std::atoi(files[0].c_str());
    for (int k = 0; k < count; ++k)
        files.push_back(dir.exists(World::levelFileName(k)) ? dir.read(World::levelFileName(k)) : "(missing)");
    return files;
}

// The tower the World would save: the world file, then each level's canonical text.
std::vector<std::string> towerInMemory(const World& world)
{
    std::vector<std::string> files{std::to_string(world.levelCount()) + "\n"};
    for (const auto& level : world.levels)
        files.push_back(level->serialize());
    return files;
}

std::vector<std::string> leftoversIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(SaveTemporaryInfix) != std::string::npos || name == SaveJournalName)
            found.push_back(name);
    }
    return found;
}

class TowerSave : public world_tests::WorldFixture {
protected:
    std::unique_ptr<World> open()
    {
        game->state = StateEditor;
        testing::internal::CaptureStderr();
        auto world = std::make_unique<World>(WorldFile);
        testing::internal::GetCapturedStderr();
        return world;
    }
    SaveReport save(World& world)
    {
        testing::internal::CaptureStderr();
        SaveReport report = world.saveAll();
        lastErrors = testing::internal::GetCapturedStderr();
        return report;
    }
    std::string lastErrors;
};

// --- Two editors on one tower ---

enum EditorAction { PaintTop, RemoveLowest, AddOnTop };

struct TwoEditorsCase {
    const char* name;
    EditorAction first;  // saved first
    EditorAction second; // saved after, over a tower it did not read
};

const TwoEditorsCase TwoEditorsCases[] = {
    {"PaintedThenRemoved", PaintTop, RemoveLowest},
    {"RemovedThenPainted", RemoveLowest, PaintTop},
    {"AddedThenRemoved", AddOnTop, RemoveLowest},
    {"RemovedThenAdded", RemoveLowest, AddOnTop},
};

void act(World& world, EditorAction action)
{
    switch (action) {
    case PaintTop:
        ASSERT_TRUE(world.level(world.levelCount() - 1)->editCell(0, 0, LayerTiles, TileMagnet));
        break;
    case RemoveLowest:
        world.removeLevel(0);
        break;
    case AddOnTop:
        world.insertLevel(world.levelCount(), emptyGrid(4, 4));
        break;
    }
}

class TwoEditors : public TowerSave, public ::testing::WithParamInterface<TwoEditorsCase> {};

TEST_P(TwoEditors, TheSecondSaveIsRefusedWholeAndItsEditsAreKept)
{
    const TwoEditorsCase& c = GetParam();
    writeTower(dir, numberedLevels(4));
    std::unique_ptr<World> a = open();
    std::unique_ptr<World> b = open();
    act(*a, c.first);
    act(*b, c.second);
    const std::vector<std::string> firstTower = towerInMemory(*a);
    const std::vector<std::string> secondTower = towerInMemory(*b);

    ASSERT_TRUE(save(*a).allSaved()) << lastErrors;
    ASSERT_EQ(towerOnDisk(dir), firstTower);

    const SaveReport refused = save(*b);
    EXPECT_FALSE(refused.allSaved());
    EXPECT_FALSE(refused.refused.empty());
    EXPECT_EQ(refused.savedCount, 0);
    EXPECT_NE(lastErrors.find("changed on disk"), std::string::npos) << lastErrors;
    // The first editor's save is on disk whole; the second's edits wait in the recovery folder.
    EXPECT_EQ(towerOnDisk(dir), firstTower);
    EXPECT_TRUE(b->hasUnsavedEdits());
    ASSERT_FALSE(refused.kept.empty());
    const std::vector<RecoverySet> sets = listRecoverySets("data/recovery");
    ASSERT_EQ(sets.size(), 1u);
    std::vector<LevelGrid> grids;
    ASSERT_EQ(readRecoverySet(sets[0], grids), "");
    if (c.second != PaintTop) {
        // A new shape is kept with its level count.
        EXPECT_EQ(std::to_string(sets[0].levelCount) + "\n", secondTower[0]);
    }
    ASSERT_FALSE(sets[0].levels.empty());
    for (size_t i = 0; i < sets[0].levels.size(); ++i)
        EXPECT_EQ(grids[i], b->level(sets[0].levels[i])->grid());
    EXPECT_TRUE(leftoversIn("data").empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoEditors, ::testing::ValuesIn(TwoEditorsCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TowerSave, ANewShapeRetiresTheFilesItNoLongerUsesAndUndoLeavesNothingToSave)
{
    const std::vector<std::string> old = numberedLevels(4);
    writeTower(dir, old);
    std::unique_ptr<World> world = open();
    // Removed and put back, added and taken off: the tower is as its files hold it.
    const LevelGrid removed = world->removeLevel(1);
    world->insertLevel(1, removed);
    world->insertLevel(2, emptyGrid(4, 4));
    world->removeLevel(2);
    EXPECT_FALSE(world->hasUnsavedEdits());
    EXPECT_EQ(save(*world).savedCount, 0);
    EXPECT_FALSE(dir.exists("data/recovery"));

    world->removeLevel(1);
    ASSERT_TRUE(save(*world).allSaved()) << lastErrors;
    EXPECT_EQ(towerOnDisk(dir), (std::vector<std::string>{"3\n", old[0], old[2], old[3]}));
    EXPECT_EQ(dir.read("data/recovery/level001.map.retired"), old[1]);
    EXPECT_EQ(dir.read("data/recovery/level003.map.retired"), old[3]);
    EXPECT_FALSE(dir.exists("data/level003.map"));
    EXPECT_FALSE(world->hasUnsavedEdits());
}

// --- A save that fails half way ---

// Run in a child: the save with files limited to limitBytes, then, with the limit lifted,
// what leaving the editor keeps. The exit status says what went wrong (0 for nothing).
int saveWithFileSizeLimit(World& world, rlim_t limitBytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = limitBytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 10;
    const SaveReport report = world.saveAll();
    if (report.allSaved() || report.notSaved.empty())
        return 11;
    if (report.notSaved[0].reason.find("nothing was saved") == std::string::npos)
        return 12;
    if (report.notSaved[0].reason.find("File too large") == std::string::npos)
        return 13;
    limit.rlim_cur = hard;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 14;
    return world.keepUnsavedEdits().allSaved() ? 0 : 15;
}

TEST_F(TowerSave, AWriteFailingHalfWayLeavesTheOldTowerWholeAndTheEditsInARecoverySet)
{
    // Level 1 grows past the limit; level 0 and the world file stay under it.
    std::vector<std::string> old = numberedLevels(3);
    writeTower(dir, old);
    std::unique_ptr<World> world = open();
    ASSERT_TRUE(world->level(0)->editCell(0, 0, LayerTiles, TileIce));
    world->level(1)->setGrid(emptyGrid(40, 40));
    world->insertLevel(3, emptyGrid(3, 3));
    const std::vector<std::string> edited = towerInMemory(*world);
    const rlim_t limit = 1000;
    ASSERT_LT(edited[1].size(), limit);
    ASSERT_GT(edited[2].size(), limit);

    fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(STDERR_FILENO);
        ::_exit(saveWithFileSizeLimit(*world, limit));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(towerOnDisk(dir), (std::vector<std::string>{"3\n", old[0], old[1], old[2]}));
    EXPECT_TRUE(leftoversIn("data").empty());
    const std::vector<RecoverySet> sets = listRecoverySets("data/recovery");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].levelCount, 4);
    EXPECT_EQ(sets[0].levels, (std::vector<int32_t>{0, 1, 3}));
    std::vector<LevelGrid> grids;
    ASSERT_EQ(readRecoverySet(sets[0], grids), "");
    EXPECT_EQ(grids[1], emptyGrid(40, 40));
}

// --- Saves killed at random points ---

int32_t killAtStep = -1;

void killHere(int32_t step)
{
    if (step == killAtStep)
        ::raise(SIGKILL);
}

TEST_F(TowerSave, ASaveKilledAtAnyPointLeavesTheOldTowerOrTheNewOneWhole)
{
    const std::vector<std::string> old = numberedLevels(5);
    std::mt19937 random(20261217u);
    // The steps a save takes, counted on a first save run to the end.
    int32_t steps = 0;
    std::chrono::microseconds saveTime{};
    int wholeOld = 0, wholeNew = 0, finished = 0;
    for (int run = 0; run <= 100; ++run) {
        if (fs::exists("data"))
            fs::remove_all("data");
        fs::create_directory("data");
        testing_support::writeStandardContent(dir);
        writeTower(dir, old);
        std::unique_ptr<World> world = open();
        // Three levels renumbered, one retired, one added on top, one painted.
        world->removeLevel(0);
        world->insertLevel(2, emptyGrid(5, 5));
        world->insertLevel(world->levelCount(), emptyGrid(6, 6));
        world->level(4)->editCell(1, 1, LayerTiles, TileSave);
        const std::vector<std::string> after = towerInMemory(*world);

        // Run 0 counts the steps and times the save; then a kill at a random step, or at a
        // random time from outside.
        const bool timed = run % 2 == 0;
        killAtStep = run == 0 || timed ? -1 : std::uniform_int_distribution<int32_t>(0, steps)(random);
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(1, 2 * saveTime.count()))(random));
        fflush(nullptr);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(STDERR_FILENO);
            setTowerSaveStepHook(run == 0 ? +[](int32_t) { ++killAtStep; } : &killHere);
            const bool saved = world->saveAll().allSaved();
            // The first run hands the number of steps back as its status.
            ::_exit(run == 0 ? killAtStep + 1 : (saved ? 0 : 1));
        }
        if (run != 0 && timed) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (run == 0) {
            saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            ASSERT_TRUE(WIFEXITED(status));
            steps = WEXITSTATUS(status);
            ASSERT_GT(steps, 5);
        } else if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "run " << run;
        }
        world.reset();

        // The check reads the tower as the next start would, finishing a cut-off save.
        testing::internal::CaptureStderr();
        const TowerCheck check = checkTowerFolder("data");
        finished += testing::internal::GetCapturedStderr().find("it is finished now") != std::string::npos ? 1 : 0;
        const std::vector<std::string> onDisk = towerOnDisk(dir);
        const bool isOld = onDisk == std::vector<std::string>{"5\n", old[0], old[1], old[2], old[3], old[4]};
        const bool isNew = onDisk == after;
        EXPECT_TRUE(isOld || isNew) << "run " << run << " killed at step " << killAtStep;
        wholeOld += isOld ? 1 : 0;
        wholeNew += isNew ? 1 : 0;
        EXPECT_TRUE(leftoversIn("data").empty() || isOld) << "run " << run;
        EXPECT_FALSE(fs::exists(std::string("data/") + SaveJournalName)) << "run " << run;
        for (const CheckFinding& finding : check.findings)
            EXPECT_NE(finding.kind, CheckFile) << "run " << run << ": " << finding.text;
        if (HasFailure())
            break;
    }
    // Random points fall on both sides of the journal.
    EXPECT_GT(wholeOld, 0);
    EXPECT_GT(wholeNew, 0);
    // Some fell between the journal and its end, and the reader finished those saves.
    EXPECT_GT(finished, 0);
}

// --- A read-only tower, as a user whom the modes bind ---

constexpr const char* AsUserFolder = "VERTIGON_READ_ONLY_TOWER_FOLDER";
constexpr int AsUserSeconds = 120;

// Run by the test below as an unprivileged user, in a folder that user owns: "mine" may be
// written, "shipped" (folder 0555, files 0444) may not.
TEST(ReadOnlyTowerAsUser, DISABLED_IsSaidWithWhereACopyCouldGo)
{
    const char* folder = std::getenv(AsUserFolder);
    ASSERT_NE(folder, nullptr) << "run by TowerSave.AReadOnlyTowerIsSaidOnOpeningTheEditor";
    ASSERT_EQ(::chdir(folder), 0);
    EXPECT_EQ(readOnlyTowerLine("mine/world.txt", {"mine/level000.map"}), "");
    const std::string shipped = std::string(folder) + "/shipped";
    EXPECT_EQ(readOnlyTowerLine("shipped/world.txt", {"shipped/level000.map"}),
              "READ-ONLY: Ctrl-S cannot save into " + shipped + "\ncopy it to a folder of yours: cp -r " + shipped +
                  " ~/towers/shipped, then vertigon --tower ~/towers/shipped");
}

TEST_F(TowerSave, AReadOnlyTowerIsSaidOnOpeningTheEditor)
{
    for (const char* tower : {"mine", "shipped"}) {
        fs::create_directory(tower);
        dir.write(std::string(tower) + "/world.txt", "1\n");
        dir.write(std::string(tower) + "/level000.map", filledLevelText(2, 2, TileIce));
    }
    ASSERT_TRUE(testing_support::handToUnprivilegedUser(dir.path()));
    ASSERT_EQ(::chmod("shipped/world.txt", 0444), 0);
    ASSERT_EQ(::chmod("shipped/level000.map", 0444), 0);
    ASSERT_EQ(::chmod("shipped", 0555), 0);
    const testing_support::UserRun run = testing_support::runTestsAsUnprivilegedUser(
        "ReadOnlyTowerAsUser.*", {std::string(AsUserFolder) + "=" + dir.path()}, dir.path(), AsUserSeconds);
    ::chmod("shipped", 0755);
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

} // namespace
