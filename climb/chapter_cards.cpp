/*
 * Shows a chapter's card the first time the player stands on that chapter's first level. begin
 * takes the chapter list and clears the reached flags. Each frame, tick runs the card's time down
 * only in a play state with the help closed, and reach marks a newly reached chapter, builds its
 * upper-case heading once and restarts the time. drawOverlay draws the heading, the rule and any
 * added line while time remains.
 */
#include "climb/chapter_cards.h"

#include "app/game.h"
#include "characters/player.h"
#include "climb/climb_overlay.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <algorithm>
#include <cctype>

namespace {
// The card sits under the top edge, centred, clear of the clock in the corner.
constexpr float HeadingY = 80.0f;
constexpr float RuleY = 73.0f;
constexpr float AddedY = 66.0f;
constexpr size_t LongestShortName = 20;

}

std::string chapterShortName(const Chapter& chapter)
{
    // find gives npos when there is no colon, and substr(0, npos) keeps the whole name, so "Ice"
    // stays "Ice" and "First steps: the booster" gives "First steps".
    std::string name = chapter.name.substr(0, chapter.name.find(':'));
    if (name.size() > LongestShortName)
        name.resize(LongestShortName);
    return name;
}

void ChapterCards::begin(std::vector<Chapter> chapters)
{
    list = std::move(chapters);
    reached.assign(list.size(), false);
    shown = -1;
    secondsLeft = 0.0f;
    headingText.clear();
    extra.clear();
}

int32_t ChapterCards::frame(const Game& game, float dt)
{
    tick(game, dt);
    return reach(game);
}

void ChapterCards::tick(const Game& game, float dt)
{
    const int32_t state = game.state;
    // Dying and dead count as play, so a card keeps running down through a death.
    const bool inPlay = state == StatePlaying || state == StateGetReady || state == StateDying || state == StateDead;
    if (inPlay && !(state == StatePlaying && game.showHelp))
        secondsLeft = std::max(0.0f, secondsLeft - dt);
}

int32_t ChapterCards::reach(const Game& game)
{
    if (game.state != StatePlaying || !game.player->onGround)
        return -1;
    const int32_t chapter = chapterStartingOn(list, levelIndexOf(game.player->position.y));
    // Each chapter's card shows once per begin: landing on its first level again after a death
    // gives -1.
    if (chapter < 0 || reached[static_cast<size_t>(chapter)])
        return -1;
    reached[static_cast<size_t>(chapter)] = true;
    shown = chapter;
    secondsLeft = CardSeconds;
    std::string name = list[static_cast<size_t>(chapter)].name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    headingText = "CHAPTER " + std::to_string(chapter + 1) + ": " + name;
    // The previous card's added line is dropped, so a split for this chapter must be added after
    // this call.
    extra.clear();
    return chapter;
}

void ChapterCards::addLine(const std::string& text, float red, float green, float blue)
{
    extra = text;
    extraColour[0] = red;
    extraColour[1] = green;
    extraColour[2] = blue;
}

const std::string& ChapterCards::rule() const
{
    static const std::string none;
    // When no card has been shown, an empty static string is returned, so the reference stays
    // valid.
    return shown < 0 || static_cast<size_t>(shown) >= list.size() ? none : list[static_cast<size_t>(shown)].rule;
}

void ChapterCards::drawOverlay(const Game& game) const
{
    const int32_t state = game.state;
    const bool inPlay = state == StatePlaying || state == StateGetReady || state == StateDying || state == StateDead;
    if (shownChapter() < 0 || !inPlay || (state == StatePlaying && game.showHelp))
        return;
    glColor3f(ClockRed, ClockGreen, ClockBlue);
    drawCentredText(game, HeadingY, headingText);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawCentredText(game, RuleY, rule());
    if (!extra.empty()) {
        glColor3f(extraColour[0], extraColour[1], extraColour[2]);
        drawCentredText(game, AddedY, extra);
    }
}
