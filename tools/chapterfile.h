// Writing the chapters of the climb for the game (data/chapters.txt).
#pragma once

#include <string>

namespace content {

// The text of chapters.txt: a line per chapter of chapters.h, from the bottom up.
std::string chaptersText();
// Writes chapters.txt into folder; exits with a message when it cannot.
void writeChapters(const std::string& folder);

}  // namespace content
