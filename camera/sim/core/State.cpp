/*
 * Holds the process-wide runtime state and the step bookkeeping threads share through it. A
 * notification thread parks in holdAt until its ticket is released or erased, and finish records
 * the result; both, like log, need mutex held by the caller.
 */
#include "core/State.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace kestrik::sim {

thread_local NotificationContext* currentNotification = nullptr;
thread_local bool inListNotification = false;

std::atomic<int> State::liveFrames{0};
std::atomic<int> State::liveObservers{0};
std::atomic<int> State::liveCameras{0};

State& state()
{
    static State* s = new State(); // never destroyed: runtime threads may outlive main
    return *s;
}

void deadlock(const char* what)
{
    std::fprintf(stderr, "simulated camera runtime: %s would never return (deadlock)\n", what);
    std::fflush(stderr);
    std::abort();
}

void State::runBeforeHostQueueFrame()
{
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping in an empty function makes the action run once; it runs after unlocking, so it
        // can lock mutex itself.
        std::swap(action, beforeHostQueueFrame);
    }
    if (action) {
        action();
    }
}

void State::log(std::string call)
{
    // The added "(" forces a whole-name match: "Open" hits "Open(1)" but not "OpenX(1)".
    if (!throwAt.empty() && call.rfind(throwAt + "(", 0) == 0) {
        throwAt.clear();
        throw std::bad_alloc();
    }
    // Identical consecutive polls collapse into one entry.
    if (call.rfind("IsCommandDone", 0) == 0 && !calls.empty() && calls.back() == call) {
        return;
    }
    calls.push_back(std::move(call));
}

void State::finish(uint64_t ticket, StepResult result)
{
    const auto it = tickets.find(ticket);
    if (it == tickets.end()) {
        return; // a free-running frame, or a step reset() has let go
    }
    it->second.done = true;
    it->second.held = false;
    it->second.result = result;
    changed.notify_all();
}

void State::holdAt(uint64_t ticket, std::unique_lock<std::mutex>& lock)
{
    auto it = tickets.find(ticket);
    if (it == tickets.end()) {
        return;
    }
    it->second.held = true;
    changed.notify_all();
    changed.wait(lock, [&] {
        // Looked up again on each wake: wait unlocks mutex, so the ticket may be erased meanwhile,
        // invalidating the old iterator.
        it = tickets.find(ticket);
        return it == tickets.end() || it->second.released;
    });
    if (it != tickets.end()) {
        it->second.held = false;
    }
}

} // namespace kestrik::sim
