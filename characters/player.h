#pragma once

#include "characters/guy.h"

struct SoundEvents;

// Steering speed of the player, units per second.
constexpr float PlayerSpeed = 300.0f;
// A save point puts the next life this far above where it was taken.
constexpr float RespawnLift = 100.0f;
// A landing faster than this (units per second downward) sounds hard: a fall of a level or
// more; jumps, booster landings and the drop at the start land softly.
constexpr float HardLandingSpeed = 1500.0f;

extern const char* const PlayerMeshFile;
extern const char* const SaveTileMessage;
extern const char* const JumpBoosterMessage;
extern const char* const LowerSavePointMessage;

// The character the user steers with the arrow keys and Space.
class Player : public Guy {
public:
    // The tower check's player, never drawn, is built from no mesh file at all.
    explicit Player(const std::string& meshFile = PlayerMeshFile, TextureLookup* textures = nullptr);

    // Reads the keys, shows item messages, takes save points, then runs the physics step.
    void update(const FrameContext* ctx) override;

    bool spaceWasDown = false; // Space was down in the previous playing step
    int32_t lastTile = 0;      // tile under the player in the previous playing step, for first touches

private:
    void steerFromKeys(const FrameContext* ctx);
    // The sounds of this step: jump, landing, first touch of ice or a magnet, the conveyor's hum.
    struct StepStart {
        bool airborne;
        float fallSpeed;
        int32_t jumpCount;
    };
    void raiseSounds(SoundEvents& sounds, const StepStart& start, bool playing, int32_t tile, int32_t item);
};
