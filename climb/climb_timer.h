#pragma once

#include <cstdint>
#include <string>

// The time and deaths of one climb, from the first landing to the first moment on the top
// level. The summit feeds it the frames that count (not paused, not in the editor).
class ClimbTimer {
public:
    // A new climb: nothing timed yet, no deaths.
    void reset();
    // The player has landed for the first time: the clock runs from zero.
    void start();
    // The player stands on the top level: the time is final.
    void stop();
    // Adds fixed steps of SimulationStep while the clock runs: the time is a count of steps,
    // so a climb played again at any frame rate shows the same time.
    void advanceSteps(int64_t steps);
    void countDeath();

    bool started() const { return hasStarted; }
    bool running() const { return hasStarted && !hasStopped; }
    bool stopped() const { return hasStopped; }
    float seconds() const;
    int64_t steps() const { return stepCount; }
    int32_t deaths() const { return deathCount; }

private:
    bool hasStarted = false;
    bool hasStopped = false;
    int64_t stepCount = 0;   // fixed steps since the first landing
    int32_t deathCount = 0;
};

// "3:07.4": minutes, seconds and tenths, as the screen shows a climb's time.
std::string formatClimbTime(float seconds);
