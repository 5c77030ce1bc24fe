#pragma once

#include "characters/play_state.h"
#include "replay/climb_recording.h"
#include "scene/object.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextureLookup;

// A see-through copy of the player that climbs as the best climb did, step for step. The best
// recording is played once, when a climb first needs it, on a play state of its own over its
// own copy of the tower (enemies and all, so that it goes where the best climb went), and
// where the player was after each step is kept; during a climb the ghost only moves along
// that track, in lockstep with the climb's steps, and costs one character's drawing a frame.
// It never touches the real play state: nothing it does collides, catches, takes a save
// point or sounds there.
class Ghost {
public:
    Ghost() = default;
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;
    ~Ghost();

    // From the first step of a climb, `step` steps into it: the best recording's track. The
    // tower is read from worldFile the first time, and the track worked out the first time
    // this recording is the best (both kept for the next climbs); the player's mesh finds its
    // textures through textures (not owned, may be null).
    void begin(const ClimbRecording& best, const std::string& worldFile, TextureLookup* textures, int64_t step = 0);
    // No ghost until the next begin.
    void end();
    // One fixed step in lockstep with the climb; after the recording's last step the ghost
    // stands where the best climb ended.
    void step();

    bool active() const { return running; }
    int64_t stepsTaken() const { return at; }
    // Where the ghost is; only while active.
    Vector3 position() const;
    // Drawn blended over the scene, with the model-view holding the camera's view; writes no depth.
    void draw(RenderContext* ctx) const;

private:
    // Plays the recording through on the ghost's own play state, keeping each step's place.
    void workOutTrack(const ClimbRecording& best);
    void showStep();

    struct TrackPoint {
        Vector3 position;
        float heading; // degrees about y
    };
    std::unique_ptr<PlayState> play;
    Object root; // children: the ghost's tower, then its player (not owned)
    std::vector<TrackPoint> track; // after 0, 1, 2 ... steps of the best climb
    std::string trackOf;           // the recording the track was worked out from, as its text
    int64_t at = 0;                // steps into the climb
    bool running = false;
};

// The key-state arrays a step reads, from a step's recorded masks.
void fillReplayKeys(uint8_t held, uint8_t* keys);
// The masks of a step, from the key-state arrays it reads.
uint8_t replayKeyMask(const uint8_t* keys);
