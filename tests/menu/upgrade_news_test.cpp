/*
 * Tests takeUpgradeNews, which reads the news file in the test's temporary folder and turns it
 * into lines the title screen can draw. It removes the file, so the news is shown only once. The
 * cases cover cleaning up lines, limits on columns, lines and bytes, and refusing a pipe or a
 * folder with a problem message.
 */
#include "menu/upgrade_news.h"

#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using testing_support::TempDataDir;

namespace {

struct NewsCase {
    const char* what;
    std::string file;                // the news file's contents
    std::vector<std::string> shown;  // the lines the title screen gets
};

TEST(UpgradeNews, TheLinesAreTakenOnceAsTheGameCanDrawThem)
{
    // Ten columns over the limit, so it must be cut.
    const std::string longLine(UpgradeNewsMaxColumns + 10, 'L');
    // Carriage returns and blank or whitespace-only lines are dropped. Each byte the font cannot
    // draw becomes one '?', so the three bytes after "AND " give three. The long line becomes
    // UpgradeNewsMaxColumns - 3 L's plus "...", exactly the limit in all. Eight lines become five
    // plus "...".
    const std::vector<NewsCase> cases = {
        {"two lines", "LEVEL 9 IS NEWER\nVERTIGON --TAKE-LEVEL 9 TAKES IT\n",
         {"LEVEL 9 IS NEWER", "VERTIGON --TAKE-LEVEL 9 TAKES IT"}},
        {"no line break at the end, a carriage return, blank lines", "\r\nONE\r\n\n  \nTWO", {"ONE", "TWO"}},
        {"characters the font cannot draw", "TAB\tAND \xc3\xa9\x01", {"TAB?AND ???"}},
        {"a long line is cut", longLine, {std::string(UpgradeNewsMaxColumns - 3, 'L') + "..."}},
        {"a long list is cut", "1\n2\n3\n4\n5\n6\n7\n8\n", {"1", "2", "3", "4", "5", "..."}},
        {"an empty file", "", {}},
    };
    for (const NewsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so no file is left over from the one before.
        TempDataDir dir;
        dir.write(UpgradeNewsFile, c.file);
        const UpgradeNews news = takeUpgradeNews(UpgradeNewsFile);
        EXPECT_EQ(news.lines, c.shown);
        EXPECT_EQ(news.problem, "");
        EXPECT_FALSE(dir.exists(UpgradeNewsFile)) << "the news would show again";
        // The file is gone, so a second take gives nothing.
        EXPECT_TRUE(takeUpgradeNews(UpgradeNewsFile).lines.empty());
    }
}

TEST(UpgradeNews, NoFileIsNoNewsAndWhatIsNoFileIsRefused)
{
    TempDataDir dir;
    // With no file there is no news and no problem.
    const UpgradeNews none = takeUpgradeNews(UpgradeNewsFile);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.problem, "");

    // A pipe in its place would hold the title screen up for ever; a folder cannot be read.
    const std::string path = dir.path() + "/" + UpgradeNewsFile;
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A pipe is refused without being opened for reading, so the call returns.
    const UpgradeNews pipe = takeUpgradeNews(UpgradeNewsFile);
    EXPECT_TRUE(pipe.lines.empty());
    EXPECT_NE(pipe.problem.find("is a named pipe"), std::string::npos) << pipe.problem;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // The pipe is replaced by a folder of the same name.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    const UpgradeNews folder = takeUpgradeNews(UpgradeNewsFile);
    EXPECT_TRUE(folder.lines.empty());
    EXPECT_NE(folder.problem, "");
}

TEST(UpgradeNews, OnlyTheStartOfAHugeFileIsRead)
{
    TempDataDir dir;
    // The first line, then four times the byte limit of one unbroken line.
    dir.write(UpgradeNewsFile, "FIRST\n" + std::string(UpgradeNewsMaxBytes * 4, 'x'));
    const UpgradeNews news = takeUpgradeNews(UpgradeNewsFile);
    ASSERT_EQ(news.lines.size(), 2u);
    EXPECT_EQ(news.lines[0], "FIRST");
    // The unbroken line is read only up to the byte limit and is then cut to exactly
    // UpgradeNewsMaxColumns.
    EXPECT_EQ(news.lines[1].size(), UpgradeNewsMaxColumns);
}

} // namespace
