#pragma once

#include "characters/guy.h"

// Steering speed of the player, units per second.
constexpr float PlayerSpeed = 300.0f;
// A save point puts the next life this far above where it was taken.
constexpr float RespawnLift = 100.0f;

extern const char* const PlayerMeshFile;
extern const char* const SaveTileMessage;
extern const char* const JumpBoosterMessage;

// The character the user steers with the arrow keys and Space.
class Player : public Guy {
public:
    // The tower check's player, never drawn, is built from no mesh file at all.
    explicit Player(const std::string& meshFile = PlayerMeshFile);

    // Reads the keys, shows item messages, takes save points, then runs the physics step.
    void update(const FrameContext* ctx) override;

    bool spaceWasDown = false; // Space was down in the previous playing step

private:
    void steerFromKeys(const FrameContext* ctx);
};
