/*
 * Tests how a World saves its levels in the editor. A level that did not load whole is left
 * untouched unless it was edited. When such a level is edited, its damaged file is kept as a
 * ".damaged" copy in data/recovery before being overwritten. Linked level files are written
 * through, stray save temporaries are cleaned up, recovery copies match what a save would write,
 * and a file changed on disk since loading is never overwritten. The LevelSaving fixture writes
 * empty meshes and creates an editor-state Game before build or load constructs the World with its
 * stderr captured, and saveCapturing wraps saveAll the same way. The read-only case runs a
 * disabled test as an unprivileged user in a child process and checks the files afterwards from
 * the parent.
 */
#include "app/game.h"
#include "assets/resource_cache.h"
#include "support/as_user.h"
#include "support/fixtures.h"
#include "support/recovery_names.h"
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
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The mesh files writeEmptyMeshes creates; their count also enters the expected number of files in
// data after the read-only save.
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
// Level 1's file, the middle of the three sound levels; tests damage it, delete it, turn it into a
// link, change it behind the editor's back or make it read-only.
constexpr const char* DamagedFile = "data/level001.map";

// The names in a folder that start with prefix.
std::vector<std::string> filesIn(const std::string& folder, const std::string& prefix = "")
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // compare with the prefix's length checks only the name's start, so the default empty
        // prefix matches every name.
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    // Directory iteration has no set order; sorting lets results be compared with fixed vectors.
    std::sort(names.begin(), names.end());
    return names;
}

size_t linesOf(const std::string& text)
{
    // Counts newline characters, so a stderr capture of complete messages gives one per message; a
    // last line without a newline is not counted.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The real World over level files in a temporary folder, loaded in the editor.
class LevelSaving : public ::testing::Test {
protected:
    // The meshes must exist before the World is built by build or load, which run inside each test
    // after SetUp.
    void SetUp() override
    {
        writeEmptyMeshes(dir);
        game = std::make_unique<Game>(PresetWindowedBasic);
        // Levels are loaded and edited as the editor does.
        game->state = StateEditor;
        // Points the global at the fixture's game; TearDown destroys the game first and then
        // clears the global, so after each test theGame never points at a freed Game.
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
        // Every call rewrites all three levels, so each pass of a case loop starts from the same
        // files before level 1's is replaced or removed.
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
        // Replaces any earlier world, so build can be called again within one test; complaints
        // about level 1 go to loadErrors and not the test output.
        game->world = std::make_unique<World>(WorldFile, WorldForPlay, game->resources.get());
        game->play.refreshLevels(0);
        loadErrors = testing::internal::GetCapturedStderr();
        return *game->world;
    }
    // Fills err with everything written to stderr during saveAll, which tests compare exactly,
    // down to an empty string.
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

// One way level 1's file can be bad; problem is the loadProblem its Map must report after loading.
struct DamageCase {
    const char* name;
    const char* text; // null: no file
    int32_t problem;
};

// The header reads width, depth and layers: "3 2 2" asks for 12 numbers, at least 24 characters
// after the header. The half-cut text has 18 and fails on size; the text cut short by two cells
// has 24 but only 10 numbers. "0 200000000 2" asks for no cells at all yet is still expected to
// fail on size.
const DamageCase DamageCases[] = {
    {"a typo in a number", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n1O 0 0 \n\n", LoadProblemNotANumber},
    {"cut short by two cells", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 ", LoadProblemCutShort},
    // Too short for its header: one-digit numbers take two characters each.
    {"cut to half, one-digit numbers", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0", LoadProblemImpossibleSize},
    {"an impossible header", "3 2 -2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n", LoadProblemImpossibleSize},
    {"two hundred million empty rows", "0 200000000 2", LoadProblemImpossibleSize},
    {"no header", "three by two\n", LoadProblemNoHeader},
    {"a missing file", nullptr, LoadProblemMissing},
    {"a row appended", "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n7 7 7 \n", LoadProblemExtraNumbers},
};

// The recovery copies of a level in data/recovery, oldest first: "level001.map.20261217-103015"
// and "-2", "-3" ... within a second, with suffix after that.
std::vector<std::string> copiesOf(const std::string& level, const std::string& suffix = "")
{
    std::vector<std::string> copies;
    // directory_iterator throws on a missing folder, and these tests delete data/recovery between
    // cases, so a missing folder simply means no copies.
    if (!fs::exists("data/recovery"))
        return copies;
    for (const std::string& file : filesIn("data/recovery")) {
        if (isRecoveryCopyName(file, level, suffix))
            copies.push_back("data/recovery/" + file);
    }
    // "-2" sorts before the plain name of the same second, which was written first.
    std::sort(copies.begin(), copies.end(), [](const std::string& a, const std::string& b) {
        // Within one second, plain name comparison puts "...103015-2.damaged" before
        // "...103015.damaged" because '-' sorts before '.'. Comparing lengths first puts the plain
        // name, two characters shorter, first, and keeps "-10" after "-9".
        return std::make_pair(a.size(), a) < std::make_pair(b.size(), b);
    });
    return copies;
}

TEST_F(LevelSaving, ALevelThatDidNotLoadWholeIsNotWrittenUnlessPainted)
{
    // Level 1 is never edited here, so whatever loaded, the save must leave its file or its
    // absence exactly as it was, while levels 0 and 2 are written.
    for (const DamageCase& c : DamageCases) {
        SCOPED_TRACE(c.name);
        // Clears copies from the previous case so the final check sees only this case's output.
        fs::remove_all("data/recovery");
        World& world = build(c.text);
        ASSERT_EQ(world.level(1)->loadProblem, c.problem);
        world.level(0)->editCell(0, 0, LayerTiles, TileIce);
        world.level(2)->editCell(0, 0, LayerTiles, TileIce);

        std::string err;
        const SaveReport report = saveCapturing(world, err);
        if (c.text == nullptr)
            EXPECT_FALSE(fs::exists(DamagedFile));
        else
            EXPECT_EQ(dir.read(DamagedFile), c.text);
        // Streams err only on failure, to show what the save complained about.
        EXPECT_TRUE(report.allSaved()) << err;
        EXPECT_EQ(report.savedCount, 2);
        EXPECT_EQ(err, "");
        EXPECT_FALSE(fs::exists("data/recovery"));
    }
}

TEST_F(LevelSaving, ADamagedLevelPaintedOnIsSavedAfterItsFileIsKept)
{
    // Case 0 is the typo "1O", which loads partly.
    const DamageCase& typo = DamageCases[0];
    World& world = build(typo.text);
    Map& level = *world.level(1);
    // What loaded: the cells up to the typo ("1" of "1O"), zeros after it.
    ASSERT_EQ(level.cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 0, 0}));
    // Item layer, column 0, row 1: position 3 + 6 in cells, 1 before the edit, written as 2 in the
    // expected text below.
    ASSERT_TRUE(level.editCell(0, 1, LayerItems, ItemEnemy));

    std::string err;
    const SaveReport report = saveCapturing(world, err);
    EXPECT_TRUE(report.allSaved()) << err;
    EXPECT_EQ(report.savedCount, 1);
    EXPECT_EQ(dir.read(DamagedFile), "3 2 2\n1 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n");
    // The original bytes are kept once, as a ".damaged" recovery copy, and stderr names that copy.
    const std::vector<std::string> damaged = copiesOf("level001.map", ".damaged");
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(dir.read(damaged[0]), typo.text);
    EXPECT_NE(err.find(damaged[0]), std::string::npos) << err;
    // Saved, the level is sound: the next save writes it like any other.
    EXPECT_EQ(level.loadProblem, LoadProblemNone);
    EXPECT_FALSE(level.unsavedEdits);
    // Tile 1 at column 0, row 0 becomes 2 in the expected text; the copy count stays at one
    // because a sound level gets no new ".damaged" copy.
    ASSERT_TRUE(level.editCell(0, 0, LayerTiles, TileIce));
    EXPECT_TRUE(world.saveAll().allSaved());
    EXPECT_EQ(dir.read(DamagedFile), "3 2 2\n2 2 3 \n4 5 6 \n\n0 0 0 \n2 0 0 \n\n");
    EXPECT_EQ(copiesOf("level001.map", ".damaged").size(), 1u);
}

TEST_F(LevelSaving, ALinkedLevelIsWrittenThroughToItsTargetAndStaysALink)
{
    writeTower(dir, SoundLevels);
    fs::create_directory("levels");
    fs::rename(DamagedFile, "levels/real001.map");
    // A relative link in data pointing into levels; the save must write the target, not replace
    // the link.
    fs::create_symlink("../levels/real001.map", DamagedFile);
    World& world = load();
    ASSERT_EQ(world.level(1)->loadProblem, LoadProblemNone);
    // Column 2 of row 0 holds 3; the expected target text below shows 7 there.
    world.level(1)->editCell(2, 0, LayerTiles, TileMagnet);

    ASSERT_TRUE(world.saveAll().allSaved());
    EXPECT_TRUE(fs::is_symlink(DamagedFile));
    EXPECT_EQ(fs::read_symlink(DamagedFile), "../levels/real001.map");
    EXPECT_EQ(dir.read("levels/real001.map"), levelText(3, 2, {1, 2, 7, 4, 5, 6}, {0, 0, 0, 2, 0, 0}));
    // Only the target remains in levels, with no temporary left beside it.
    EXPECT_EQ(filesIn("levels"), std::vector<std::string>{"real001.map"});
    // A link to a link is followed to the end.
    fs::remove(DamagedFile);
    // A chain: data/level001.map to data/level001.link to the real file; a single Map::save must
    // write through both links and leave both as links.
    fs::create_symlink("level001.link", DamagedFile);
    fs::create_symlink("../levels/real001.map", "data/level001.link");
    world.level(1)->editCell(0, 0, LayerTiles, TileIce);
    ASSERT_TRUE(world.level(1)->save());
    EXPECT_TRUE(fs::is_symlink(DamagedFile));
    EXPECT_TRUE(fs::is_symlink("data/level001.link"));
    EXPECT_EQ(dir.read("levels/real001.map"), levelText(3, 2, {2, 2, 7, 4, 5, 6}, {0, 0, 0, 2, 0, 0}));
}

TEST_F(LevelSaving, OnlyLeftoversWithTheSavesOwnMarkerAreRemoved)
{
    World& world = build(SoundLevels[1].c_str());
    world.level(1)->editCell(0, 0, LayerTiles, TileIce);
    // The two names built with SaveTemporaryInfix are the only ones expected to disappear,
    // including level 0's, though level 0 is not edited.
    dir.write(std::string("data/level001.map") + SaveTemporaryInfix + "ZhIPmL", std::string(5000, '1'));
    dir.write(std::string("data/level000.map") + SaveTemporaryInfix + "a1B2c3", "1 1");
    dir.write("data/level001.map.ZhIPmL", "old");         // an older save's name, or a designer's copy
    dir.write("data/level001.map.saving-a1B2c3", "older"); // the same
    dir.write("data/level001.map.saving-backup", "mine");  // a designer's copy, named like one
    dir.write("data/level001.map.bak", "mine");

    std::string err;
    ASSERT_TRUE(saveCapturing(world, err).allSaved());
    // Everything except the two infix files survives, the "saving-backup" copy byte for byte.
    EXPECT_EQ(filesIn("data", "level"),
              (std::vector<std::string>{"level000.map", "level001.map", "level001.map.ZhIPmL", "level001.map.bak",
                                        "level001.map.saving-a1B2c3", "level001.map.saving-backup",
                                        "level002.map"}));
    EXPECT_EQ(dir.read("data/level001.map.saving-backup"), "mine");
    EXPECT_NE(err.find(std::string("data/level001.map") + SaveTemporaryInfix + "ZhIPmL: removed"), std::string::npos)
        << err;
    EXPECT_NE(err.find(std::string("data/level000.map") + SaveTemporaryInfix + "a1B2c3: removed"), std::string::npos)
        << err;
    for (const char* pointedOut : {"data/level001.map.ZhIPmL: left alone", "data/level001.map.saving-a1B2c3: left alone",
                                   "data/level001.map.saving-backup: left alone"})
        EXPECT_NE(err.find(pointedOut), std::string::npos) << err;
    // Two "removed" lines and three "left alone" lines; ".bak" is not mentioned at all.
    EXPECT_EQ(linesOf(err), 5u) << err;
}

TEST_F(LevelSaving, RecoveryCopiesHoldExactlyWhatASaveWouldWrite)
{
    World& world = build(SoundLevels[1].c_str());
    world.level(0)->editCell(1, 1, LayerTiles, TileIce);
    // Level 2's cell at column 0, row 0 holds item 3, so setting no item is a real edit.
    world.level(2)->editCell(0, 0, LayerItems, ItemNone);
    ASSERT_TRUE(world.hasUnsavedEdits());

    testing::internal::CaptureStderr();
    const SaveReport kept = world.keepUnsavedEdits();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(kept.allSaved());
    // One entry per edited level; level 1 was not touched and gets none.
    ASSERT_EQ(kept.kept.size(), 2u);
    const std::vector<std::string> copies0 = copiesOf("level000.map"), copies2 = copiesOf("level002.map");
    ASSERT_EQ(copies0.size(), 1u);
    ASSERT_EQ(copies2.size(), 1u);
    EXPECT_EQ(filesIn("data/recovery").size(), 2u);
    // kept lists level 0 first, matching its copy.
    EXPECT_EQ(kept.kept[0].copy, copies0[0]);
    EXPECT_EQ(linesOf(err), 2u) << err;
    EXPECT_NE(err.find("data/level000.map: unsaved edits kept in " + copies0[0] + "; copy it over data/level000.map"),
              std::string::npos)
        << err;
    // The level files are untouched; a save writes what the copies hold.
    EXPECT_EQ(dir.read("data/level000.map"), SoundLevels[0]);
    // The copies are read before saveAll, so the equality checks that a later save writes the same
    // bytes the copies already held.
    const std::string kept0 = dir.read(copies0[0]);
    const std::string kept2 = dir.read(copies2[0]);
    ASSERT_TRUE(world.saveAll().allSaved());
    EXPECT_EQ(kept0, dir.read("data/level000.map"));
    EXPECT_EQ(kept2, dir.read("data/level002.map"));
    EXPECT_FALSE(world.hasUnsavedEdits());
}

TEST_F(LevelSaving, TwoRecoveryCopiesNeverReplaceEachOther)
{
    World& world = build(SoundLevels[1].c_str());
    Map& level = *world.level(0);
    level.editCell(1, 1, LayerTiles, TileIce);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(world.keepUnsavedEdits().allSaved());
    // The serialized level at the time of the first copy, compared later with the oldest copy.
    const std::string first = level.serialize();
    // Nothing new: the copy there already is named again, and no second one is written.
    const SaveReport again = world.keepUnsavedEdits();
    level.editCell(0, 0, LayerTiles, TileMagnet);
    ASSERT_TRUE(world.keepUnsavedEdits().allSaved());
    // Discards the messages of all three calls; only files and reports are checked.
    testing::internal::GetCapturedStderr();

    const std::vector<std::string> copies = copiesOf("level000.map");
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(again.kept.size(), 1u);
    EXPECT_EQ(again.kept[0].copy, copies[0]);
    EXPECT_EQ(dir.read(copies[0]), first);
    EXPECT_EQ(dir.read(copies[1]), level.serialize());
}

// How a level file may change on disk while the editor holds the level.
enum class OutsideChange { None, Longer, SameSizeAtOnce, SameBytesRewritten, ReplacedBySameBytes };

// One editor state and one outside change to level 1's file, with the expected outcome of a save.
struct DiskCase {
    const char* name;
    OutsideChange change;
    bool edited;
    bool refused; // the save leaves the file alone and keeps the edits in a recovery copy
};

// The outcomes show the check goes by content: the same bytes rewritten, even as a new file, are
// saved over, while a change of the same size is refused like a longer one.
const DiskCase DiskCases[] = {
    {"unedited and unchanged", OutsideChange::None, false, false},
    {"unedited, changed on disk", OutsideChange::Longer, false, false},
    {"edited and unchanged", OutsideChange::None, true, false},
    {"edited, changed on disk", OutsideChange::Longer, true, true},
    {"edited, one digit changed on disk at once", OutsideChange::SameSizeAtOnce, true, true},
    {"edited, the same bytes written again", OutsideChange::SameBytesRewritten, true, false},
    {"edited, replaced by a file of the same bytes", OutsideChange::ReplacedBySameBytes, true, false},
};

TEST_F(LevelSaving, AFileChangedOnDiskIsNeverOverwritten)
{
    // One byte longer than what loaded; sameSize instead changes the last tile from 6 to 7,
    // keeping the length.
    const std::string outside = levelText(3, 2, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 2, 0, 0}) + "\n";
    const std::string sameSize = levelText(3, 2, {1, 2, 3, 4, 5, 7}, {0, 0, 0, 2, 0, 0});
    for (const DiskCase& c : DiskCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data/recovery");
        World& world = build(SoundLevels[1].c_str());
        Map& level = *world.level(1);
        if (c.edited) {
            ASSERT_TRUE(level.editCell(0, 0, LayerTiles, TileMagnet));
        }
        // Taken before the outside change: what a save, or a recovery copy on refusal, must hold.
        const std::string editors = level.serialize();
        switch (c.change) {
        case OutsideChange::None: break;
        case OutsideChange::Longer: dir.write(DamagedFile, outside); break;
        case OutsideChange::SameSizeAtOnce: dir.write(DamagedFile, sameSize); break;
        case OutsideChange::SameBytesRewritten: dir.write(DamagedFile, SoundLevels[1]); break;
        case OutsideChange::ReplacedBySameBytes:
            // Written under another name and renamed over, so the level file gets a new inode with
            // identical bytes.
            dir.write("data/new.map", SoundLevels[1]);
            fs::rename("data/new.map", DamagedFile);
            break;
        }
        const std::string onDisk = dir.read(DamagedFile);
        struct stat before {};
        ASSERT_EQ(::stat(DamagedFile, &before), 0);

        std::string err;
        const SaveReport report = saveCapturing(world, err);
        struct stat after {};
        ASSERT_EQ(::stat(DamagedFile, &after), 0);
        const std::vector<std::string> copies = copiesOf("level001.map");
        if (!c.edited) {
            // Not opened at all: the same file, untouched.
            EXPECT_EQ(report.savedCount, 0);
            // The same inode and modification time show the file was neither replaced nor
            // rewritten.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_EQ(dir.read(DamagedFile), onDisk);
            EXPECT_TRUE(copies.empty());
        } else if (c.refused) {
            EXPECT_FALSE(report.allSaved());
            EXPECT_EQ(report.savedCount, 0);
            ASSERT_EQ(report.refused.size(), 1u);
            // refused carries the file's name, and kept points at the copy holding the edits.
            EXPECT_EQ(report.refused[0].fileName, DamagedFile);
            ASSERT_EQ(copies.size(), 1u);
            ASSERT_EQ(report.kept.size(), 1u);
            EXPECT_EQ(report.kept[0].copy, copies[0]);
            EXPECT_EQ(dir.read(DamagedFile), onDisk);
            EXPECT_EQ(dir.read(copies[0]), editors);
            EXPECT_NE(err.find("data/level001.map: nothing saved, the file changed on disk since it was read\n"
                               "data/level001.map: unsaved edits kept in " +
                               copies[0]),
                      std::string::npos)
                << err;
            // Still unsaved: leaving the editor warns as before.
            EXPECT_TRUE(level.unsavedEdits);
        } else {
            EXPECT_TRUE(report.allSaved()) << err;
            // The file is written with the editor's contents despite the outside rewrite.
            EXPECT_EQ(report.savedCount, 1);
            EXPECT_EQ(dir.read(DamagedFile), editors);
            EXPECT_TRUE(copies.empty());
        }
    }
}

// --- A read-only level file, as a user whom the file's mode binds ---

constexpr const char* AsUserFolder = "VERTIGON_SAVE_AS_USER_FOLDER";
constexpr int AsUserSeconds = 120;
// Width 1, depth 1, two layers: tile 5, item 0.
const std::string ReadOnlyLevel = "1 1 2 5 0";

// Run by the test below in a process of its own, as an unprivileged user, in a folder that
// user owns where level 1's file has mode 0444.
TEST(LevelSavingAsUser, DISABLED_SavesAroundAReadOnlyFile)
{
    // Without the variable the test was not started by the parent test and cannot find its folder.
    const char* folder = std::getenv(AsUserFolder);
    ASSERT_NE(folder, nullptr) << "run by LevelSaving.AReadOnlyLevelFileIsLeftAsItWas";
    // The level paths are relative, so the folder must be the working directory before the World
    // loads.
    ASSERT_EQ(::chdir(folder), 0);
    World world(WorldFile);
    ASSERT_EQ(world.levelCount(), 3);
    // All three levels are edited, so only the read-only file can stop the save.
    for (int32_t k = 0; k < 3; ++k)
        world.level(k)->editCell(0, 0, LayerTiles, TileIce);
    // A save is all or nothing: the read-only file stops the others too.
    const SaveReport report = world.saveAll();
    EXPECT_EQ(report.savedCount, 0);
    // refused is for files changed on disk; a file that cannot be opened goes to notSaved with a
    // reason.
    EXPECT_TRUE(report.refused.empty());
    ASSERT_EQ(report.notSaved.size(), 1u);
    EXPECT_EQ(report.notSaved[0].fileName, DamagedFile);
    EXPECT_NE(report.notSaved[0].reason.find("cannot be opened for writing (Permission denied); nothing was saved"),
              std::string::npos)
        << report.notSaved[0].reason;
    // Nothing was written, so every level still counts as unsaved.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(world.level(k)->unsavedEdits);
    // The level alone says the same.
    EXPECT_FALSE(world.level(1)->save());
    EXPECT_NE(world.level(1)->saveProblem.find("cannot be opened for writing"), std::string::npos);
}

TEST_F(LevelSaving, AReadOnlyLevelFileIsLeftAsItWas)
{
    writeTower(dir, {SoundLevels[0], ReadOnlyLevel, SoundLevels[2]});
    // Mode 0444 binds only a user without privileges, hence the child process.
    ASSERT_EQ(::chmod(DamagedFile, 0444), 0);
    ASSERT_TRUE(handToUnprivilegedUser(dir.path()));
    const UserRun run = runTestsAsUnprivilegedUser("LevelSavingAsUser.*", {std::string(AsUserFolder) + "=" + dir.path()},
                                                   dir.path(), AsUserSeconds);
    // The helper reports why it could not run as another user; the test is skipped rather than
    // failed.
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0) << run.output;
    // Checks that the child actually ran and passed its one test, not merely exited with status 0.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_EQ(dir.read(DamagedFile), ReadOnlyLevel);
    struct stat info {};
    ASSERT_EQ(::stat(DamagedFile, &info), 0);
    // Only the permission bits are compared: the save must not have changed the mode.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // Nor were the others saved, and no temporary file is left.
    EXPECT_EQ(dir.read("data/level000.map"), SoundLevels[0]);
    // Only the files written before the run remain, so the refused save left no temporary file
    // behind.
    EXPECT_EQ(filesIn("data").size(), 4u + std::size(MeshNames));
}

} // namespace
