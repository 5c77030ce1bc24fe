#pragma once

#include <cstdint>

// Longest frame step; a stall moves everything as if this much time had passed.
constexpr float MaxFrameStep = 0.2f;

// Measures each frame's step and keeps the frames-per-second figure of the status line.
class FrameTimer {
public:
    // Starts timing now.
    FrameTimer();

    // Seconds since the previous tick, at most MaxFrameStep; updates fps about once a second.
    float tick();

    bool highResolution = false;  // the counter is used, else the millisecond ticks
    int64_t lastCounter = 0;
    float secondsPerCount = 0.0f;
    uint32_t lastTickMs = 0;
    float lastStep = 0.0f;        // seconds returned by the latest tick
    float fpsTime = 0.0f;         // seconds since fps was last replaced
    float fps = 0.0f;             // 0 until the first second has been measured
    int32_t fpsFrames = 0;
};
