#pragma once

#include "characters/play_state.h"
#include "replay/climb_recording.h"
#include "scene/object.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

class TextureLookup;

// A see-through copy of the player that climbs as the best climb did, step for step: a play
// state of its own on its own copy of the tower, stepped with the best recording's inputs in
// lockstep with the climb under way. It never touches the real play state: nothing it does
// collides, catches, takes a save point or sounds there.
class Ghost {
public:
    Ghost() = default;
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;
    ~Ghost();

    // From the first step of a climb: the best recording played from its start. The tower is
    // read from worldFile the first time (and kept for the next climbs); the player's mesh
    // finds its textures through textures (not owned, may be null).
    void begin(const ClimbRecording& best, const std::string& worldFile, TextureLookup* textures);
    // No ghost until the next begin.
    void end();
    // One fixed step in lockstep with the climb; after the recording's last step the ghost
    // stands where the best climb ended.
    void step();

    bool active() const { return running; }
    int64_t stepsTaken() const { return cursor.step(); }
    // Where the ghost is; only while active.
    Vector3 position() const;
    // Drawn blended over the scene, with the model-view holding the camera's view; writes no depth.
    void draw(RenderContext* ctx) const;

private:
    std::unique_ptr<PlayState> play;
    Object root; // children: the ghost's tower, then its player (not owned)
    ClimbRecording track;
    ReplayCursor cursor;
    bool running = false;
    uint8_t keys[SDLK_LAST] = {};
    uint8_t pressed[SDLK_LAST] = {};
};

// The key-state arrays a step reads, from a step's recorded masks.
void fillReplayKeys(uint8_t held, uint8_t* keys);
// The masks of a step, from the key-state arrays it reads.
uint8_t replayKeyMask(const uint8_t* keys);
