// The leak check at exit must finish while a thread holds a library's thread-local
// block that starts 16 bytes into a page. The suite's sanitizer options decide it:
// with the runtime's old glibc guess on, the check's tracer dies and the test fails
// although nothing leaked.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using TouchFn = char* (*)();

constexpr std::uintptr_t pageSize = 4096;
constexpr std::uintptr_t oldGlibcHeaderSize = 16;
constexpr int maxTries = 4000;
constexpr useconds_t waitMicros = 50;

enum Probe { ProbeRunning, ProbeMissed, ProbeFound };

TouchFn touch = nullptr;
std::atomic<int> probe{ProbeRunning};
// Small blocks that move the next thread's block along; kept so they are not leaks.
std::array<void*, maxTries> shifts{};

void* holdIfOnTheEdge(void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(touch());
    if (at % pageSize == oldGlibcHeaderSize) {
        probe = ProbeFound;
        for (;;) pause();  // still alive when the leak check runs at exit
    }
    probe = ProbeMissed;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touch = reinterpret_cast<TouchFn>(dlsym(library, "touchLateThreadLocal"));
    if (!touch) {
        std::fprintf(stderr, "no touchLateThreadLocal in %s\n", argv[1]);
        return 2;
    }
    for (int i = 0; i < maxTries && probe != ProbeFound; ++i) {
        probe = ProbeRunning;
        pthread_t thread;
        if (pthread_create(&thread, nullptr, holdIfOnTheEdge, nullptr) != 0) {
            std::fprintf(stderr, "could not start a thread\n");
            return 2;
        }
        while (probe == ProbeRunning) usleep(waitMicros);
        if (probe == ProbeMissed) pthread_join(thread, nullptr);
        shifts[i] = std::malloc(oldGlibcHeaderSize + 8);
    }
    if (probe != ProbeFound) {
        // Nothing to prove on this allocator; say so rather than pass silently.
        std::puts("no thread-local block landed 16 bytes into a page");
        return 77;
    }
    std::puts("a thread-local block starts 16 bytes into a page; leak check follows at exit");
    return 0;
}
