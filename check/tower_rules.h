#pragma once

#include "check/check_report.h"

class World;

// Every landing and restart point gives the player this long to look round before an enemy
// can catch it there, unless a setting says otherwise.
constexpr float DefaultLookSeconds = 6.0f;
// The longest look a setting can ask for: each guard is played out at least this long.
constexpr float MaxLookSeconds = 60.0f;

// Checks the levels of a tower already in memory, as they are (the editor's levels with
// their enemy markers, or a tower just read for checking): the levels' load problems, every
// booster's jump, every save tile, the floor the player can get to, the enemies, and the
// climb from the game's start position to the top level. Moves are played out with the
// game's own physics at its fixed step, so the verdicts hold at every frame rate. Every
// finding names its level and, where it is about one, its cell. The tower is only read,
// and the running game, if any, is left alone. The moves are played on `workers` threads
// (0: one per core), and the report is the same however many there are. An enemy that
// catches a player standing still on a landing or restart point sooner than lookSeconds
// after it arrives there is a problem.
TowerCheck checkWorld(const World& world, unsigned workers = 0, float lookSeconds = DefaultLookSeconds);
