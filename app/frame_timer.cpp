/*
 * Times each frame with a high-resolution counter when the platform reports a nonzero frequency,
 * else with millisecond ticks. The constructor chooses the source and takes the first reading, so
 * the first tick measures from construction. Each tick clamps its step and adds it to a window of
 * about one second, which yields the fps figure.
 */
#include "app/frame_timer.h"

#include "app/platform.h"

namespace {
constexpr float FpsWindow = 1.0f; // seconds of frame time per figure
constexpr double MillisecondsPerSecond = 1000.0;
}

FrameTimer::FrameTimer()
{
    const int64_t frequency = platformCounterFrequency();
    if (frequency != 0) {
        highResolution = true;
        secondsPerCount = static_cast<float>(1.0 / static_cast<double>(frequency));
        lastCounter = platformCounter();
    } else {
        highResolution = false;
        lastTickMs = platformTickCount();
    }
}

float FrameTimer::tick()
{
    if (highResolution) {
        const int64_t counter = platformCounter();
        lastStep = static_cast<float>(static_cast<double>(counter - lastCounter) * secondsPerCount);
        lastCounter = counter;
    } else {
        const uint32_t tickMs = platformTickCount();
        // Wraps cleanly across the 49-day roll-over of the tick count.
        const auto elapsed = static_cast<int32_t>(tickMs - lastTickMs);
        lastStep = static_cast<float>(elapsed / MillisecondsPerSecond);
        lastTickMs = tickMs;
    }
    // The clamp comes after either source's conversion, so both obey it, and the fps window adds
    // the clamped step.
    if (lastStep > MaxFrameStep)
        lastStep = MaxFrameStep;

    fpsFrames += 1;
    fpsTime = static_cast<float>(static_cast<double>(fpsTime) + lastStep);
    // Example: 61 steps of 1/60 s make fpsTime about 1.017 and fps about 60.
    if (fpsTime > FpsWindow) {
        fps = static_cast<float>(fpsFrames / static_cast<double>(fpsTime));
        fpsFrames = 0;
        fpsTime = 0.0f;
    }
    return lastStep;
}
