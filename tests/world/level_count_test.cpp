/*
 * Tests how a tower's level count is read from the world file's text. readCount runs
 * readLevelCount on a string while capturing stderr, so each case checks both the count and the
 * single warning line. Counts above MaxLevels are cut to it with one message quoting the number;
 * other input reads as stream extraction would, unreadable input as 0. The last test runs a table
 * shared with the launcher through readFileStart and readLevelCountKeepingProblem, after undoing
 * each row's escapes.
 */
#include "world/level_count.h"

#include "assets/regular_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const char* const WorldFile = "data/world.txt";

struct Read {
    int32_t count;
    std::string errors;
};

// Captures stderr around the read so that a case can check for exactly one warning, or for none.
Read readCount(const std::string& text)
{
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    const int32_t count = readLevelCount(in, WorldFile);
    return Read{count, testing::internal::GetCapturedStderr()};
}

// The one warning for an over-limit count. The quoted number drops any sign and leading zeros, and
// a number over 40 digits shows its first 40 followed by "...".
std::string cutMessage(const std::string& quoted)
{
    return std::string(WorldFile) + ": " + quoted + " levels is more than a tower can hold; loading the first " +
           std::to_string(MaxLevels) + "\n";
}

TEST(LevelCount, CountsAboveTheLimitAreCutToItWithOneLine)
{
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"10001", "10001"},
        {"2147483647\n", "2147483647"},
        {"2147483648\n", "2147483648"},
        {"4294967296", "4294967296"},
        {"99999999999999999999", "99999999999999999999"},
        {"  \n\t+123456789012345678901234567890 levels", "123456789012345678901234567890"},
        {"000000000000000000000000000000000020000", "20000"},
        {"1234567890123456789012345678901234567890123456789",
         "1234567890123456789012345678901234567890..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = readCount(c.text);
        EXPECT_EQ(read.count, MaxLevels);
        EXPECT_EQ(read.errors, cutMessage(c.quoted));
    }
}

TEST(LevelCount, CountsUpToTheLimitAreReadAsExtractionReadsThem)
{
    struct Case {
        const char* text;
        int32_t count;
    };
    // A leading number stops at the first non-digit. A word, a lone sign, a negative number or
    // empty text gives 0 with no warning.
    const Case cases[] = {
        {"3\n", 3},
        {"3 levels, then 7 more", 3},
        {"\n\n\t 12", 12},
        {"+5", 5},
        {"007", 7},
        {"10000", MaxLevels},
        {"12abc", 12},
        {"0", 0},
        {"", 0},
        {"three", 0},
        {"-2", 0},
        {"-99999999999999999999", 0},
        {"- 4", 0},
        {"+", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = readCount(c.text);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.errors, "");
    }
}

TEST(LevelCount, AStreamThatCannotBeReadGivesNoLevels)
{
    std::istringstream in("5");
    // The failbit is set before the read, so the "5" is never reached and the count is 0.
    in.setstate(std::ios::failbit);
    EXPECT_EQ(readLevelCount(in, WorldFile), 0);
}

} // namespace

namespace {
const char* const LevelCountTable = VERTIGON_SOURCE_DIR "/tests/world/level_counts.txt";

// A line of the shared table's bytes, its escapes undone: \n \t \v \f \r \\ and \xHH.
std::string unescape(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end of the line has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char c = text[++i];
        // \xHH needs two characters after the x: "\x09" becomes one byte of value 9, and i skips
        // both hex digits.
        if (c == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        // Any other escaped character, such as \q, stands for itself.
        const std::string from = "ntvfr\\", to = "\n\t\v\f\r\\";
        const size_t at = from.find(c);
        bytes += at == std::string::npos ? c : to[at];
    }
    return bytes;
}
}

// The launcher reads the count of the player's world file to leave alone the levels the
// player removed; it must read the count the game reads, so both are tried on one table.
TEST(LevelCount, TheTableSharedWithTheLauncherReadsAsTheGameReadsAWorldFile)
{
    std::ifstream table(LevelCountTable);
    ASSERT_TRUE(table) << LevelCountTable;
    std::string pattern = "/tmp/vertigon-counts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/world.txt";
    int rows = 0;
    std::string line;
    while (std::getline(table, line)) {
        // Blank lines and lines starting with # are notes, not rows.
        if (line.empty() || line[0] == '#')
            continue;
        // Each row holds the expected count, then " | ", then the escaped bytes of the file.
        const size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        SCOPED_TRACE(line);
        const std::string bytes = unescape(line.substr(bar + 3));
        // trunc makes each row's file hold only that row's bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // As the game reads its world file: the start of a regular file, then the count.
        const FileRead read = readFileStart(file, WorldFileReadBytes);
        ASSERT_TRUE(read.read) << read.reason;
        TextStream in(read.contents);
        std::string problem;
        EXPECT_EQ(readLevelCountKeepingProblem(in, problem), std::stoi(line.substr(0, bar)));
        ++rows;
    }
    // Makes sure the table actually yielded rows, so a nearly empty table cannot pass unnoticed.
    EXPECT_GT(rows, 10);
    std::filesystem::remove_all(pattern);
}
