#include "climb/chapter_list.h"

#include "assets/regular_file.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

namespace {
const char* const ChaptersFileName = "chapters.txt";
const char FieldSeparator = '|';
// A chapters file is a handful of lines: more than this is no chapters file.
constexpr int32_t MostLines = 1000;
constexpr size_t LongestLine = 1000;
// As much of the file as MostLines lines of LongestLine characters.
constexpr int64_t ChaptersReadBytes = int64_t{MostLines} * (LongestLine + 2);
// The digits of the largest level or code number (an int32).
constexpr size_t LongestNumber = 10;

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseNumber(const std::string& word, int32_t& value)
{
    if (word.empty() || word.size() > LongestNumber || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long number = std::strtoll(word.c_str(), nullptr, 10);
    if (number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Whether the text is printable ASCII: the screen's font has nothing else.
bool printable(const std::string& text)
{
    for (const char c : text)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// One chapter line, or false when the line is not one.
bool parseChapter(const std::string& line, Chapter& chapter)
{
    const size_t first = line.find(FieldSeparator);
    const size_t second = first == std::string::npos ? first : line.find(FieldSeparator, first + 1);
    if (second == std::string::npos || line.find(FieldSeparator, second + 1) != std::string::npos)
        return false;
    std::istringstream head(line.substr(0, first));
    std::string levelWord, lessonWord, codeWord, rest;
    if (!(head >> levelWord >> lessonWord) || !parseNumber(levelWord, chapter.firstLevel))
        return false;
    if (lessonWord == "leap") {
        chapter.lesson = LessonKindLeap;
        chapter.code = 0;
    } else if (lessonWord == "tile" || lessonWord == "item") {
        chapter.lesson = lessonWord == "tile" ? LessonKindTile : LessonKindItem;
        if (!(head >> codeWord) || !parseNumber(codeWord, chapter.code))
            return false;
    } else {
        return false;
    }
    if (head >> rest)
        return false;
    chapter.name = trimmed(line.substr(first + 1, second - first - 1));
    chapter.rule = trimmed(line.substr(second + 1));
    if (chapter.name.empty() || !printable(chapter.name) || !printable(chapter.rule))
        return false;
    chapter.name.resize(std::min(chapter.name.size(), LongestChapterName));
    chapter.rule.resize(std::min(chapter.rule.size(), LongestChapterRule));
    return true;
}
}

std::vector<Chapter> readChapters(const std::string& file, int32_t levelCount, std::ostream& problems)
{
    std::vector<Chapter> chapters;
    // Only a regular file's start is read: a pipe there must not hold the game up, nor one
    // huge line take the memory; past MostLines lines nothing counts anyway.
    const FileRead read = readFileStart(file, ChaptersReadBytes);
    if (!read.read) {
        if (read.missing())
            return chapters; // a tower of the player's own: no chapters
        if (read.opened)
            problems << file << ": not a file; the tower has no chapters\n";
        else
            problems << file << ": cannot be read (" << read.reason << "); the tower has no chapters\n";
        return chapters;
    }
    TextStream in(read.contents);
    std::string line;
    for (int32_t number = 1; std::getline(in, line); ++number) {
        if (number > MostLines) {
            problems << file << ": more than " << MostLines << " lines; the rest is not read\n";
            break;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trimmed(line).empty() || trimmed(line)[0] == '#')
            continue;
        Chapter chapter;
        if (line.size() > LongestLine || !parseChapter(line, chapter)) {
            problems << file << ": line " << number << " is not a chapter (LEVEL LESSON | NAME | RULE); skipped\n";
            continue;
        }
        if (!chapters.empty() && chapter.firstLevel <= chapters.back().firstLevel) {
            problems << file << ": line " << number << " does not start above the chapter before it; skipped\n";
            continue;
        }
        // A tower made shorter in the editor: its chapters above the top are gone.
        if (chapter.firstLevel >= levelCount - 1)
            continue;
        chapters.push_back(chapter);
    }
    return chapters;
}

std::vector<Chapter> readChapters(const std::string& file, int32_t levelCount)
{
    return readChapters(file, levelCount, std::cerr);
}

std::string chaptersFileBeside(const std::string& worldFile)
{
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? ChaptersFileName : worldFile.substr(0, slash + 1) + ChaptersFileName;
}

int32_t chapterStartingOn(const std::vector<Chapter>& chapters, int32_t level)
{
    for (size_t i = 0; i < chapters.size(); ++i)
        if (chapters[i].firstLevel == level)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t chapterGoalLevel(const std::vector<Chapter>& chapters, size_t index, int32_t levelCount)
{
    return index + 1 < chapters.size() ? chapters[index + 1].firstLevel : levelCount - 1;
}
