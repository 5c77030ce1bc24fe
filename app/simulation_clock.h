#pragma once

#include <cstdint>

// Cuts the frames' time into whole physics steps of SimulationStep. A frame runs as many
// steps as its time holds and carries the rest to the next frame, so the same keys held
// for the same time move the scene the same way at every frame rate. Nothing is
// interpolated: a frame shows the scene as its last step left it.
class SimulationClock {
public:
    // Adds a frame's time in seconds and takes out the whole steps it completes.
    int32_t advance(float frameTime);
    // Seconds of game time not yet stepped: under one step (a hair below zero when the
    // last step was taken a little early).
    double carried() const { return carriedTime; }

    // The one-frame message the last step set, shown again by a frame too short for a
    // step (not owned).
    const char* lastMessage = nullptr;

private:
    double carriedTime = 0.0;
};
