/*
 * All three clock functions read CLOCK_MONOTONIC. A failed read gives 0 from each, which
 * platformCounterFrequency reports as having no counter.
 */
#include "app/platform.h"

#include <time.h>

namespace {
constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr int64_t NanosecondsPerMillisecond = 1000000;

bool readMonotonic(timespec& now)
{
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0;
}
}

int64_t platformCounterFrequency()
{
    timespec now{};
    return readMonotonic(now) ? NanosecondsPerSecond : 0;
}

int64_t platformCounter()
{
    timespec now{};
    if (!readMonotonic(now))
        return 0;
    return static_cast<int64_t>(now.tv_sec) * NanosecondsPerSecond + now.tv_nsec;
}

uint32_t platformTickCount()
{
    timespec now{};
    if (!readMonotonic(now))
        return 0;
    // For example, 5 s and 250000000 ns give 5250 ms; the cast keeps the low 32 bits, so the count
    // wraps.
    const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / NanosecondsPerMillisecond;
    return static_cast<uint32_t>(ms);
}
