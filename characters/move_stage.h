#pragma once

#include "scene/vector3.h"

#include <cstdint>
#include <memory>

class Enemy;
class Guy;
class Player;
class PlayState;
class World;

// A stage of its own for playing characters' moves out on a tower in memory, away from the
// running game: a play state of its own that borrows the tower for as long as the stage
// lives, with a player and an enemy that are never drawn, in play. The moves only read the
// tower. The tower check is its one user.
class MoveStage {
public:
    explicit MoveStage(const World& tower);
    ~MoveStage();
    MoveStage(const MoveStage&) = delete;
    MoveStage& operator=(const MoveStage&) = delete;

    const World& tower() const;
    // The stage's player, whom the stage's enemy chases, and the enemy.
    Player& player();
    Enemy& enemy();

    // One physics step of SimulationStep for guy with the given steering (the keys have
    // no part in it).
    void step(Guy& guy, float moveX, float moveZ, bool jump);
    // One step of the enemy's own update: it chases the stage's player and, while catching
    // is on, catches it as in play.
    void stepEnemy();
    // Whether the enemy's chase catches the player (on at first); turning it either way
    // forgets an earlier catch.
    void setCatching(bool catching);
    // The enemy has caught the player since catching was last turned on.
    bool caught() const;

    // Where a new game starts, and the height below which the player is dead.
    static Vector3 startPosition();
    static float fallLimit();

private:
    std::unique_ptr<PlayState> play;
    std::unique_ptr<Enemy> chaser;
};
