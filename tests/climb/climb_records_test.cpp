// The best climb of each tower is kept in records.txt beside the levels: a better time
// replaces it at once, a slower one leaves the file alone, a damaged file is named and read
// as empty, and a file that may not be written keeps nothing without stopping the game.

#include "climb/climb_records.h"
#include "support/as_user.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::handToUnprivilegedUser;
using testing_support::runTestsAsUnprivilegedUser;
using testing_support::UserRun;

namespace {
const std::string Tower = "0123456789abcdef";
const std::string OtherTower = "fedcba9876543210";
// The run as nobody is a handful of file operations; past this it hangs.
constexpr int TimeoutSeconds = 60;

// A fresh folder under /tmp that every user can enter, removed afterwards.
class Folder {
public:
    Folder()
    {
        std::string pattern = "/tmp/vertigon-records-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        ::chmod(path.c_str(), 0755);
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

void write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a call says on standard error.
class ErrorLines {
public:
    ErrorLines() : old(std::cerr.rdbuf(text.rdbuf())) {}
    ~ErrorLines() { std::cerr.rdbuf(old); }
    std::string lines() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};

std::string recordLine(const std::string& tower, const char* seconds, int deaths)
{
    return "tower " + tower + " " + seconds + " " + std::to_string(deaths) + "\n";
}
}

TEST(ClimbRecords, TheFirstClimbOfATowerIsItsBestAndIsWritten)
{
    Folder dir;
    ClimbRecords records(dir.file("records.txt"));
    EXPECT_FALSE(records.best(Tower).present);
    const RecordOutcome outcome = records.offer(Tower, 200.5f, 3);
    EXPECT_TRUE(outcome.newBest);
    EXPECT_TRUE(outcome.saved);
    EXPECT_FLOAT_EQ(outcome.best.seconds, 200.5f);
    const ClimbRecord kept = ClimbRecords(dir.file("records.txt")).best(Tower);
    ASSERT_TRUE(kept.present);
    EXPECT_FLOAT_EQ(kept.seconds, 200.5f);
    EXPECT_EQ(kept.deaths, 3);
    // Written whole, beside nothing else: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ClimbRecords, AFasterClimbReplacesTheBestAndASlowerOneLeavesTheFileAlone)
{
    struct Case {
        const char* what;
        float seconds;
        bool newBest;
        float best;
        int32_t bestDeaths;
    };
    const Case cases[] = {
        {"faster", 150.25f, true, 150.25f, 0},
        {"slower", 180.0f, false, 170.0f, 2},
        {"as fast", 170.0f, false, 170.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        const std::string before = "# kept by hand\n" + recordLine(OtherTower, "90.000", 1) + recordLine(Tower, "170.000", 2);
        write(dir.file("records.txt"), before);
        ClimbRecords records(dir.file("records.txt"));
        const RecordOutcome outcome = records.offer(Tower, c.seconds, 0);
        EXPECT_EQ(outcome.newBest, c.newBest);
        EXPECT_TRUE(outcome.saved);
        EXPECT_FLOAT_EQ(outcome.best.seconds, c.best);
        EXPECT_EQ(outcome.best.deaths, c.bestDeaths);
        EXPECT_FLOAT_EQ(records.best(Tower).seconds, c.best);
        // The other tower's record stays whatever happens to this one's.
        EXPECT_FLOAT_EQ(records.best(OtherTower).seconds, 90.0f);
        // The best lines stay as they were unless this climb is the best; it joins the
        // tower's climbs either way.
        const std::string after = read(dir.file("records.txt"));
        EXPECT_NE(after.find(recordLine(OtherTower, "90.000", 1)), std::string::npos) << after;
        EXPECT_EQ(after.find(recordLine(Tower, "170.000", 2)) != std::string::npos, !c.newBest) << after;
        const std::vector<ClimbEntry> climbs = records.climbs(Tower);
        ASSERT_EQ(climbs.size(), 1u);
        EXPECT_FLOAT_EQ(climbs[0].seconds, c.seconds);
    }
}

// Every finished climb is kept with its date, time and deaths, the last KeptClimbs of each
// tower; a file of the earlier one-line form is read as it is and grows the climbs.
TEST(ClimbRecords, TheLastClimbsOfEachTowerAreKeptWithTheirDates)
{
    Folder dir;
    write(dir.file("records.txt"), recordLine(Tower, "170.000", 2));
    ClimbRecords records(dir.file("records.txt"));
    const int total = static_cast<int>(KeptClimbs) + 5;
    for (int i = 0; i < total; ++i) {
        const std::string date = "2026-12-" + std::to_string(10 + i / 10) + "T10:0" + std::to_string(i % 10);
        records.offer(i % 2 == 0 ? Tower : OtherTower, 200.0f + static_cast<float>(i), i, date);
    }
    const std::vector<ClimbEntry> mine = records.climbs(Tower);
    const std::vector<ClimbEntry> other = records.climbs(OtherTower);
    ASSERT_EQ(mine.size(), 13u);
    ASSERT_EQ(other.size(), 12u);
    EXPECT_EQ(mine.front().date, "2026-12-10T10:00");
    EXPECT_EQ(mine.back().date, "2026-12-12T10:04");
    EXPECT_FLOAT_EQ(mine.back().seconds, 224.0f);
    EXPECT_EQ(mine.back().deaths, 24);
    EXPECT_FLOAT_EQ(records.best(Tower).seconds, 170.0f) << "a slower climb replaced the best";

    // Past KeptClimbs the oldest go.
    for (int i = 0; i < total; ++i)
        records.offer(Tower, 300.0f + static_cast<float>(i), 0, "2027-01-01T00:00");
    const std::vector<ClimbEntry> last = records.climbs(Tower);
    ASSERT_EQ(last.size(), KeptClimbs);
    EXPECT_FLOAT_EQ(last.front().seconds, 305.0f);
    EXPECT_FLOAT_EQ(last.back().seconds, 324.0f);
    EXPECT_EQ(records.climbs(OtherTower).size(), 12u);

    // A date the file cannot hold as one word makes the line damaged, not the game.
    write(dir.file("records.txt"), "climb " + Tower + " 2026-12-10 10:00 200.000 1\n");
    ErrorLines errors;
    EXPECT_TRUE(records.climbs(Tower).empty());
    EXPECT_NE(errors.lines().find("line 1 is not a climb record"), std::string::npos) << errors.lines();
}

// A line that is no record is named, written back as it was, and never the reason to drop
// the others: the next climb keeps them all.
TEST(ClimbRecords, ADamagedLineIsNamedAndKeptAndTheOtherRecordsCount)
{
    const char* damaged[] = {
        "tower 0123456789abcdef fast 2",
        "tower 0123456789abcdef 120.0",
        "tower 0123456789abcdef 120.0 2 extra",
        "tower 0123456789abcdef -5 2",
        "tower 0123456789abcdef 1e300 2",
        "tower 0123456789abcdef inf 2",
        "tower 0123456789abcdef 1000001 2",
        "tower 0123456789abcdef 12.5 99999999999",
        "best 120.0 2",
        "\x01\x02\x03 binary",
        "splits 0123456789abcdef 10.0 soon",
        "splits 0123456789abcdef 10.0 -3",
        "chapter 0123456789abcdef 1",
        "chapter 0123456789abcdef -1 40.0",
        "chapter 0123456789abcdef 1 40.0 extra",
        "chapter 0123456789abcdef 1 1e39",
    };
    for (const char* line : damaged) {
        SCOPED_TRACE(line);
        Folder dir;
        const std::string file = dir.file("records.txt");
        write(file, recordLine(OtherTower, "90.000", 1) + line + "\n");
        RecordOutcome outcome;
        std::string said;
        {
            ErrorLines errors;
            outcome = ClimbRecords(file).offer(Tower, 300.0f, 4);
            said = errors.lines();
        }
        EXPECT_NE(said.find(file + ": line 2 is not a climb record; kept as it is"), std::string::npos) << said;
        EXPECT_TRUE(outcome.newBest);
        EXPECT_TRUE(outcome.saved);
        const ClimbRecords again(file);
        EXPECT_FLOAT_EQ(again.best(Tower).seconds, 300.0f);
        EXPECT_FLOAT_EQ(again.best(OtherTower).seconds, 90.0f) << "another tower's record was dropped";
        const std::string after = read(file);
        EXPECT_NE(after.find(std::string("\n") + line + "\n"), std::string::npos) << after;
        // What the game wrote it reads back: no line of its own is damaged.
        EXPECT_EQ(parseRecordsText(after).unreadable, std::vector<std::string>{line});
    }
}

// A time the game cannot write back as a time is never accepted, nor written: a record the
// game writes, it reads.
TEST(ClimbRecords, OnlyTimesThatReadBackAreKept)
{
    Folder dir;
    const std::string file = dir.file("records.txt");
    ClimbRecords records(file);
    ASSERT_TRUE(records.offer(Tower, 120.0f, 1).saved);
    const std::string before = read(file);
    const float unkeepable[] = {1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                -1.0f};
    for (const float seconds : unkeepable) {
        SCOPED_TRACE(seconds);
        ErrorLines errors;
        const RecordOutcome outcome = records.offer(Tower, seconds, 0);
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.newBest);
        EXPECT_FLOAT_EQ(outcome.best.seconds, 120.0f);
        EXPECT_NE(errors.lines().find("the climb is not kept"), std::string::npos) << errors.lines();
        EXPECT_FALSE(records.offerChapter(Tower, 0, seconds).saved);
        EXPECT_EQ(read(file), before);
    }
    EXPECT_FALSE(records.offer(Tower, 10.0f, -1).saved);
    EXPECT_FALSE(records.offer("two words", 10.0f, 0).saved);

    // The longest time kept reads back as itself.
    ASSERT_TRUE(records.offer(OtherTower, static_cast<float>(MostRecordSeconds), 7).saved);
    const RecordsContents kept = parseRecordsText(read(file));
    EXPECT_TRUE(kept.unreadable.empty());
    EXPECT_FLOAT_EQ(kept.best.at(OtherTower).seconds, static_cast<float>(MostRecordSeconds));
    EXPECT_EQ(recordsText(parseRecordsText(recordsText(kept))), recordsText(kept));
}

// The best climb's splits (its time on reaching each chapter) are kept beside its best line:
// a new best brings its own, a slower climb leaves the best's, and a file written before
// splits were kept reads as a best without them.
TEST(ClimbRecords, TheBestClimbsSplitsAreKeptWithItAndReplacedByTheNextBest)
{
    Folder dir;
    const std::string file = dir.file("records.txt");
    // As an earlier version wrote it: no splits, no chapters.
    write(file, recordLine(Tower, "170.000", 2) + "climb " + Tower + " 2026-12-01T10:00 170.000 2\n");
    ClimbRecords records(file);
    EXPECT_TRUE(records.best(Tower).present);
    EXPECT_TRUE(records.bestSplits(Tower).empty());

    // A slower climb keeps no splits of its own.
    EXPECT_FALSE(records.offer(Tower, 200.0f, 0, "", {10.0f, 50.0f}).newBest);
    EXPECT_TRUE(records.bestSplits(Tower).empty());
    // A new best keeps its splits, a chapter it never reached as one.
    ASSERT_TRUE(records.offer(Tower, 150.0f, 0, "", {0.0f, 41.25f, NoSplit, 120.5f}).newBest);
    const std::vector<float> kept = ClimbRecords(file).bestSplits(Tower);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_FLOAT_EQ(kept[0], 0.0f);
    EXPECT_FLOAT_EQ(kept[1], 41.25f);
    EXPECT_LT(kept[2], 0.0f);
    EXPECT_FLOAT_EQ(kept[3], 120.5f);
    const std::string text = read(file);
    EXPECT_NE(text.find("splits " + Tower + " 0.000 41.250 - 120.500\n"), std::string::npos) << text;
    EXPECT_TRUE(records.bestSplits(OtherTower).empty());

    // Slower again: the best's splits stay.
    EXPECT_FALSE(records.offer(Tower, 160.0f, 0, "", {1.0f, 2.0f, 3.0f, 4.0f}).newBest);
    EXPECT_FLOAT_EQ(records.bestSplits(Tower)[1], 41.25f);
    // A new best without chapters (a tower that lost its chapters file) drops the old splits:
    // they belonged to another climb.
    EXPECT_TRUE(records.offer(Tower, 140.0f, 0).newBest);
    EXPECT_TRUE(records.bestSplits(Tower).empty());
}

// Each chapter's best practice is kept apart from the climbs: it never touches the tower's
// best climb, and a slower practice leaves the file as it was.
TEST(ClimbRecords, ChapterPracticesKeepTheirOwnBestApartFromTheClimb)
{
    Folder dir;
    const std::string file = dir.file("records.txt");
    ClimbRecords records(file);
    EXPECT_FALSE(records.chapterBest(Tower, 1).present);

    ChapterOutcome outcome = records.offerChapter(Tower, 1, 41.2f);
    EXPECT_TRUE(outcome.newBest);
    EXPECT_TRUE(outcome.saved);
    EXPECT_FLOAT_EQ(outcome.best.seconds, 41.2f);
    EXPECT_FALSE(records.best(Tower).present) << "a practice counted as a climb";
    EXPECT_TRUE(records.climbs(Tower).empty());

    const std::string before = read(file);
    outcome = records.offerChapter(Tower, 1, 45.0f);
    EXPECT_FALSE(outcome.newBest);
    EXPECT_FLOAT_EQ(outcome.best.seconds, 41.2f);
    EXPECT_EQ(read(file), before);
    EXPECT_TRUE(records.offerChapter(Tower, 1, 39.0f).newBest);
    EXPECT_TRUE(records.offerChapter(Tower, 3, 80.0f).newBest);

    // A climb kept afterwards leaves the practices as they were, and they it.
    records.offer(Tower, 300.0f, 1);
    ClimbRecords again(file);
    EXPECT_FLOAT_EQ(again.chapterBest(Tower, 1).seconds, 39.0f);
    EXPECT_FLOAT_EQ(again.chapterBest(Tower, 3).seconds, 80.0f);
    EXPECT_FALSE(again.chapterBest(Tower, 2).present);
    EXPECT_FALSE(again.chapterBest(OtherTower, 1).present);
    EXPECT_FLOAT_EQ(again.best(Tower).seconds, 300.0f);
    EXPECT_NE(read(file).find("chapter " + Tower + " 1 39.000\n"), std::string::npos) << read(file);
}

// Run by the test below as the unprivileged user, in a folder it owns where records.txt is
// read-only.
TEST(ClimbRecordsAsUser, DISABLED_AReadOnlyFileKeepsNothing)
{
    const char* file = std::getenv("VERTIGON_RECORDS_FILE");
    ASSERT_NE(file, nullptr);
    ClimbRecords records(file);
    RecordOutcome outcome;
    std::string said;
    {
        ErrorLines errors;
        outcome = records.offer(Tower, 100.0f, 0);
        said = errors.lines();
    }
    EXPECT_TRUE(outcome.newBest);
    EXPECT_FALSE(outcome.saved);
    EXPECT_NE(said.find(std::string(file) + ": the climb is not kept"), std::string::npos) << said;
    EXPECT_FLOAT_EQ(records.best(Tower).seconds, 170.0f);
}

TEST(ClimbRecords, AReadOnlyFileKeepsNoRecordAndTheGameGoesOn)
{
    // Root, which ignores file modes, runs the program as nobody on files nobody owns;
    // anyone else runs it as themselves.
    if (::geteuid() == 0 &&
        (::getpwnam("nobody") == nullptr || ::getgrnam("nogroup") == nullptr || ::access("/usr/bin/setpriv", X_OK) != 0))
        GTEST_SKIP() << "run as root without the user 'nobody', the group 'nogroup' or setpriv: "
                        "no unprivileged user to try a read-only file with";
    Folder dir;
    const std::string file = dir.file("records.txt");
    const std::string before = recordLine(Tower, "170.000", 2);
    write(file, before);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_TRUE(handToUnprivilegedUser(dir.path)) << "no user 'nobody' or group 'nogroup' to hand the folder to";

    // This program again, as nobody, running the disabled test above: a copy, run from a
    // folder that user can enter wherever the build tree lies.
    const UserRun run = runTestsAsUnprivilegedUser("ClimbRecordsAsUser.DISABLED_AReadOnlyFileKeepsNothing",
                                                   {"VERTIGON_RECORDS_FILE=" + file},
                                                   dir.path, TimeoutSeconds);
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_EQ(read(file), before);
}

TEST(ClimbRecords, RecordsLieBesideTheWorldFile)
{
    EXPECT_EQ(recordsFileBeside("data/world.txt"), "data/records.txt");
    EXPECT_EQ(recordsFileBeside("/home/a b/tower/world.txt"), "/home/a b/tower/records.txt");
    EXPECT_EQ(recordsFileBeside("world.txt"), "records.txt");
}

TEST(ClimbRecords, ATowerIsKnownByItsFilesContents)
{
    Folder dir;
    write(dir.file("world.txt"), "1\n");
    write(dir.file("level000.map"), "1 1 2\n1 \n\n0 \n\n");
    const std::vector<std::string> files = {dir.file("world.txt"), dir.file("level000.map")};
    const std::string first = towerFingerprint(files);
    EXPECT_EQ(towerFingerprint(files), first);
    write(dir.file("level000.map"), "1 1 2\n2 \n\n0 \n\n");
    EXPECT_NE(towerFingerprint(files), first);
}

// A named pipe in a level's place or in the records file's would block a plain open for ever,
// with the title screen waiting on it; a folder there must not throw. Each reads as empty.
TEST(ClimbRecords, WhatIsNoPlainFileReadsAsEmptyAtOnce)
{
    Folder dir;
    write(dir.file("world.txt"), "1\n");
    ASSERT_EQ(::mkfifo(dir.file("level000.map").c_str(), 0644), 0);
    const std::vector<std::string> files = {dir.file("world.txt"), dir.file("level000.map")};
    const std::string withPipe = towerFingerprint(files);
    fs::remove(dir.file("level000.map"));
    EXPECT_EQ(towerFingerprint(files), withPipe) << "a pipe counts as a missing level";

    for (const bool pipe : {true, false}) {
        Folder records;
        const std::string path = records.file("records.txt");
        if (pipe)
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else
            fs::create_directory(path);
        ErrorLines errors;
        const ClimbRecords kept(path);
        EXPECT_FALSE(kept.best(Tower).present);
        EXPECT_TRUE(kept.climbs(Tower).empty());
        EXPECT_NE(errors.lines().find(path + ": cannot read records file"), std::string::npos) << errors.lines();
    }
}

namespace {
// A file larger than this is compared by its size alone (a huge sparse file among them).
constexpr uintmax_t LargestComparedFile = 1024 * 1024;

// Every entry under a folder, by its path inside: a link by where it points, a regular file
// by its bytes, anything else by its kind; what a case must leave as it was.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string inside = entry.path().string().substr(folder.size());
        if (entry.is_symlink())
            entries[inside] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file() && entry.file_size() > LargestComparedFile)
            entries[inside] = "file of " + std::to_string(entry.file_size()) + " bytes";
        else if (entry.is_regular_file())
            entries[inside] = "file " + read(entry.path().string());
        else
            entries[inside] = entry.is_directory() ? "folder" : "other";
    }
    return entries;
}

// What a climb offered to the records file said and did, as the hostile cases below read it.
struct Offered {
    bool saved = false;
    std::string said;
};
}

// Run by the test below as the unprivileged user: offers one climb and prints what came of it.
TEST(ClimbRecordsAsUser, DISABLED_OffersOneClimb)
{
    const char* file = std::getenv("VERTIGON_RECORDS_FILE");
    ASSERT_NE(file, nullptr);
    const RecordOutcome outcome = ClimbRecords(file).offer(Tower, 100.0f, 0);
    std::cout << "saved " << outcome.saved << "\n";
}

// Whatever stands at the records file's name, a climb offered to it returns at once and
// says what became of it in one line or two; a file that cannot be read is never replaced,
// a link is written through only to a regular file in the tower, and nothing else in or
// beside the tower changes.
TEST(ClimbRecords, HostileRecordsFilesAreNamedAndEveryOtherFileStaysAsItWas)
{
    constexpr off_t HugeBytes = off_t{300} * 1024 * 1024;
    struct Case {
        const char* what;
        std::function<bool(const std::string& tower, const std::string& outside)> make; // false: cannot be set up
        bool asUser;               // read and written by an ordinary user, who may not read the file
        std::vector<std::string> said;
        bool saved;
    };
    const std::string others = recordLine(OtherTower, "90.000", 1);
    const std::vector<Case> cases = {
        {"a named pipe",
         [](const std::string& tower, const std::string&) {
             return ::mkfifo((tower + "/records.txt").c_str(), 0644) == 0;
         },
         false, {"cannot read records file (is a named pipe); no records read", "the climb is not kept"}, false},
        {"a link to /dev/zero",
         [](const std::string& tower, const std::string&) {
             return ::symlink("/dev/zero", (tower + "/records.txt").c_str()) == 0;
         },
         false, {"cannot read records file (is a character device)", "the climb is not kept"}, false},
        {"a folder",
         [](const std::string& tower, const std::string&) { return fs::create_directory(tower + "/records.txt"); },
         false, {"cannot read records file (Is a directory)", "the climb is not kept"}, false},
        {"a huge one-line file",
         [&others](const std::string& tower, const std::string&) {
             write(tower + "/records.txt", others);
             return ::truncate((tower + "/records.txt").c_str(), HugeBytes) == 0;
         },
         false, {"cannot read records file (larger than 4194304 bytes)", "the climb is not kept"}, false},
        {"a best of 1e300 seconds",
         [&others](const std::string& tower, const std::string&) {
             write(tower + "/records.txt", others + "tower " + Tower + " 1e300 0\n");
             return true;
         },
         false, {"line 2 is not a climb record; kept as it is"}, true},
        {"NUL bytes in a line",
         [&others](const std::string& tower, const std::string&) {
             write(tower + "/records.txt", others + std::string("tower \0\0 12.5 1\n", 16));
             return true;
         },
         false, {"line 2 is not a climb record; kept as it is"}, true},
        {"writable but not readable (mode 0200)",
         [&others](const std::string& tower, const std::string&) {
             write(tower + "/records.txt", others);
             return ::chmod((tower + "/records.txt").c_str(), 0200) == 0;
         },
         true, {"cannot open records file (Permission denied); no records read", "the climb is not kept"}, false},
        {"a link to a file outside the tower",
         [&others](const std::string& tower, const std::string& outside) {
             write(outside + "/records.txt", others);
             return ::symlink("../outside/records.txt", (tower + "/records.txt").c_str()) == 0;
         },
         false, {"the climb is not kept: it is a link to", "outside the tower"}, false},
        {"a link that leads nowhere",
         [](const std::string& tower, const std::string&) {
             return ::symlink("gone/records.txt", (tower + "/records.txt").c_str()) == 0;
         },
         false, {"the climb is not kept: it is a link to", "which is no file"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        const std::string tower = dir.file("tower");
        const std::string outside = dir.file("outside");
        fs::create_directory(tower);
        fs::create_directory(outside);
        write(tower + "/world.txt", "1\n");
        write(tower + "/level000.map", "1 1 2\n1 \n\n0 \n\n");
        write(outside + "/notes.txt", "the player's own\n");
        ASSERT_TRUE(c.make(tower, outside));
        const std::string file = tower + "/records.txt";
        const std::map<std::string, std::string> before = snapshot(dir.path);

        Offered offered;
        if (c.asUser) {
            if (::geteuid() == 0 && !testing_support::handToUnprivilegedUser(dir.path))
                GTEST_SKIP() << "the folder cannot be given to the user nobody";
            const UserRun run = runTestsAsUnprivilegedUser("ClimbRecordsAsUser.DISABLED_OffersOneClimb",
                                                           {"VERTIGON_RECORDS_FILE=" + file}, dir.path, TimeoutSeconds);
            if (!run.skipped.empty())
                GTEST_SKIP() << run.skipped;
            ASSERT_EQ(run.status, 0) << run.output;
            offered.saved = run.output.find("saved 1") != std::string::npos;
            offered.said = run.output;
        } else {
            ErrorLines errors;
            offered.saved = ClimbRecords(file).offer(Tower, 100.0f, 0).saved;
            offered.said = errors.lines();
        }
        EXPECT_EQ(offered.saved, c.saved) << offered.said;
        // The first words are said of the records file by name.
        for (size_t i = 0; i < c.said.size(); ++i)
            EXPECT_NE(offered.said.find((i == 0 ? file + ": " : std::string()) + c.said[i]), std::string::npos)
                << "not said: " << c.said[i] << "\n" << offered.said;

        // Nothing but the records file itself changed, and that only when the climb was kept.
        std::map<std::string, std::string> after = snapshot(dir.path);
        if (c.saved) {
            const RecordsContents kept = parseRecordsText(read(file));
            EXPECT_FLOAT_EQ(kept.best.at(Tower).seconds, 100.0f);
            EXPECT_FLOAT_EQ(kept.best.at(OtherTower).seconds, 90.0f);
            EXPECT_EQ(kept.unreadable.size(), 1u);
            after.erase("/tower/records.txt");
            std::map<std::string, std::string> expected = before;
            expected.erase("/tower/records.txt");
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

// A link to a regular file within the tower is the player's way of keeping the records
// elsewhere there: the climb is written through it, and the link stays a link.
TEST(ClimbRecords, ALinkWithinTheTowerIsWrittenThrough)
{
    Folder dir;
    fs::create_directory(dir.file("kept"));
    write(dir.file("kept/records.txt"), recordLine(OtherTower, "90.000", 1));
    ASSERT_EQ(::symlink("kept/records.txt", dir.file("records.txt").c_str()), 0);
    ASSERT_TRUE(ClimbRecords(dir.file("records.txt")).offer(Tower, 100.0f, 0).saved);
    EXPECT_TRUE(fs::is_symlink(dir.file("records.txt")));
    const RecordsContents kept = parseRecordsText(read(dir.file("kept/records.txt")));
    EXPECT_FLOAT_EQ(kept.best.at(Tower).seconds, 100.0f);
    EXPECT_FLOAT_EQ(kept.best.at(OtherTower).seconds, 90.0f);
}
