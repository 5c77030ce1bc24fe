#pragma once

#include "scene/vector3.h"
#include "sound/sound_events.h"

#include <cstdint>
#include <memory>

class Map;
class Mesh;
class Player;
class TextureLookup;
class World;

// What the game is doing; the value 3 is not used.
enum GameState : int32_t {
    StatePlaying = 0,
    StateDying = 1,   // caught: the player is flung off the tower
    StateDead = 2,    // fallen below the tower; Space starts again
    StateEditor = 4,
    StatePaused = 5,
    StateGetReady = 6, // falling toward the floor before play starts
    StateSummit = 7,   // on the top level at the end of a climb: the summit screen shows
    StateTitle = 8,    // the title screen over the still tower, before any climb
};

// Where every new game, the editor and the restart put things.
constexpr Vector3 StartPosition{0.0f, 3800.0f, 0.0f};
// Below this height the player is dead.
constexpr float FallLimit = -5000.0f;

// What the characters step: the tower, the player, the state of play, the restart point
// and what a step says and sounds. The game owns one; a test or the tower check builds
// its own without a window. Characters read and write this alone, never the game.
class PlayState {
public:
    PlayState();
    // A play state on a tower it borrows and never changes: the tower check's stage.
    explicit PlayState(const World& borrowed);
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;
    ~PlayState();

    // The tower the characters step on: the play state's own, or the borrowed one.
    const World* tower() const { return borrowedTower != nullptr ? borrowedTower : world.get(); }

    // A new life: the state given, the player at rest at `where`, which is where the next
    // life starts too, and the levels from `fromLevel` up as they were authored, their
    // enemies back on their markers. Every way of starting again comes through here.
    void startLife(int32_t newState, const Vector3& where, int32_t fromLevel);
    // The levels from `first` up as they were authored: their save points and items back
    // and their enemies back on their markers (none while editing). No file is read.
    void refreshLevels(int32_t first);
    // A save point taken, or a spawned enemy's marker, leaves cell (column, row) of level
    // k for the rest of this life. Only the play state's own tower is changed.
    void takeItem(int32_t k, int32_t column, int32_t row);
    // The level the next life starts on: the restart point only ever moves up from here.
    int32_t restartLevel() const;

    std::unique_ptr<World> world;   // the tower the game plays and edits
    std::unique_ptr<Player> player;
    int32_t state = StateGetReady;  // a GameState
    Vector3 startPosition;
    Vector3 respawnPosition;        // where the next life starts
    int32_t respawnLevel = 0;       // first level made fresh on restart
    const char* message = nullptr;  // what the player stands on, shown this frame only; not owned
    SoundEvents soundEvents;        // what this frame did that makes a sound
    TextureLookup* textures = nullptr; // where the enemies' meshes find their textures; not owned, may be null

private:
    void takeItem(Map& level, int32_t column, int32_t row);
    void spawnEnemies(Map& level);
    const std::shared_ptr<const Mesh>& enemyShape();

    const World* borrowedTower = nullptr;
    std::shared_ptr<const Mesh> enemyMesh; // read once and shared by every enemy, which may outlive the play state
};
