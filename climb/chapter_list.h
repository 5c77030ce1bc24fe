#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The chapters of a tower, read from a small text file beside its world file (the shipped
// tower's is written by the content generator with its levels):
//   # comment lines and empty lines
//   FIRST-LEVEL LESSON | NAME | RULE
// LESSON is "tile CODE", "item CODE" or "leap"; RULE says in one line what the chapter's
// new tile or item does. The chapters go up the tower: each starts above the one before.
// A tower without the file has no chapters; nothing in it ever stops the game.

// What a chapter's first level teaches.
enum LessonKind : int32_t {
    LessonKindTile, // a tile kind: the code is a tile code
    LessonKindItem, // an item kind: the code is an item code
    LessonKindLeap, // a jump over a hole
};

struct Chapter {
    int32_t firstLevel = 0;
    LessonKind lesson = LessonKindTile;
    int32_t code = 0;
    std::string name;
    std::string rule;
};

// The longest name and rule kept: longer ones are cut, to fit a line of the screen.
constexpr size_t LongestChapterName = 60;
constexpr size_t LongestChapterRule = 100;

// The chapters in file, for a tower of levelCount levels. A missing file gives none; a line
// that is not a chapter, or a chapter that does not start above the one before, is skipped
// with one line on problems; a chapter whose first level the tower does not have (or its
// top level, where there is nothing left to climb) is left out without a word.
std::vector<Chapter> readChapters(const std::string& file, int32_t levelCount, std::ostream& problems);
std::vector<Chapter> readChapters(const std::string& file, int32_t levelCount);

// The chapters file of a tower whose world file is worldFile: "chapters.txt" beside it.
std::string chaptersFileBeside(const std::string& worldFile);
// The chapter that starts on level, or -1.
int32_t chapterStartingOn(const std::vector<Chapter>& chapters, int32_t level);
// Where chapter `index` ends: the first level of the next chapter, or the top level.
int32_t chapterGoalLevel(const std::vector<Chapter>& chapters, size_t index, int32_t levelCount);
