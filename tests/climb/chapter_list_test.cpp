// A tower's chapters come from chapters.txt beside its world file. The reader never stops
// the game: no file is no chapters, a line that is no chapter is skipped with one line on
// standard error, and chapters the tower has no levels for are left out. The shipped file is
// what the content generator's own list of chapters says.

#include "climb/chapter_list.h"

#include "../../tools/chapters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int32_t Levels = 24;

class Folder {
public:
    Folder()
    {
        std::string pattern = "/tmp/vertigon-chapters-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file() const { return path + "/chapters.txt"; }
    std::string path;
};

std::string levelsOf(const std::vector<Chapter>& chapters)
{
    std::string text;
    for (const Chapter& chapter : chapters)
        text += (text.empty() ? "" : " ") + std::to_string(chapter.firstLevel);
    return text;
}

int lineCount(const std::string& text)
{
    int count = 0;
    for (const char c : text)
        count += c == '\n';
    return count;
}
}

TEST(ChapterList, ReadsWhatItCanAndSaysWhatItSkips)
{
    struct Case {
        const char* what;
        const char* text; // nullptr: no file
        const char* levels; // the first levels of the chapters read
        int problems;       // lines on standard error
    };
    const Case cases[] = {
        {"no file", nullptr, "", 0},
        {"an empty file", "", "", 0},
        {"comments and blank lines", "# chapters\n\n   \n# more\n", "", 0},
        {"good lines, with CRLF", "7 item 1 | First | Rule one\r\n10 tile 2 | Ice | Ice: you slide\r\n19 leap | Leaps | Jump\n",
         "7 10 19", 0},
        {"bad lines are skipped one by one",
         "7 item 1 | First | Rule\n"
         "eight tile 2 | Words | Rule\n"       // no level
         "8 tile | No code | Rule\n"           // no code
         "9 water 2 | Water | Rule\n"          // no such lesson
         "10 tile 2 Ice | Rule\n"              // one separator
         "11 tile 2 | A | B | C\n"             // three
         "12 tile 2 |  | Rule\n"               // no name
         "13 tile 2 3 | Extra | Rule\n"        // a word too many
         "-14 tile 2 | Below | Rule\n"         // a negative level
         "15 tile 99999999999 | Huge | Rule\n" // a code past int
         "16 tile 2 | Ice \x01 | Rule\n"       // not text
         "17 leap | Leaps | Jump\n",
         "7 17", 10},
        {"levels out of range are left out without a word",
         "7 item 1 | First | Rule\n23 tile 2 | On the top | Rule\n24 tile 2 | Above it | Rule\n"
         "4000000000 tile 2 | Far above | Rule\n",
         "7", 1}, // 4000000000 is no int32: a bad line
        {"a chapter not above the one before is skipped",
         "10 tile 2 | Ice | Rule\n7 item 1 | First | Rule\n10 tile 3 | Again | Rule\n13 tile 3 | Belts | Rule\n",
         "10 13", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        if (c.text != nullptr)
            std::ofstream(dir.file(), std::ios::binary) << c.text;
        std::ostringstream problems;
        const std::vector<Chapter> chapters = readChapters(dir.file(), Levels, problems);
        EXPECT_EQ(levelsOf(chapters), c.levels);
        EXPECT_EQ(lineCount(problems.str()), c.problems) << problems.str();
        if (c.problems > 0) {
            EXPECT_NE(problems.str().find(dir.file() + ": line "), std::string::npos) << problems.str();
        }
    }
}

// A named pipe would hold the game up for ever in a plain open; it reads at once, as a folder does.
TEST(ChapterList, AFolderOrAPipeInThePlaceOfTheFileIsNoChaptersWithOneLine)
{
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        Folder dir;
        if (pipe)
            ASSERT_EQ(::mkfifo(dir.file().c_str(), 0644), 0);
        else
            fs::create_directory(dir.file());
        std::ostringstream problems;
        EXPECT_TRUE(readChapters(dir.file(), Levels, problems).empty());
        EXPECT_EQ(problems.str(), dir.file() + ": not a file; the tower has no chapters\n");
    }
}

TEST(ChapterList, FieldsAreReadTrimmedAndLongOnesCut)
{
    Folder dir;
    const std::string longRule(300, 'r');
    std::ofstream(dir.file(), std::ios::binary) << "  10   tile 2 |   Ice  |  Ice: you keep sliding  \n"
                                                   "12 item 3 | " << std::string(200, 'n') << " | " << longRule << "\n"
                                                   "14 leap | Leaps | \n";
    std::ostringstream problems;
    const std::vector<Chapter> chapters = readChapters(dir.file(), Levels, problems);
    EXPECT_EQ(problems.str(), "");
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].lesson, LessonKindTile);
    EXPECT_EQ(chapters[0].code, 2);
    EXPECT_EQ(chapters[0].name, "Ice");
    EXPECT_EQ(chapters[0].rule, "Ice: you keep sliding");
    EXPECT_EQ(chapters[1].lesson, LessonKindItem);
    EXPECT_EQ(chapters[1].code, 3);
    EXPECT_EQ(chapters[1].name.size(), LongestChapterName);
    EXPECT_EQ(chapters[1].rule.size(), LongestChapterRule);
    EXPECT_EQ(chapters[2].lesson, LessonKindLeap);
    EXPECT_EQ(chapters[2].rule, "");

    EXPECT_EQ(chapterStartingOn(chapters, 12), 1);
    EXPECT_EQ(chapterStartingOn(chapters, 11), -1);
    EXPECT_EQ(chapterGoalLevel(chapters, 0, Levels), 12);
    EXPECT_EQ(chapterGoalLevel(chapters, 2, Levels), Levels - 1) << "the last chapter ends on the top level";
    EXPECT_EQ(chaptersFileBeside("data/world.txt"), "data/chapters.txt");
    EXPECT_EQ(chaptersFileBeside("world.txt"), "chapters.txt");
}

// The game's chapters are the generator's: written from the same list, they never disagree.
TEST(ChapterList, TheShippedFileHoldsTheGeneratorsChapters)
{
    std::ostringstream problems;
    const std::vector<Chapter> chapters =
        readChapters(std::string(VERTIGON_SOURCE_DIR) + "/data/chapters.txt", Levels, problems);
    EXPECT_EQ(problems.str(), "");
    ASSERT_EQ(chapters.size(), static_cast<size_t>(climbChapterCount));
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ClimbChapter& made = climbChapters[i];
        SCOPED_TRACE(made.name);
        EXPECT_EQ(chapters[i].firstLevel, made.firstLevel);
        EXPECT_EQ(chapters[i].name, made.name);
        EXPECT_EQ(chapters[i].rule, made.rule);
        EXPECT_LE(chapters[i].rule.size(), LongestChapterRule);
        const LessonKind lesson = made.lesson == LessonTile   ? LessonKindTile
                                     : made.lesson == LessonItem ? LessonKindItem
                                                                 : LessonKindLeap;
        EXPECT_EQ(chapters[i].lesson, lesson);
        if (lesson != LessonKindLeap) {
            EXPECT_EQ(chapters[i].code, made.code);
        }
    }
}
