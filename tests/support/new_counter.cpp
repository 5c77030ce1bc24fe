/*
 * Replaces every global operator new and delete with versions built on malloc and free. Each new
 * form adds one to a relaxed atomic counter that newCallCount reads. The throwing forms throw
 * bad_alloc when memory runs out, and the nothrow forms catch that and return null. Because every
 * new gets its memory from malloc or posix_memalign, every delete form releases it with free.
 */
#include "support/new_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> newCalls{0};

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    // The count rises before the memory is asked for, so failed requests are counted too, and
    // relaxed order is enough because only the total is read.
    newCalls.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    // Alignments no larger than a pointer come from malloc, which already gives at least that
    // much, while larger ones, such as 64, go through posix_memalign.
    if (alignment > sizeof(void*)) {
        // A zero-size request asks for one byte, so each new still returns a distinct non-null
        // pointer.
        if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0)
            p = nullptr;
    } else {
        p = std::malloc(size == 0 ? 1 : size);
    }
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* allocateOrNull(std::size_t size, std::size_t alignment = 0) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
}

long long newCallCount()
{
    return newCalls.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}
// Every delete form ignores size and alignment, because free releases blocks from both malloc and
// posix_memalign.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
