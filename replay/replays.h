#pragma once

#include "replay/climb_recording.h"
#include "replay/ghost.h"
#include "replay/replay_files.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class Game;
struct FrameContext;
struct RenderContext;

// Replays as a room of the game: every climb is recorded step by step and kept beside the
// records file; a kept climb is watched through the game's own fixed steps with the recorded
// inputs in place of the keyboard; and during a climb the ghost of the tower's best climb
// moves along. Game hands it each fixed step (before, inputs, after), its frame, its key
// presses (before anything else) and its drawing.
class Replays {
public:
    explicit Replays(const std::string& recordsFile);

    // --replay: the file to watch once the game has started.
    void watchAtStart(const std::string& file) { startFile = file; }
    // After the game's start: watches the file asked for; a refused one leaves the title screen.
    void started(Game& game);

    // The fixed step's parts, in Game::stepScene's order.
    // True while watching past the recording's end: the scene stands as it ended.
    bool holdsStill() const { return watchingOn && cursor.finished(); }
    // Before the step: a climb's first step starts its recording (and its ghost); while
    // watching, the recorded events before this step happen.
    void beforeStep(Game& game);
    // The step's inputs: recorded from the context, or, while watching, put into it.
    void stepInputs(FrameContext& ctx);
    // After the step (and the summit's part of it): the ghost's step; the recording ends on
    // the summit.
    void afterStep(Game& game);
    // R, a new life or the help between two steps of a recorded climb.
    void noteEvent(ReplayEvent event);

    // The frame's part: the seconds of scene the frame runs (watching: paused, 2x, 4x), the
    // end of a recording when the climb was left, the free camera.
    float sceneTime(float dt) const;
    bool followCamera() const { return !watchingOn || !freeCamera; }
    void frame(Game& game, float dt, const uint8_t* keys);
    // A key press, before anything else sees it; true when it was the replays'.
    bool handleKey(Game& game, int32_t key);
    // The ghost, inside the scene's drawing.
    void drawScene(RenderContext* ctx) const;
    void drawOverlay(const Game& game) const;

    // Plays a kept climb back from its start; false, after one line on screen and on
    // standard error, when the file is refused.
    bool watch(Game& game, const std::string& path);
    // Back to the title screen.
    void stopWatching(Game& game);
    // The game ends: the climb under way is kept as it is.
    void finish(Game& game);
    // The ghost was turned on or off: it starts at the climb's step, or goes.
    void ghostChanged(Game& game);

    std::vector<KeptReplay> kept(const Game& game) const;
    bool watching() const { return watchingOn; }
    bool recording() const { return recordingOn; }
    bool paused() const { return pausedOn; }
    int32_t speed() const { return speedFactor; }
    const ReplayCursor& watched() const { return cursor; }
    const ClimbRecording& current() const { return track; }
    // The last recording that ended, kept or not.
    const ClimbRecording& lastRecording() const { return last; }
    const Ghost& ghost() const { return shade; }
    const ReplayFiles& files() const { return folder; }
    // The last refusal, as shown.
    const std::string& refusal() const { return refused; }

private:
    void startRecording(Game& game);
    void endRecording(Game& game, bool summit);
    void startGhost(Game& game);
    void refuse(const std::string& why);

    ReplayFiles folder;
    std::string startFile;
    // Recording.
    ClimbRecording track;
    bool recordingOn = false;
    int32_t recordedClimb = -1; // the summit's number of the climb last recorded
    ClimbRecording last;
    // Watching.
    ClimbRecording watchedTrack;
    ReplayCursor cursor;
    bool watchingOn = false;
    bool pausedOn = false;
    int32_t speedFactor = 1;
    bool freeCamera = false;
    uint8_t watchKeys[SDLK_LAST] = {};
    uint8_t watchPressed[SDLK_LAST] = {};
    Vector3 watchCamera;
    // The ghost.
    Ghost shade;
    std::string refused;
    float refusalLeft = 0.0f; // seconds the refusal stays on screen
    // The player as the last recorded step left it: a change before the next step was made
    // from outside the steps and is recorded as a placement.
    Vector3 steppedPosition;
    Vector3 steppedVelocity;
    bool steppedOnGround = false;
};
