#include "app/game.h"
#include "support/as_user.h"
#include "support/fixtures.h"
#include "support/temp_data.h"
#include "world/level_saver.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const char* const MeshNames[] = {"basetile", "icetile", "uptile", "downtile", "lefttile", "righttile",
                                 "magtile",  "savetile", "jump",  "evilguy",  "savep",    "towersection"};

// Every mesh the World loads, empty and without a texture: saving needs no window.
void writeEmptyMeshes(const TempDataDir& dir)
{
    for (const char* name : MeshNames)
        dir.write(std::string("data/") + name + ".msh", "0\n");
}

// Three small sound levels; the tests damage the middle one.
const std::vector<std::string> SoundLevels = {
    levelText(2, 2, {1, 1, 1, 1}, {0, 0, 0, 0}),
    levelText(3, 2, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 2, 0, 0}),
    levelText(2, 1, {8, 7}, {3, 0}),
};
constexpr const char* DamagedFile = "data/level001.map";

// The names in a folder that start with prefix.
std::vector<std::string> filesIn(const std::string& folder, const std::string& prefix = "")
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t linesOf(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The real World over level files in a temporary folder, loaded in the editor.
class LevelSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeEmptyMeshes(dir);
        game = std::make_unique<Game>(PresetWindowedBasic);
        game->state = StateEditor;
        theGame = game.get();
    }
    void TearDown() override
    {
        game.reset();
        theGame = nullptr;
    }

    // The sound levels with level 1's file replaced by text (none at all when null).
    World& build(const char* levelOne)
    {
        writeTower(dir, SoundLevels);
        if (levelOne == nullptr)
            fs::remove(DamagedFile);
        else
            dir.write(DamagedFile, levelOne);
        return load();
    }
    World& load()
    {
        testing::internal::CaptureStderr();
        game->world = std::make_unique<World>(WorldFile);
        loadErrors = testing::internal::GetCapturedStderr();
        return *game->world;
    }
    SaveReport saveCapturing(World& world, std::string& err)
    {
        testing::internal::CaptureStderr();
        SaveReport report = world.saveAll();
        err = testing::internal::GetCapturedStderr();
        return report;
    }

    TempDataDir dir;
    std::unique_ptr<Game> game;
    std::string loadErrors;
};

struct DamageCase {
    const char* name;
    const char* text; // null: no file
    int32_t problem;
};

const DamageCase DamageCases[] = {
    {"a typo in a number", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n1O 0 0 \n\n", LoadProblemNotANumber},
    {"cut short by two cells", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 ", LoadProblemCutShort},
    // Too short for its header: one-digit numbers take two characters each.
    {"cut to half, one-digit numbers", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0", LoadProblemImpossibleSize},
    {"an impossible header", "3 2 -2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n", LoadProblemImpossibleSize},
    {"two hundred million empty rows", "0 200000000 2", LoadProblemImpossibleSize},
    {"no header", "three by two\n", LoadProblemNoHeader},
    {"a missing file", nullptr, LoadProblemMissing},
};

TEST_F(LevelSaving, ALevelThatDidNotLoadWholeIsLeftByteForByteAndReported)
{
    for (const DamageCase& c : DamageCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data/recovery");
        World& world = build(c.text);
        ASSERT_EQ(world.level(1)->loadProblem, c.problem);

        std::string err;
        const SaveReport report = saveCapturing(world, err);
        if (c.text == nullptr)
            EXPECT_FALSE(fs::exists(DamagedFile));
        else
            EXPECT_EQ(dir.read(DamagedFile), c.text);
        EXPECT_EQ(report.savedCount, 2);
        ASSERT_EQ(report.notSaved.size(), 1u);
        EXPECT_EQ(report.notSaved[0].fileName, DamagedFile);
        EXPECT_NE(report.notSaved[0].reason.find("did not load whole"), std::string::npos);
        EXPECT_EQ(linesOf(err), 1u) << err;
        EXPECT_NE(err.find(DamagedFile), std::string::npos) << err;
        EXPECT_NE(err.find(world.level(1)->loadProblemText), std::string::npos) << err;
        // The sound levels are saved; nothing lands in the recovery folder.
        EXPECT_EQ(dir.read("data/level000.map"), SoundLevels[0]);
        EXPECT_EQ(dir.read("data/level002.map"), SoundLevels[2]);
        EXPECT_FALSE(fs::exists("data/recovery"));
    }
}

TEST_F(LevelSaving, ADamagedLevelPaintedOnIsSavedAfterItsFileIsKept)
{
    const DamageCase& typo = DamageCases[0];
    World& world = build(typo.text);
    Map& level = *world.level(1);
    // What loaded: the cells up to the typo ("1" of "1O"), zeros after it.
    ASSERT_EQ(level.cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 0, 0}));
    ASSERT_TRUE(level.editCell(0, 1, LayerItems, ItemEnemy));

    std::string err;
    const SaveReport report = saveCapturing(world, err);
    EXPECT_TRUE(report.allSaved()) << err;
    EXPECT_EQ(report.savedCount, 3);
    EXPECT_EQ(dir.read(DamagedFile), "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n");
    EXPECT_EQ(dir.read("data/recovery/level001.map.damaged"), typo.text);
    EXPECT_NE(err.find("data/recovery/level001.map.damaged"), std::string::npos) << err;
    // Saved, the level is sound: the next save writes it like any other.
    EXPECT_EQ(level.loadProblem, LoadProblemNone);
    EXPECT_FALSE(level.unsavedEdits);
    dir.write(DamagedFile, "3 2 2 1 2 3 4 5 6 0 0 0 2 0 0");
    EXPECT_TRUE(world.saveAll().allSaved());
    EXPECT_EQ(dir.read(DamagedFile), "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n");
}

TEST_F(LevelSaving, ALinkedLevelIsWrittenThroughToItsTargetAndStaysALink)
{
    writeTower(dir, SoundLevels);
    fs::create_directory("levels");
    fs::rename(DamagedFile, "levels/real001.map");
    fs::create_symlink("../levels/real001.map", DamagedFile);
    World& world = load();
    ASSERT_EQ(world.level(1)->loadProblem, LoadProblemNone);
    world.level(1)->editCell(2, 0, LayerTiles, TileMagnet);

    ASSERT_TRUE(world.saveAll().allSaved());
    EXPECT_TRUE(fs::is_symlink(DamagedFile));
    EXPECT_EQ(fs::read_symlink(DamagedFile), "../levels/real001.map");
    EXPECT_EQ(dir.read("levels/real001.map"), levelText(3, 2, {1, 2, 7, 4, 5, 6}, {0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(filesIn("levels"), std::vector<std::string>{"real001.map"});
    // A link to a link is followed to the end.
    fs::remove(DamagedFile);
    fs::create_symlink("level001.link", DamagedFile);
    fs::create_symlink("../levels/real001.map", "data/level001.link");
    world.level(1)->editCell(0, 0, LayerTiles, TileIce);
    ASSERT_TRUE(world.level(1)->save());
    EXPECT_TRUE(fs::is_symlink(DamagedFile));
    EXPECT_TRUE(fs::is_symlink("data/level001.link"));
    EXPECT_EQ(dir.read("levels/real001.map"), levelText(3, 2, {2, 2, 7, 4, 5, 6}, {0, 0, 0, 2, 0, 0}));
}

TEST_F(LevelSaving, LeftoversOfAnInterruptedSaveAreRemovedOrPointedOut)
{
    World& world = build(SoundLevels[1].c_str());
    dir.write("data/level001.map.saving-ZhIPmL", std::string(5000, '1'));
    dir.write("data/level000.map.saving-a1B2c3", "1 1");
    dir.write("data/level001.map.ZhIPmL", "old");      // an older save's name, or a designer's copy
    dir.write("data/level001.map.saving-toolong1", "x"); // not a name a save makes
    dir.write("data/level001.map.bak", "mine");

    std::string err;
    ASSERT_TRUE(saveCapturing(world, err).allSaved());
    EXPECT_EQ(filesIn("data", "level"),
              (std::vector<std::string>{"level000.map", "level001.map", "level001.map.ZhIPmL", "level001.map.bak",
                                        "level001.map.saving-toolong1", "level002.map"}));
    EXPECT_NE(err.find("data/level001.map.saving-ZhIPmL: removed"), std::string::npos) << err;
    EXPECT_NE(err.find("data/level000.map.saving-a1B2c3: removed"), std::string::npos) << err;
    EXPECT_NE(err.find("data/level001.map.ZhIPmL: left alone"), std::string::npos) << err;
    EXPECT_EQ(linesOf(err), 3u) << err;
}

TEST_F(LevelSaving, RecoveryCopiesHoldExactlyWhatASaveWouldWrite)
{
    World& world = build(SoundLevels[1].c_str());
    world.level(0)->editCell(1, 1, LayerTiles, TileIce);
    world.level(2)->editCell(0, 0, LayerItems, ItemNone);
    ASSERT_TRUE(world.hasUnsavedEdits());

    testing::internal::CaptureStderr();
    const SaveReport kept = world.keepUnsavedEdits();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kept.savedCount, 2);
    EXPECT_TRUE(kept.allSaved());
    EXPECT_EQ(filesIn("data/recovery"), (std::vector<std::string>{"level000.map", "level002.map"}));
    EXPECT_EQ(linesOf(err), 2u) << err;
    EXPECT_NE(err.find("data/level000.map: unsaved edits kept in data/recovery/level000.map; copy it over "
                       "data/level000.map"),
              std::string::npos)
        << err;
    // The level files are untouched; a save writes what the copies hold.
    EXPECT_EQ(dir.read("data/level000.map"), SoundLevels[0]);
    const std::string kept0 = dir.read("data/recovery/level000.map");
    const std::string kept2 = dir.read("data/recovery/level002.map");
    ASSERT_TRUE(world.saveAll().allSaved());
    EXPECT_EQ(kept0, dir.read("data/level000.map"));
    EXPECT_EQ(kept2, dir.read("data/level002.map"));
    EXPECT_FALSE(world.hasUnsavedEdits());
}

// --- A read-only level file, as a user whom the file's mode binds ---

constexpr const char* AsUserFolder = "VERTIGON_SAVE_AS_USER_FOLDER";
constexpr int AsUserSeconds = 120;
const std::string ReadOnlyLevel = "1 1 2 5 0";

// Run by the test below in a process of its own, as an unprivileged user, in a folder that
// user owns where level 1's file has mode 0444.
TEST(LevelSavingAsUser, DISABLED_SavesAroundAReadOnlyFile)
{
    const char* folder = std::getenv(AsUserFolder);
    ASSERT_NE(folder, nullptr) << "run by LevelSaving.AReadOnlyLevelFileIsLeftAsItWas";
    ASSERT_EQ(::chdir(folder), 0);
    World world(WorldFile);
    ASSERT_EQ(world.levelCount(), 3);
    for (int32_t k = 0; k < 3; ++k)
        world.level(k)->editCell(0, 0, LayerTiles, TileIce);
    const SaveReport report = world.saveAll();
    EXPECT_EQ(report.savedCount, 2);
    ASSERT_EQ(report.notSaved.size(), 1u);
    EXPECT_EQ(report.notSaved[0].fileName, DamagedFile);
    EXPECT_NE(report.notSaved[0].reason.find("cannot be opened for writing (Permission denied)"), std::string::npos)
        << report.notSaved[0].reason;
    EXPECT_TRUE(world.level(1)->unsavedEdits);
    // The level alone says the same.
    EXPECT_FALSE(world.level(1)->save());
    EXPECT_NE(world.level(1)->saveProblem.find("cannot be opened for writing"), std::string::npos);
}

TEST_F(LevelSaving, AReadOnlyLevelFileIsLeftAsItWas)
{
    writeTower(dir, {SoundLevels[0], ReadOnlyLevel, SoundLevels[2]});
    ASSERT_EQ(::chmod(DamagedFile, 0444), 0);
    ASSERT_TRUE(handToUnprivilegedUser(dir.path()));
    const UserRun run = runTestsAsUnprivilegedUser("LevelSavingAsUser.*", {std::string(AsUserFolder) + "=" + dir.path()},
                                                   dir.path(), AsUserSeconds);
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_EQ(dir.read(DamagedFile), ReadOnlyLevel);
    struct stat info {};
    ASSERT_EQ(::stat(DamagedFile, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // The others were saved, and no temporary file is left.
    EXPECT_EQ(dir.read("data/level000.map"), levelText(2, 2, {2, 1, 1, 1}, {0, 0, 0, 0}));
    EXPECT_EQ(filesIn("data").size(), 4u + std::size(MeshNames));
}

} // namespace
