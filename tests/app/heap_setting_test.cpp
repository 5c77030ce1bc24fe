// The heap setting keeps freed memory for the next frame: blocks of the size the driver
// allocates in every frame, freed and allocated again, come back without fresh pages.

#include "app/heap_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// About what the software renderer allocates and frees in one frame, in blocks of the
// sizes it uses, each touched as a buffer is.
constexpr size_t FrameBytes = 20u << 20;
constexpr size_t BlockSizes[] = {64u << 10, 1u << 20, 4u << 20};
// A few stray pages (the vector of blocks, a stack page) are not the churn; 20 MB
// faulted in again would be some 5000.
constexpr long StrayFaults = 50;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Allocates a frame's worth of blocks, touches every page and frees them all.
void oneFrame(size_t blockSize)
{
    std::vector<void*> blocks;
    blocks.reserve(FrameBytes / blockSize);
    for (size_t done = 0; done < FrameBytes; done += blockSize) {
        void* block = std::malloc(blockSize);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, blockSize);
        blocks.push_back(block);
    }
    for (void* block : blocks)
        std::free(block);
}

TEST(HeapSetting, AFramesBuffersComeBackWithoutFreshPages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator takes no C library settings";
#endif
    ASSERT_TRUE(keepFrameBuffersInHeap());
    for (size_t blockSize : BlockSizes) {
        oneFrame(blockSize);
        const long before = minorFaults();
        oneFrame(blockSize);
        EXPECT_LT(minorFaults() - before, StrayFaults) << "blocks of " << blockSize << " bytes";
    }
}

} // namespace
