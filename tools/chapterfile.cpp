/*
 * Turns the chapter table of chapters.h into text and writes it as chapters.txt in the given
 * folder. The text is a fixed comment header followed by one line per chapter, in table order,
 * with the fields separated by " | ".
 */
#include "chapterfile.h"

#include "chapters.h"
#include "textfile.h"

namespace content {

namespace {
const char* const ChaptersHeader =
    "# vertigon chapters, from the bottom of the tower up, one a line:\n"
    "# FIRST-LEVEL LESSON | NAME | RULE\n"
    "# LESSON is \"tile CODE\", \"item CODE\" or \"leap\"; RULE is what the new thing does\n";

// Tile and item lessons append their code. A leap lesson has no code, so it is written as the bare
// word "leap".
std::string lessonText(const ClimbChapter& chapter) {
    switch (chapter.lesson) {
    case LessonTile: return "tile " + std::to_string(chapter.code);
    case LessonItem: return "item " + std::to_string(chapter.code);
    case LessonLeap: break;
    }
    // This is reached for LessonLeap and for any value outside the enum, so every chapter gets
    // some lesson text.
    return "leap";
}
}  // namespace

std::string chaptersText() {
    std::string text = ChaptersHeader;
    // For example, {"Ice", 10, LessonTile, 2, rule} becomes "10 tile 2 | Ice | Ice: you keep
    // sliding the way you were going".
    for (const ClimbChapter& chapter : climbChapters)
        text += std::to_string(chapter.firstLevel) + " " + lessonText(chapter) + " | " + chapter.name + " | " +
                chapter.rule + "\n";
    return text;
}

void writeChapters(const std::string& folder) {
    writeTextFile(folder + "/chapters.txt", chaptersText());
}

}  // namespace content
