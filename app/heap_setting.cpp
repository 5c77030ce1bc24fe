#include "app/heap_setting.h"

#include <malloc.h>

namespace {
// Mesa's software renderer allocates and frees some 20 MB of vertex and bin buffers in
// every frame. Left to itself, glibc hands the freed top of the heap back to the system
// (and would serve blocks above its mmap threshold with fresh mappings), so in most views
// the next frame faults in and zeroes megabytes of pages again, which can cost more than
// drawing the frame. Here every block up to the largest mmap threshold glibc accepts on
// 64-bit systems comes from the heap, and the heap keeps up to twice that free at its top,
// as glibc's own adaptive rule would: the buffers are reused from frame to frame. On the
// shipped tower a trim threshold of 4 MB was already enough (1 MB was not); the margin is
// for bigger towers and windows. The resident size stays what the busiest frame needs anyway.
constexpr int MmapThreshold = 32 * 1024 * 1024;
constexpr int TrimThreshold = 2 * MmapThreshold;
}

bool keepFrameBuffersInHeap()
{
    // Setting either value also stops glibc from moving them by itself.
    const bool mmapSet = mallopt(M_MMAP_THRESHOLD, MmapThreshold) == 1;
    const bool trimSet = mallopt(M_TRIM_THRESHOLD, TrimThreshold) == 1;
    return mmapSet && trimSet;
}
