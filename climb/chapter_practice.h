#pragma once

#include "climb/chapter_cards.h"
#include "climb/chapter_list.h"
#include "climb/climb_records.h"
#include "climb/climb_timer.h"
#include "scene/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Game;
class World;

// Practising one chapter of the tower as a mode of the game: the player drops in over the
// chapter's first level as at the start of a climb, and the clock runs from the landing
// until the player first stands on the next chapter's first level (the top level after the
// last chapter). Its best time per chapter is kept in the records file apart from the
// climb's; the end card shows the time and the best. A practice is no climb: the climb's
// clock and records are left alone. Game hands it its frame and its overlay.
class ChapterPractice {
public:
    // How long the end card shows, in seconds of play.
    static constexpr float EndCardSeconds = 8.0f;

    explicit ChapterPractice(const std::string& recordsFile);

    // The chapters of the game's tower as its chapters file holds them now.
    std::vector<Chapter> chapters(const Game& game) const;
    // The best practice kept of chapter (from 0) of the tower as it is now.
    ChapterRecord bestKept(const Game& game, int32_t chapter) const;

    // A new life over chapter (from 0) of the tower's chapters, every level as its file holds
    // it; false when the tower has no such chapter.
    bool start(Game& game, int32_t chapter);
    // The chapter under way from its start again (the pause menu's restart).
    void restart(Game& game);
    // The game under way is no practice any more (a launch upward skips the way).
    void forget();

    // After the frame's update, in every state: the clock, the cards and the end. A new
    // climb, the title screen or the editor ends the practice.
    void frame(Game& game, float dt);
    // The clock, the chapter's card and the end card.
    void drawOverlay(const Game& game) const;

    bool active() const { return practising; }
    int32_t chapter() const { return current; }
    // The level whose first standing on ends the chapter.
    int32_t goalLevel() const { return goal; }
    const ClimbTimer& timer() const { return clock; }
    const ChapterCards& cards() const { return chapterCards; }
    // The end card: showing, and its lines.
    bool endCardShowing() const { return endCardLeft > 0.0f; }
    // "PRACTISE ICE: REACH FLOOR 13": under GET READY! and in the help.
    const std::string& goalText() const { return goalLine; }
    const std::string& endCardText() const { return endCardLine; }
    const ChapterOutcome& outcome() const { return result; }

private:
    ClimbRecords records;
    bool practising = false;
    int32_t current = -1;
    int32_t goal = 0;
    ClimbTimer clock;
    ChapterCards chapterCards;
    ChapterOutcome result;   // of the last practice that reached its goal
    float endCardLeft = 0.0f;
    int32_t lastState = -1;
    // The texts drawn, made when they change: drawing a frame allocates nothing.
    std::string chapterName;
    std::string goalLine;
    std::string goalHelpLine;
    std::string goalReadyLine;
    std::string endCardLine;
};

// Where a practice of the chapter starting on level drops the player in: over the cell a
// climber arrives on (above a booster of the level below), else over the start's x and z,
// else over the level's save point or first floor tile; as high over the floor as the start.
Vector3 chapterDropPoint(const World& world, int32_t level);
