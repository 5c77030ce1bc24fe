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
#include <filesystem>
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

TEST(ClimbRecords, ADamagedFileIsNamedAndReadAsHoldingNothing)
{
    const char* damaged[] = {
        "tower 0123456789abcdef fast 2\n",
        "tower 0123456789abcdef 120.0\n",
        "tower 0123456789abcdef 120.0 2 extra\n",
        "tower 0123456789abcdef -5 2\n",
        "best 120.0 2\n",
        "\x01\x02\x03 binary\n",
        "splits 0123456789abcdef 10.0 soon\n",
        "splits 0123456789abcdef 10.0 -3\n",
        "chapter 0123456789abcdef 1\n",
        "chapter 0123456789abcdef -1 40.0\n",
        "chapter 0123456789abcdef 1 40.0 extra\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Folder dir;
        write(dir.file("records.txt"), recordLine(OtherTower, "90.000", 1) + text);
        ClimbRecords records(dir.file("records.txt"));
        RecordOutcome outcome;
        std::string said;
        {
            ErrorLines errors;
            outcome = records.offer(Tower, 300.0f, 4);
            said = errors.lines();
        }
        EXPECT_NE(said.find(dir.file("records.txt") + ": line 2 is not a climb record"), std::string::npos) << said;
        EXPECT_TRUE(outcome.newBest);
        // The next best time replaces the damaged file with a sound one.
        EXPECT_TRUE(outcome.saved);
        EXPECT_FLOAT_EQ(ClimbRecords(dir.file("records.txt")).best(Tower).seconds, 300.0f);
    }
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
    const UserRun run = runTestsAsUnprivilegedUser("ClimbRecordsAsUser.*", {"VERTIGON_RECORDS_FILE=" + file},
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
