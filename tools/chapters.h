// The chapters of the climb: each opens with a level that shows one thing alone, with no
// enemy, where a mistake costs little; the levels after it combine that thing with what
// came before, and enemies guard the way (tools/levels.cpp, tools/README.md).
#pragma once

// What a chapter's first level shows.
enum ChapterLesson : int {
    LessonTile, // a tile kind (the code is a tile code)
    LessonItem, // an item kind (the code is an item code)
    LessonLeap, // a jump over a hole: the booster cannot be reached without one
};

struct ClimbChapter {
    const char* name;
    int firstLevel;
    ChapterLesson lesson;
    int code; // the tile or item code of LessonTile and LessonItem
};

inline constexpr ClimbChapter climbChapters[] = {
    {"First steps: the booster, save points and a first guard", 7, LessonItem, 1},
    {"Ice", 10, LessonTile, 2},
    {"Conveyors", 13, LessonTile, 3},
    {"Magnets", 16, LessonTile, 7},
    {"Leaps over holes", 19, LessonLeap, 0},
};

inline constexpr int climbChapterCount = static_cast<int>(sizeof(climbChapters) / sizeof(climbChapters[0]));
