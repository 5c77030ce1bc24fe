#pragma once

#include <cstdint>

// The clock behind the frame timer: a monotonic high-resolution counter with its
// frequency, and a millisecond tick count for when there is no such counter.
int64_t platformCounterFrequency(); // counts per second, 0 when there is no counter
int64_t platformCounter();
uint32_t platformTickCount();       // milliseconds, wrapping at 2^32
