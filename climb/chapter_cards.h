#pragma once

#include "climb/chapter_list.h"

#include <cstdint>
#include <string>
#include <vector>

class Game;

// The chapter cards of a climb or a practice: when the player first stands on a chapter's
// first level, a card names the chapter and says what its new tile or item does, for a few
// seconds over the play (it blocks nothing). The climb adds its split to the card.
class ChapterCards {
public:
    // How long a card shows, in seconds of play (pauses and menus leave it waiting).
    static constexpr float CardSeconds = 5.0f;

    // A new climb or practice on these chapters: none reached yet, no card.
    void begin(std::vector<Chapter> chapters);
    // No chapters and no card: the game under way is neither a climb nor a practice.
    void clear() { begin({}); }
    // After the frame's update: the chapter whose first level the player has just stood on
    // for the first time, whose card shows from now; -1 when none.
    int32_t frame(const Game& game, float dt);
    // The two halves of a frame: the card's time runs down by a frame of play...
    void tick(const Game& game, float dt);
    // ...and a chapter's first level stood on for the first time, after a fixed step, so
    // that a climb played again reaches it on the same step.
    int32_t reach(const Game& game);
    // A line under the rule of the card showing, in the colour given (the climb's split).
    void addLine(const std::string& text, float red, float green, float blue);
    void drawOverlay(const Game& game) const;

    const std::vector<Chapter>& chapters() const { return list; }
    // The chapter whose card shows, or -1.
    int32_t shownChapter() const { return secondsLeft > 0.0f ? shown : -1; }
    // The card's lines as drawn: the heading, the rule, the added line.
    const std::string& heading() const { return headingText; }
    const std::string& rule() const;
    const std::string& addedLine() const { return extra; }

private:
    std::vector<Chapter> list;
    std::vector<bool> reached;
    int32_t shown = -1;
    float secondsLeft = 0.0f;
    std::string headingText; // of the card showing, made once: drawing allocates nothing
    std::string extra;
    float extraColour[3] = {1.0f, 1.0f, 1.0f};
};

// "Ice" of "Ice", "First steps" of "First steps: the booster, ...": a chapter's name for a
// short line.
std::string chapterShortName(const Chapter& chapter);
