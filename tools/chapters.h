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
    const char* rule; // what the new thing does, in one line: the game's chapter card shows it
};

inline constexpr ClimbChapter climbChapters[] = {
    {"First steps: the booster, save points and a first guard", 7, LessonItem, 1,
     "Space on a booster lifts you up; save points keep your place; guards fling you off"},
    {"Ice", 10, LessonTile, 2, "Ice: you keep sliding the way you were going"},
    {"Conveyors", 13, LessonTile, 3, "Conveyors: they carry you their way, whatever you steer"},
    {"Magnets", 16, LessonTile, 7, "Magnets: half speed, and no jumping while you stand on one"},
    {"Leaps over holes", 19, LessonLeap, 0, "Leaps: run at the hole and press Space before its edge"},
};

inline constexpr int climbChapterCount = static_cast<int>(sizeof(climbChapters) / sizeof(climbChapters[0]));
