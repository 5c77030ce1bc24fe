#include "world/level_count.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const char* const WorldFile = "data/world.txt";

struct Read {
    int32_t count;
    std::string errors;
};

Read readCount(const std::string& text)
{
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    const int32_t count = readLevelCount(in, WorldFile);
    return Read{count, testing::internal::GetCapturedStderr()};
}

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
    in.setstate(std::ios::failbit);
    EXPECT_EQ(readLevelCount(in, WorldFile), 0);
}

} // namespace
