#pragma once

#include "check/move_playback.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class World;

// The check's moves spread over the machine's cores: one playback (a stage of its own) per
// worker, all reading the same tower, which nobody writes while they play.
class MoveWorkers {
public:
    // count 0: one worker per core.
    MoveWorkers(const World& tower, unsigned count);

    // The playback of the calling thread, for the check's own moves between the waves.
    MovePlayback& first() { return *playbacks.front(); }
    size_t count() const { return playbacks.size(); }

    // work(index, playback) for every index below `items`, each index once, spread over
    // the workers; returns when all are done. What work writes must be its index's own.
    // An exception thrown by work is thrown again here, after every worker has stopped.
    void forEach(size_t items, const std::function<void(size_t, MovePlayback&)>& work);

    // work(playback) on a thread of its own for every worker but the first, while own()
    // runs on the calling thread (with the first playback, if it plays); returns when all
    // have returned. own must see to it that the workers return, and must be able to do all
    // the work alone: where no thread can be started, there are none. Neither may throw.
    void alongside(const std::function<void(MovePlayback&)>& work, const std::function<void()>& own);

private:
    std::vector<std::unique_ptr<MovePlayback>> playbacks;
};
