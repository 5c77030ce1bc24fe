#include "check/move_workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// A thread the system refuses is one worker fewer: the calling thread's own share grows.
void startThread(std::vector<std::thread>& threads, std::function<void()> body)
{
    try {
        threads.emplace_back(std::move(body));
    } catch (const std::system_error&) {
    }
}
}

MoveWorkers::MoveWorkers(const World& tower, unsigned count)
{
    const unsigned wanted = count != 0 ? count : std::thread::hardware_concurrency();
    // A stage is a play state with two bodies of no mesh, cheap beside the moves it plays:
    // one worker a core.
    const unsigned workers = std::max(1u, wanted);
    for (unsigned i = 0; i < workers; ++i)
        playbacks.push_back(std::make_unique<MovePlayback>(tower));
}

void MoveWorkers::forEach(size_t items, const std::function<void(size_t, MovePlayback&)>& work)
{
    const size_t workers = std::min(playbacks.size(), items);
    if (workers <= 1) {
        for (size_t i = 0; i < items; ++i)
            work(i, first());
        return;
    }
    // Indices are handed out one at a time: the moves from one place can cost a hundred
    // times those from another.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&](MovePlayback& playback) {
        try {
            for (size_t i = next++; i < items; i = next++)
                work(i, playback);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = items; // the others stop at their next index
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        startThread(threads, [&run, &playback = *playbacks[w]] { run(playback); });
    run(first());
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void MoveWorkers::alongside(const std::function<void(MovePlayback&)>& work, const std::function<void()>& own)
{
    std::vector<std::thread> threads;
    for (size_t w = 1; w < playbacks.size(); ++w)
        startThread(threads, [&work, &playback = *playbacks[w]] { work(playback); });
    own();
    for (std::thread& thread : threads)
        thread.join();
}
