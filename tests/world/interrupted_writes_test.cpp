// A game killed while it writes the records file or a recovery copy leaves nothing that a
// later run trips over or offers: each run below writes both, over and over, in a child that
// is killed at a different moment each time; then, as a fresh game would, the parent reads
// the records and opens the recovery folder.

#include "climb/climb_records.h"
#include "world/level_saver.h"
#include "world/map.h"
#include "world/recovery_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int Runs = 100;
// The kills are spread over this many moments, from the child's start to the end of its
// second round of writes.
constexpr int KillMoments = 100;
// Towers in the records file beforehand, each with its full list of climbs: a file whose
// write takes long enough to be cut off in the middle.
constexpr int TowersBefore = 150;
// A recovery copy's level: as large as a big level, for the same reason.
constexpr int32_t LevelSide = 200;
constexpr int32_t LevelLayers = 2;
const std::string Tower = "0123456789abcdef";

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string towerName(int k)
{
    char name[17];
    std::snprintf(name, sizeof name, "%016x", k);
    return name;
}

std::string bigLevel()
{
    std::string text = std::to_string(LevelSide) + " " + std::to_string(LevelSide) + " " +
                       std::to_string(LevelLayers) + "\n";
    for (int32_t layer = 0; layer < LevelLayers; ++layer) {
        for (int32_t row = 0; row < LevelSide; ++row) {
            for (int32_t column = 0; column < LevelSide; ++column)
                text += std::to_string((row + column + layer) % 9) + " ";
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

// The names in folder that are the game's unfinished writes.
std::vector<std::string> unfinishedIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isUnfinishedSave(name) || name.rfind(std::string(".") + RecoverySetPrefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}
}

TEST(InterruptedWrites, AKilledWriteOfRecordsOrRecoveryCopiesLeavesNothingALaterRunTripsOver)
{
    std::string pattern = "/tmp/vertigon-killed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string records = folder + "/records.txt";
    const std::string levelFile = folder + "/level000.map";
    const std::string recovery = folder + "/recovery";
    const std::string level = bigLevel();
    std::ofstream(levelFile) << level;
    {
        RecordsContents before;
        for (int k = 0; k < TowersBefore; ++k)
            for (size_t c = 0; c < KeptClimbs; ++c)
                before.climbs[towerName(k)].push_back(ClimbEntry{"2026-12-17T21:05", 100.0f + static_cast<float>(c), 1});
        std::ofstream(records) << recordsText(before);
    }
    ASSERT_GT(fs::file_size(records), size_t{100} * 1024);
    // How long one round of writes takes here, for the spread of the kills.
    const auto started = std::chrono::steady_clock::now();
    {
        std::ostringstream said;
        std::streambuf* old = std::cerr.rdbuf(said.rdbuf());
        std::string copy;
        ClimbRecords(records).offer(Tower, 200.0f, 0, "2026-12-18T04:00");
        writeRecoveryCopy(levelFile, "", level, copy);
        std::cerr.rdbuf(old);
    }
    const auto round = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    int cutOff = 0; // runs whose kill left an unfinished write behind
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::cout.flush();
        std::cerr.flush();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::cerr.setstate(std::ios::failbit); // the child's lines would only fill the log
            for (int i = 0;; ++i) {
                ClimbRecords(records).offer(Tower, 50.0f + static_cast<float>(i), 0, "2026-12-18T04:00");
                std::string copy;
                writeRecoveryCopy(levelFile, "", level, copy);
            }
        }
        const int moment = (run * 37) % KillMoments;
        ::usleep(static_cast<useconds_t>(2 * round.count() * moment / KillMoments));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        cutOff += unfinishedIn(folder).empty() && unfinishedIn(recovery).empty() ? 0 : 1;
        // A fresh run: it reads every record, offers none of the cut-off copies, and its
        // own writes clear what the killed one left.
        const RecordsContents kept = parseRecordsText(read(records));
        EXPECT_TRUE(kept.unreadable.empty());
        EXPECT_EQ(kept.climbs.size(), static_cast<size_t>(TowersBefore) + kept.climbs.count(Tower));
        std::ostringstream said;
        std::streambuf* old = std::cerr.rdbuf(said.rdbuf());
        const NewerKeptEdits newer = newerKeptEdits(recovery, {levelFile}, {levelFile});
        for (const std::string& copy : newer.copies)
            EXPECT_EQ(read(copy), level) << copy;
        for (const RecoverySet& set : listRecoverySets(recovery)) {
            std::vector<LevelGrid> grids;
            EXPECT_EQ(readRecoverySet(set, grids), "") << set.path;
        }
        EXPECT_TRUE(unfinishedIn(recovery).empty());
        const bool saved = ClimbRecords(records).offer(Tower, 10.0f, 0, "2026-12-18T04:00").saved;
        std::cerr.rdbuf(old);
        EXPECT_TRUE(saved) << said.str();
        EXPECT_TRUE(unfinishedIn(folder).empty());
        // The next run's copies are judged alone: the folder would otherwise grow with every run.
        std::error_code ignored;
        fs::remove_all(recovery, ignored);
    }
    std::cout << "[ killed  ] " << cutOff << " of " << Runs << " runs were cut off in the middle of a write\n";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// What an older version or a cut-off write left in the recovery folder: opening the editor
// offers only the whole copies newer than their level, removes the game's own unfinished
// files, and leaves a set another game may still be writing.
TEST(InterruptedWrites, OpeningTheEditorOffersNoEmptyOrDamagedCopyAndClearsUnfinishedWrites)
{
    std::string pattern = "/tmp/vertigon-recovery-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string recovery = folder + "/recovery";
    const std::string levelFile = folder + "/level000.map";
    const std::string whole = "1 1 2\n1 \n\n0 \n\n";
    std::ofstream(levelFile) << whole;
    // The level was saved long ago; every copy below is newer.
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(levelFile, longAgo);
    fs::create_directories(recovery);
    auto writeIn = [&recovery](const std::string& name, const std::string& text) {
        std::ofstream(recovery + "/" + name, std::ios::binary) << text;
        return recovery + "/" + name;
    };
    const std::string kept = writeIn("level000.map.20261218-040000", whole);
    writeIn("level000.map.20261218-040001", "");
    writeIn("level000.map.20261218-040002", "1 1 2\n1 ");
    writeIn("level000.map.20261218-040003.damaged", "not a level");
    const std::string unfinished = writeIn("level000.map.20261218-040004" + std::string(SaveTemporaryInfix) + "a1B2c3", whole);
    const std::string designers = writeIn("level000.map.backup", whole);
    const std::string staleSet = recovery + "/.set-Ab12Cd";
    const std::string freshSet = recovery + "/.set-Ef34Gh";
    fs::create_directories(staleSet);
    fs::create_directories(freshSet);
    fs::last_write_time(staleSet, longAgo);

    std::ostringstream said;
    std::streambuf* old = std::cerr.rdbuf(said.rdbuf());
    const NewerKeptEdits newer = newerKeptEdits(recovery, {levelFile}, {levelFile});
    std::cerr.rdbuf(old);
    EXPECT_EQ(newer.copies, std::vector<std::string>{kept});
    EXPECT_EQ(newer.sets, 0u);
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_FALSE(fs::exists(staleSet));
    EXPECT_TRUE(fs::exists(freshSet)) << "a set a game beside this one may be writing was removed";
    EXPECT_TRUE(fs::exists(designers));
    EXPECT_NE(said.str().find(unfinished + ": removed"), std::string::npos) << said.str();
    // The recovery list leaves the empty copy out too.
    for (const RecoverySet& set : listRecoverySets(recovery))
        for (const std::string& file : set.files)
            EXPECT_GT(fs::file_size(file), 0u) << file;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
