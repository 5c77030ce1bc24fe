#pragma once

#include "climb/chapter_cards.h"
#include "climb/climb_records.h"
#include "climb/climb_timer.h"

#include <cstdint>
#include <string>
#include <vector>

class Game;

// The climb from the start to the top level as a mode of the game: it times the climb,
// counts the deaths on the way, shows the goal and the clock, and when the player first
// stands on the top level it stops the clock, keeps the best time and shows the summit
// screen (StateSummit) until Space starts a new climb. Game hands it its frame, its key
// presses outside the editor and its overlay.
class Summit {
public:
    explicit Summit(const std::string& recordsFile);

    // A new climb from the start: the clock starts when the player lands.
    void newClimb();
    // The game under way is no climb from the start (played from the editor's cursor,
    // launched upward): nothing is timed until the next new climb.
    void forgetClimb();
    // A life given up on purpose (back to the save point) counts as a death of the climb.
    void countDeath();

    // After each fixed step of the scene: the clock, the deaths and the summit, counted in
    // steps so that a climb played again at any frame rate ends with the same time.
    void step(Game& game);
    // After the frame's update: the chapter card's time runs down.
    void frame(const Game& game, float dt);
    // A replay is watched: its climb is timed but offers nothing to the records.
    void keepRecords(bool keep) { keepsRecords = keep; }
    // A key press outside the editor; true when it was the summit's and nothing else
    // should act on it.
    bool handleKey(Game& game, int32_t key);
    // The goal under "GET READY!" (and on after the landing until the player moves), the
    // goal line of the help, the clock while climbing and the summit screen.
    void drawOverlay(const Game& game) const;

    // The best climb kept for the tower as it is now (read from the records file).
    ClimbRecord bestKept(const Game& game) const;
    // The fingerprint of the tower as its files are now.
    std::string tower(const Game& game) const;
    // The tower's finished climbs kept, the oldest first.
    std::vector<ClimbEntry> climbsKept(const Game& game) const;

    bool counting() const { return climbing; }
    // Changes with every new climb and every game that is no climb.
    int32_t climbNumber() const { return climbSerial; }
    const ClimbTimer& timer() const { return clock; }
    const RecordOutcome& outcome() const { return result; }
    // The chapters of the climb under way, their cards, and its splits so far (NoSplit
    // where a chapter is not reached yet) beside the best climb's.
    const ChapterCards& cards() const { return chapterCards; }
    const std::vector<float>& splits() const { return splitTimes; }
    const std::vector<float>& bestSplits() const { return bestSplitTimes; }

private:
    void reachSummit(Game& game);
    void startNewClimb(Game& game);
    // The first landing: the tower's chapters and the best climb's splits.
    void startChapters(const Game& game);
    // The climb first stands on chapter's first level: its split, shown on the card.
    void takeSplit(int32_t chapter);
    void drawSplits() const;

    ClimbRecords records;
    ClimbTimer clock;
    bool climbing = true;      // this game started at the start position: it is timed
    bool keepsRecords = true;  // false while a replay is watched
    int32_t climbSerial = 0;
    int32_t firstFloor = 0;    // the floor the climb first landed on
    int32_t lastState = -1;    // the game's state after the last frame
    // The goal stays on screen after the first landing until the player moves off the spot,
    // so that a newcomer has time to read it (the start's fall is over in about a second).
    bool goalLingers = false;
    float landingX = 0.0f;
    float landingZ = 0.0f;
    RecordOutcome result;      // of the last climb that reached the top
    std::vector<ClimbEntry> earlier; // the climbs kept before it, the latest first (a few)
    ChapterCards chapterCards;
    std::vector<float> splitTimes;     // of this climb, one per chapter
    std::vector<float> bestSplitTimes; // of the best climb kept when this one started
};

// The top level's floor number: the goal of the climb.
int32_t summitFloor(const Game& game);
// The fingerprint of the game's tower as its files are now: what its records are kept under.
std::string gameTowerFingerprint(const Game& game);
// "-0:02.1" ahead of the best split, "+0:01.3" behind it.
std::string splitDifferenceText(float seconds, float best);
