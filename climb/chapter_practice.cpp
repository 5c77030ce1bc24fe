/*
 * Practises a single chapter: the player drops onto the chapter's first level, and the run is
 * timed to the chapter's goal level, with the best time kept per tower fingerprint and chapter.
 * start reads the chapters file beside WorldFile, reloads every level, starts a life at the drop
 * point, and resets the clock and cards. frame runs the card timers, step advances the clock by
 * one fixed step and stops it at the goal, and drawOverlay draws the goal line, the clock and the
 * end card.
 */
#include "climb/chapter_practice.h"

#include "app/game.h"
#include "characters/player.h"
#include "climb/climb_overlay.h"
#include "climb/summit.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "sound/sound_events.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {
// The start drops the player this far above the floor it lands on; a practice drops in alike.
constexpr float DropHeight = 300.0f;
// The end card in the middle, above the player.
constexpr float EndCardY = 30.0f;
constexpr float EndCardNewBestY = 23.0f;
constexpr float EndCardHintY = 16.0f;


bool solid(const Map& level, int32_t column, int32_t row)
{
    // contains is checked first, so getCell is only asked about cells inside the map.
    return level.contains(column, row, LayerTiles) && level.getCell(column, row, LayerTiles) != TileNone;
}

// The first cell of level (row by row) that has floor and passes the test.
template <class Test> std::optional<Vector3> firstCell(const Map& level, Test test)
{
    // Rows are the outer loop, so the lowest row wins, then the lowest column in it.
    for (int32_t row = 0; row < level.depth; ++row)
        for (int32_t column = 0; column < level.width; ++column)
            if (solid(level, column, row) && test(column, row))
                return level.cellCentre(column, row);
    return std::nullopt;
}
}

Vector3 chapterDropPoint(const World& world, int32_t level)
{
    // On level 2, for example, the drop is 2 * FloorHeight + 300 up; only x and z are chosen
    // below.
    const float height = static_cast<float>(FloorHeight) * static_cast<float>(level) + DropHeight;
    const Map* here = world.level(level);
    Vector3 spot{StartPosition.x, height, StartPosition.z};
    if (here == nullptr)
        return spot;
    const Map* below = level > 0 ? world.level(level - 1) : nullptr;
    // The choices in order are: a floor cell over a booster of the level below, the start
    // position's x and z if the level has ground there, the first save point, then any floor cell.
    // If none is found, the start column is used.
    std::optional<Vector3> found;
    // Where a booster of the level below lifts a climber to.
    if (below != nullptr)
        found = firstCell(*here, [&](int32_t column, int32_t row) {
            const Vector3 centre = here->cellCentre(column, row);
            return below->itemAt(centre.x, centre.z) == ItemJump;
        });
    if (!found && here->groundAt(StartPosition.x, StartPosition.z, 0.0f))
        found = Vector3{StartPosition.x, 0.0f, StartPosition.z};
    if (!found)
        found = firstCell(*here, [&](int32_t column, int32_t row) {
            return here->getCell(column, row, LayerItems) == ItemSavePoint;
        });
    if (!found)
        found = firstCell(*here, [](int32_t, int32_t) { return true; });
    if (found) {
        spot.x = found->x;
        spot.z = found->z;
    }
    return spot;
}

ChapterPractice::ChapterPractice(const std::string& recordsFile) : records(recordsFile) {}

std::vector<Chapter> ChapterPractice::chapters(const Game& game) const
{
    // With no world, levelCount 0 is passed, and readChapters keeps no chapter, since every parsed
    // first level is at least -1 = levelCount - 1.
    return readChapters(chaptersFileBeside(WorldFile), game.world ? game.world->levelCount() : 0);
}

ChapterRecord ChapterPractice::bestKept(const Game& game, int32_t chapter) const
{
    return records.chapterBest(gameTowerFingerprint(game), chapter);
}

bool ChapterPractice::start(Game& game, int32_t chapter)
{
    std::vector<Chapter> list = chapters(game);
    if (chapter < 0 || chapter >= static_cast<int32_t>(list.size()))
        return false;
    const int32_t first = list[static_cast<size_t>(chapter)].firstLevel;
    // With chapters starting on levels 0, 5 and 12 in a 20-level tower, chapter 1 ends on 12 and
    // chapter 2 ends on the top level, 19.
    goal = chapterGoalLevel(list, static_cast<size_t>(chapter), game.world->levelCount());
    current = chapter;
    // Every level as its file holds it, as a new climb has them; deaths bring the player
    // back over the chapter's first level, made fresh from there up.
    game.world->reloadFrom(0);
    game.startLife(StateGetReady, chapterDropPoint(*game.world, first), 0);
    game.respawnLevel = first;
    game.summit->forgetClimb();
    practising = true;
    clock.reset();
    chapterName = chapterShortName(list[static_cast<size_t>(chapter)]);
    goalLine = "PRACTISE " + chapterName + ": REACH FLOOR " + std::to_string(goal);
    std::transform(goalLine.begin(), goalLine.end(), goalLine.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    goalReadyLine = goalLine + " - F1 FOR HELP";
    goalHelpLine = "Goal: " + goalLine;
    chapterCards.begin(std::move(list));
    endCardLeft = 0.0f;
    endCardLine.clear();
    // Seeding lastState means step counts a death only on the change into StateDead, not for a
    // state that was already dead.
    lastState = game.state;
    return true;
}

void ChapterPractice::restart(Game& game)
{
    // start fails when the chapters file no longer has chapter current, and the practice then
    // ends.
    if (!start(game, current))
        forget();
}

void ChapterPractice::forget()
{
    practising = false;
    clock.reset();
    chapterCards.clear();
    endCardLeft = 0.0f;
}

void ChapterPractice::frame(Game& game, float dt)
{
    if (!practising)
        return;
    const int32_t state = game.state;
    // Once a summit count is running, the practice gives way to the climb.
    if (state == StateEditor || state == StateTitle || game.summit->counting()) {
        forget();
        return;
    }
    const bool readingHelp = state == StatePlaying && game.showHelp;
    // The end card's time waits while paused, on the summit screen or reading the help, as the
    // chapter cards do.
    if (state != StatePaused && state != StateSummit && !readingHelp)
        endCardLeft = std::max(0.0f, endCardLeft - dt);
    chapterCards.frame(game, dt);
}

void ChapterPractice::step(Game& game)
{
    if (!practising)
        return;
    const int32_t state = game.state;
    // Reading the help stops the clock as a pause does.
    if (state == StatePlaying && game.showHelp)
        return;
    // The clock starts on the first step in StatePlaying, after the drop. From then on, every step
    // except those spent reading the help adds time, including get-ready, dying and dead steps, so
    // deaths cost time.
    if (clock.started())
        clock.advanceSteps(1);
    else if (state == StatePlaying)
        clock.start(); // the landing
    if (state == StateDead && lastState != StateDead)
        clock.countDeath();
    lastState = state;
    const Player& player = *game.player;
    // The time is offered to the records only once per run, since clock.running() is false after
    // stop. result is kept so drawOverlay can show NEW BEST.
    if (clock.running() && state == StatePlaying && player.onGround && levelIndexOf(player.position.y) == goal) {
        clock.stop();
        result = records.offerChapter(gameTowerFingerprint(game), current, clock.seconds());
        endCardLeft = EndCardSeconds;
        endCardLine = "CHAPTER DONE " + formatClimbTime(clock.seconds());
        if (result.best.present)
            endCardLine += " - BEST " + formatClimbTime(result.best.seconds);
        game.soundEvents.raise(SoundSummit);
    }
}

void ChapterPractice::drawOverlay(const Game& game) const
{
    const int32_t state = game.state;
    if (!practising || state == StateEditor || state == StateTitle || state == StateSummit)
        return;
    chapterCards.drawOverlay(game);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (state == StateGetReady)
        drawCentredText(game, GoalY, goalReadyLine);
    if (state == StatePlaying && game.showHelp)
        drawOutlinedText(HelpGoalX, HelpGoalY, "%s", goalHelpLine.c_str());
    if (clock.started()) {
        glColor3f(ClockRed, ClockGreen, ClockBlue);
        char line[MaxTextLength + 1];
        // snprintf cuts a line longer than MaxTextLength, and subtracting the width from
        // ClockRight right-aligns the line.
        std::snprintf(line, sizeof line, "%s  %s", chapterName.c_str(), formatClimbTime(clock.seconds()).c_str());
        drawOutlinedText(ClockRight - overlayTextWidth(line, game.windowWidth), ClockY, "%s", line);
    }
    if (endCardShowing() && state != StatePaused) {
        glColor3f(1.0f, 1.0f, 1.0f);
        drawCentredText(game, EndCardY, endCardLine);
        if (result.newBest) {
            glColor3f(1.0f, 1.0f, 0.0f);
            drawCentredText(game, EndCardNewBestY, "NEW BEST");
        }
        glColor3f(1.0f, 1.0f, 1.0f);
        drawCentredText(game, EndCardHintY, "ESC: RESTART THE CHAPTER OR LEAVE");
    }
}
