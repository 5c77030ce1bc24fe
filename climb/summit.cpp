/*
 * Runs the timed climb for Game. step() is called after each fixed step and decides from the
 * game's state whether that step counts; it starts the clock on the first landing, counts deaths
 * as the state turns to dead, takes chapter splits and ends the climb when the player stands on
 * the top level above the starting floor. reachSummit() offers the time and splits to the records
 * under the tower's fingerprint and switches the game to StateSummit, where Space through
 * handleKey() starts a new climb. drawOverlay() reads the same state to draw the goal, the clock
 * and the summit screen.
 */
#include "climb/summit.h"
#include "sound/sound_events.h"

#include "app/game.h"
#include "characters/player.h"
#include "climb/chapter_list.h"
#include "climb/chapter_practice.h"
#include "climb/climb_overlay.h"
#include "menu/help_pages.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// How far the player moves from the landing spot before the goal gives way to the scene.
constexpr float GoalLeaveDistance = CellSize / 2.0f;
// The summit screen: a darkened panel in the middle with its lines.
constexpr float PanelLeft = -42.0f;
constexpr float PanelRight = 42.0f;
constexpr float PanelBottom = -32.0f;
// The climbs before this one, under the panel's last line, in the small font.
constexpr size_t EarlierClimbsShown = 3;
constexpr float EarlierFirstY = -34.0f;
constexpr float EarlierSpacing = 5.0f;
constexpr float PanelTop = 38.0f;
constexpr float PanelAlpha = 0.65f;
constexpr float SummitTitleY = 25.0f;
constexpr float SummitTimeY = 12.0f;
constexpr float SummitDeathsY = 4.0f;
constexpr float SummitBestY = -4.0f;
constexpr float SummitNewBestY = -14.0f;
constexpr float SummitAgainY = -24.0f;
constexpr float SummitTextX = -30.0f;
// The chapters' splits right of the panel, in the small font: name and time, then the
// difference to the best climb's split.
constexpr float SplitsX = 44.0f;
constexpr float SplitsDifferenceX = 80.0f;
constexpr float SplitsTopY = 34.0f;
constexpr float SplitsSpacing = 5.0f;
constexpr float AheadRed = 0.2f;
constexpr float AheadGreen = 1.0f;
constexpr float AheadBlue = 0.2f;
constexpr float BehindRed = 1.0f;
constexpr float BehindGreen = 0.25f;
constexpr float BehindBlue = 0.25f;

// A tie counts as ahead, which matches the "-" sign splitDifferenceText gives to a tie.
void setDifferenceColour(float seconds, float best)
{
    if (seconds <= best)
        glColor3f(AheadRed, AheadGreen, AheadBlue);
    else
        glColor3f(BehindRed, BehindGreen, BehindBlue);
}

void centredLine(float y, const char* text)
{
    // Shifts the line left by one unit per character, measured by its length.
    drawOutlinedText(-static_cast<float>(std::strlen(text)), y, "%s", text);
}

std::string deathsText(int32_t deaths)
{
    // Only exactly one takes the singular, so zero reads "0 DEATHS".
    return std::to_string(deaths) + (deaths == 1 ? " DEATH" : " DEATHS");
}

// The files that make the tower, for the fingerprint its records are kept under.
std::vector<std::string> towerFiles(const Game& game)
{
    // The world file comes first, then each level's file by index, so the list follows the world's
    // current level count.
    std::vector<std::string> files{WorldFile};
    for (int32_t k = 0; k < game.world->levelCount(); ++k)
        files.push_back(World::levelFileName(k));
    return files;
}
}

std::string gameTowerFingerprint(const Game& game)
{
    return towerFingerprint(towerFiles(game));
}

std::string splitDifferenceText(float seconds, float best)
{
    // The sign picks the order of the subtraction, so formatClimbTime always gets a non-negative
    // difference; for example, 62.5 against a best of 65.0 gives "-0:02.5".
    return (seconds <= best ? "-" : "+") + formatClimbTime(seconds <= best ? best - seconds : seconds - best);
}

Summit::Summit(const std::string& recordsFile) : records(recordsFile) {}

void Summit::newClimb()
{
    // A new serial tells anything holding climbNumber() that the climb changed; newClimb and
    // forgetClimb differ only in the climbing flag.
    ++climbSerial;
    clock.reset();
    climbing = true;
    goalLingers = false;
    chapterCards.clear();
    splitTimes.clear();
}

void Summit::forgetClimb()
{
    ++climbSerial;
    clock.reset();
    climbing = false;
    goalLingers = false;
    chapterCards.clear();
    splitTimes.clear();
}

void Summit::startChapters(const Game& game)
{
    chapterCards.begin(readChapters(chaptersFileBeside(WorldFile), game.world->levelCount()));
    // Every chapter starts at NoSplit; takeSplit fills them in as they are reached, and
    // reachSummit hands the whole list to the records.
    splitTimes.assign(chapterCards.chapters().size(), NoSplit);
    // The best splits are read only when a best climb is kept for this tower; otherwise the list
    // stays empty, and drawSplits then has nothing to compare against.
    bestSplitTimes = bestKept(game).present ? records.bestSplits(gameTowerFingerprint(game)) : std::vector<float>{};
}

void Summit::takeSplit(int32_t chapter)
{
    // The index must lie within splitTimes, which startChapters sized to the chapter list.
    const auto index = static_cast<size_t>(chapter);
    // The time is kept even for the starting chapter, so drawSplits still lists it; only its card
    // line is skipped.
    splitTimes[index] = clock.seconds();
    // The chapter the climb starts in has no split worth showing.
    if (chapterCards.chapters()[index].firstLevel <= firstFloor)
        return;
    const std::string time = formatClimbTime(clock.seconds());
    // A best climb without a usable split here, because its list is shorter or its value is
    // negative, leaves a card line with the time alone in the clock's colour.
    if (index >= bestSplitTimes.size() || bestSplitTimes[index] < 0.0f) {
        chapterCards.addLine(time, ClockRed, ClockGreen, ClockBlue);
        return;
    }
    const float best = bestSplitTimes[index];
    const bool ahead = clock.seconds() <= best;
    chapterCards.addLine(time + "  " + splitDifferenceText(clock.seconds(), best), ahead ? AheadRed : BehindRed,
                         ahead ? AheadGreen : BehindGreen, ahead ? AheadBlue : BehindBlue);
}

void Summit::countDeath()
{
    clock.countDeath();
}

int32_t summitFloor(const Game& game)
{
    // Levels are counted from zero, so the top is levelCount - 1; for example, 12 levels make
    // floor 11 the goal. Without a world the goal falls back to 0.
    return game.world ? game.world->levelCount() - 1 : 0;
}

void Summit::step(Game& game)
{
    const int32_t state = game.state;
    // Reading the help stops the clock as a pause does.
    const bool readingHelp = state == StatePlaying && game.showHelp;
    // Once the clock runs, every other state is timed, including dying and getting ready again, so
    // a death costs its time.
    const bool timed =
        climbing && state != StateEditor && state != StatePaused && state != StateSummit && !readingHelp;
    if (timed) {
        // Before the first landing nothing advances, and the step that starts the clock is not
        // itself counted.
        if (clock.started())
            clock.advanceSteps(1);
        else if (state == StatePlaying) {
            clock.start(); // the first landing
            // The landing floor is kept so that a climb that starts on the top floor can never
            // reach the summit.
            firstFloor = levelIndexOf(game.player->position.y);
            goalLingers = true;
            landingX = game.player->position.x;
            landingZ = game.player->position.z;
            startChapters(game);
        }
        // The death is counted on the one step where the state turns to dead, not on every dead
        // step; lastState starts at -1, so a first step that is already dead also counts.
        if (state == StateDead && lastState != StateDead)
            clock.countDeath();
        const Player& player = *game.player;
        const float movedX = player.position.x - landingX;
        const float movedZ = player.position.z - landingZ;
        // Any state but playing, or moving more than half a cell from the landing spot, clears the
        // goal; squared distances are compared. Nothing sets it again until the next first
        // landing.
        if (state != StatePlaying || movedX * movedX + movedZ * movedZ > GoalLeaveDistance * GoalLeaveDistance)
            goalLingers = false;
        // A tower whose top is where the climb began has nothing to climb.
        if (clock.running() && state == StatePlaying && player.onGround && summitFloor(game) > firstFloor &&
            levelIndexOf(player.position.y) == summitFloor(game))
            reachSummit(game);
    }
    if (climbing) {
        // Chapters are checked even on untimed steps, but a split is taken only while the clock
        // runs, so none is taken before the first landing or after the summit.
        const int32_t reached = chapterCards.reach(game);
        if (reached >= 0 && clock.running())
            takeSplit(reached);
    }
    // Read back on the next step to catch the turn into StateDead.
    lastState = game.state;
}

void Summit::frame(const Game& game, float dt)
{
    if (climbing)
        chapterCards.tick(game, dt);
}

ClimbRecord Summit::bestKept(const Game& game) const
{
    // The fingerprint is worked out again on each call, from the tower's files as they are now.
    return records.best(gameTowerFingerprint(game));
}

std::string Summit::tower(const Game& game) const
{
    return gameTowerFingerprint(game);
}

std::vector<ClimbEntry> Summit::climbsKept(const Game& game) const
{
    return records.climbs(gameTowerFingerprint(game));
}

void Summit::reachSummit(Game& game)
{
    // The clock stops first, so the records and the summit screen read the same seconds.
    clock.stop();
    const std::string tower = gameTowerFingerprint(game);
    // A replay watched shows its summit against the records as they are, and adds nothing.
    if (keepsRecords) {
        result = records.offer(tower, clock.seconds(), clock.deaths(), "", splitTimes);
    } else {
        result = RecordOutcome{};
        // Only the best kept record is filled in, for the BEST line of the summit screen.
        result.best = records.best(tower);
    }
    // The climbs before this one, the latest first.
    std::vector<ClimbEntry> kept = records.climbs(tower);
    // The records list is oldest first, so a climb just saved is its last entry; it is dropped so
    // that only climbs before this one are listed.
    if (result.saved && !kept.empty())
        kept.pop_back();
    // The list is reversed to put the latest first, then cut to the first three.
    earlier.assign(kept.rbegin(), kept.rend());
    if (earlier.size() > EarlierClimbsShown)
        earlier.resize(EarlierClimbsShown);
    // StateSummit takes later steps out of timing and out of the goal check.
    game.state = StateSummit;
    game.soundEvents.raise(SoundSummit);
}

bool Summit::handleKey(Game& game, int32_t key)
{
    // Only Space on the summit screen is taken here; every other key goes on to the rest of the
    // game.
    if (game.state != StateSummit || key != SDLK_SPACE)
        return false;
    startNewClimb(game);
    return true;
}

// Back to the start with every level as it was at the start and the save point forgotten.
void Summit::startNewClimb(Game& game)
{
    // The new life starts in StateGetReady, so the new clock waits for the next landing.
    game.startLife(StateGetReady, game.startPosition, 0);
    newClimb();
}

void Summit::drawOverlay(const Game& game) const
{
    const int32_t state = game.state;
    // One extra byte holds the terminator after MaxTextLength characters.
    char line[MaxTextLength + 1];
    glColor3f(1.0f, 1.0f, 1.0f);
    // A practice shows its own goal.
    if (game.practice->active())
        return;
    if (state == StateGetReady || (state == StatePlaying && goalLingers)) {
        std::snprintf(line, sizeof line, "CLIMB TO FLOOR %d - F1 FOR HELP", static_cast<int>(summitFloor(game)));
        centredLine(GoalY, line);
    }
    if (state == StatePlaying && game.showHelp && game.helpPage == HelpPageKeys)
        drawOutlinedText(HelpGoalX, HelpGoalY, "Goal: climb to floor %d, the top of the tower",
                 static_cast<int>(summitFloor(game)));
    if (climbing && clock.started() && state != StateEditor && state != StateSummit) {
        chapterCards.drawOverlay(game);
        glColor3f(ClockRed, ClockGreen, ClockBlue);
        std::snprintf(line, sizeof line, "%s  %s", formatClimbTime(clock.seconds()).c_str(),
                      deathsText(clock.deaths()).c_str());
        // The line is right-aligned: its width in the window is taken off ClockRight.
        drawOutlinedText(ClockRight - overlayTextWidth(line, game.windowWidth), ClockY, "%s", line);
    }
    if (state != StateSummit)
        return;

    // The summit screen over the scene.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, PanelAlpha);
    // The panel grows down by one spacing for each earlier climb listed; for example, three climbs
    // take the bottom from -32 to -47.
    const float bottom = PanelBottom - EarlierSpacing * static_cast<float>(earlier.size());
    glBegin(GL_QUADS);
    glVertex2f(PanelLeft, bottom);
    glVertex2f(PanelRight, bottom);
    glVertex2f(PanelRight, PanelTop);
    glVertex2f(PanelLeft, PanelTop);
    glEnd();
    glDisable(GL_BLEND);

    glColor3f(1.0f, 1.0f, 1.0f);
    centredLine(SummitTitleY, "YOU REACHED THE SUMMIT!");
    drawOutlinedText(SummitTextX, SummitTimeY, "TIME: %s", formatClimbTime(clock.seconds()).c_str());
    drawOutlinedText(SummitTextX, SummitDeathsY, "DEATHS: %d", static_cast<int>(clock.deaths()));
    if (result.best.present)
        drawOutlinedText(SummitTextX, SummitBestY, "BEST: %s (%s)", formatClimbTime(result.best.seconds).c_str(),
                 deathsText(result.best.deaths).c_str());
    if (result.newBest) {
        glColor3f(1.0f, 1.0f, 0.0f);
        centredLine(SummitNewBestY, "NEW BEST");
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    centredLine(SummitAgainY, keepsRecords ? "PRESS SPACE TO CLIMB AGAIN" : "ESC: BACK TO THE TITLE");
    // Each earlier climb sits one spacing below the one before, from EarlierFirstY: -34, -39, -44.
    for (size_t i = 0; i < earlier.size(); ++i)
        drawSmallText(SummitTextX, EarlierFirstY - EarlierSpacing * static_cast<float>(i), "EARLIER: %s %s (%s)",
                      earlier[i].date.c_str(), formatClimbTime(earlier[i].seconds).c_str(),
                      deathsText(earlier[i].deaths).c_str());
    drawSplits();
}

// Each chapter's split of this climb against the best climb's before it.
void Summit::drawSplits() const
{
    const std::vector<Chapter>& chapters = chapterCards.chapters();
    // Without chapters, neither a heading nor any splits are drawn.
    if (chapters.empty())
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    drawSmallText(SplitsX, SplitsTopY, "%s", bestSplitTimes.empty() ? "SPLITS" : "SPLITS (AGAINST THE BEST)");
    // The loop is bounded by both lists, so a split list shorter than the chapters cannot be read
    // past its end.
    for (size_t i = 0; i < chapters.size() && i < splitTimes.size(); ++i) {
        // Row 0 is the heading, and chapter i sits i+1 spacings below it.
        const float y = SplitsTopY - SplitsSpacing * static_cast<float>(i + 1);
        const float split = splitTimes[i];
        glColor3f(1.0f, 1.0f, 1.0f);
        drawSmallText(SplitsX, y, "%s %s", chapterShortName(chapters[i]).c_str(),
                      split < 0.0f ? "-" : formatClimbTime(split).c_str());
        // A negative split, or a best with no usable split for this chapter, leaves the row
        // without a difference.
        if (split < 0.0f || i >= bestSplitTimes.size() || bestSplitTimes[i] < 0.0f)
            continue;
        setDifferenceColour(split, bestSplitTimes[i]);
        drawSmallText(SplitsDifferenceX, y, "%s", splitDifferenceText(split, bestSplitTimes[i]).c_str());
    }
}
