#pragma once

#include "scene/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// A climb as the fixed steps saw it, enough to play it again step for step: per step the
// steering keys held and pressed (as the characters read them, after the key bindings),
// the follow camera the chase mode steered by, and the lives given up or started between
// steps. Every part is run-length coded: a held key lasts many steps.
//
// The file is text, one record a line:
//   vertigon-replay 1                 the format, refused when it is another
//   build 1.0.0                       the game that recorded it
//   tower 0123456789abcdef            the tower's fingerprint, refused when it differs
//   start X Y Z HEADING               the player at the first step (floats as C hex floats)
//   respawn X Y Z LEVEL SPACE TILE    the restart point, and what the player kept from before
//   end STEPS summit|unfinished SECONDS DEATHS   how it ended, and the clock then
//   held COUNT MASK                   COUNT steps with these keys held (ReplayKey bits)
//   press STEP MASK                   keys pressed for this step (steps rising)
//   camera COUNT -                    COUNT steps steering along the world's axes
//   camera COUNT X Y Z                COUNT steps steering by the camera at (X, Y, Z)
//   event STEP giveup|life|help|nohelp   before this step (steps never falling)
//   place STEP X Y Z VX VY VZ GROUND     the player put somewhere between two steps, by
//                                        something other than the steps (steps never falling)

constexpr int32_t ReplayFormat = 1;
// Four hours of steps: a longer climb is no climb this game recorded.
constexpr int64_t MaxReplaySteps = 4LL * 3600 * 120;
// A replay file larger than this is not read.
constexpr int64_t MaxReplayBytes = 64LL * 1024 * 1024;

// The keys a step reads, as bits of a mask.
enum ReplayKey : uint8_t {
    ReplayKeyLeft = 1,
    ReplayKeyRight = 2,
    ReplayKeyForward = 4,
    ReplayKeyBack = 8,
    ReplayKeyJump = 16,
    ReplayKeysAll = 31,
};

// What happens between two steps that the steps cannot tell from the keys.
enum ReplayEvent : int32_t {
    ReplayEventGiveUp,    // R: a life given up, counted as a death
    ReplayEventNewLife,   // a new life at the restart point (after R or after dying)
    ReplayEventHelpShown, // the help is read: the clock stops
    ReplayEventHelpHidden,
    ReplayEventPlaced,    // the player put somewhere from outside the steps: a ReplayPlacement
};

struct ReplayPlacement {
    int64_t step = 0;
    Vector3 position;
    Vector3 velocity;
    bool onGround = false;
};

struct ReplayStart {
    Vector3 position;         // the player's
    float heading = 0.0f;     // degrees about y
    Vector3 respawnPosition;  // where the next life starts
    int32_t respawnLevel = 0;
    bool spaceWasDown = false; // Space was held at the last playing step before the climb
    int32_t lastTile = 0;      // the tile under the player then
};

struct ReplayKeyRun {
    int64_t count = 0;
    uint8_t mask = 0;
};
struct ReplayPress {
    int64_t step = 0;
    uint8_t mask = 0;
};
struct ReplayCameraRun {
    int64_t count = 0;
    bool steers = false; // false: the steps steered along the world's axes
    Vector3 position;
};
struct ReplayStepEvent {
    int64_t step = 0;
    ReplayEvent event = ReplayEventGiveUp;
};

// The inputs of one step.
struct ReplayStepInputs {
    uint8_t held = 0;
    uint8_t pressed = 0;
    bool steers = false;
    Vector3 camera;
};

class ClimbRecording {
public:
    // Adds one step's inputs; camera is null when the step steered along the world's axes.
    void addStep(uint8_t heldMask, uint8_t pressedMask, const Vector3* camera);
    // Something that happens before the next step.
    void addEvent(ReplayEvent event);
    void addPlacement(const Vector3& position, const Vector3& velocity, bool onGround);

    int64_t steps() const { return stepCount; }
    // Room for the runs of a long climb, made once at its start, so that the steps of play
    // allocate nothing (only a climb of many minutes in the chase camera ever needs more).
    void reserve();

    std::string build;
    std::string tower;
    ReplayStart start;
    bool reachedSummit = false;
    float seconds = 0.0f; // the climb's clock when the recording ended
    int32_t deaths = 0;
    std::vector<ReplayKeyRun> held;
    std::vector<ReplayPress> presses;
    std::vector<ReplayCameraRun> cameras;
    std::vector<ReplayStepEvent> events;
    std::vector<ReplayPlacement> placements;

private:
    friend struct RecordingText;
    int64_t stepCount = 0;
};

// The recording as the file's text.
std::string recordingText(const ClimbRecording& recording);

// What reading a replay gave: the recording, or why there is none, in one line.
struct RecordingRead {
    bool read = false;
    ClimbRecording recording;
    std::string problem; // "line 7: a held run of no steps", "not a replay file", ...
};
RecordingRead parseRecording(const std::string& text);
// The file at path, only when it is a regular file of at most MaxReplayBytes; never blocks.
RecordingRead readRecording(const std::string& path);
// Why this recording cannot be played on the tower of this fingerprint; empty when it can.
std::string playRefusal(const ClimbRecording& recording, const std::string& tower);

// Walks a recording step by step: the events before the step, then its inputs.
class ReplayCursor {
public:
    ReplayCursor() = default;
    explicit ReplayCursor(const ClimbRecording* recording) : track(recording) {}

    int64_t step() const { return stepIndex; }
    bool finished() const { return track == nullptr || stepIndex >= track->steps(); }
    // The next event before the current step, one at a time; false when there is none left.
    bool nextEvent(ReplayEvent& event);
    // The placement before the current step, if any.
    bool placement(ReplayPlacement& placed) const;
    // The inputs of the current step.
    ReplayStepInputs inputs() const;
    // On to the next step.
    void advance();

private:
    const ClimbRecording* track = nullptr; // not owned
    int64_t stepIndex = 0;
    size_t heldRun = 0;
    int64_t heldUsed = 0;
    size_t cameraRun = 0;
    int64_t cameraUsed = 0;
    size_t press = 0;
    size_t event = 0;
    size_t place = 0;
};
