/*
 * Puts one thread to sleep until others give notice: several notices given before it looks wake it
 * once, and it takes them all by copying the count given into the count taken.
 */
#include "FrameSignal.h"

namespace kestrik {

void FrameSignal::Notify()
{
    {
        MutexLock hold(lock);
        notified = true;
        ++given;
    }
    changed.notify_one();
}

bool FrameSignal::Wait()
{
    MutexLock hold(lock);
    waiting = true;
    while (!notified && !cancelled) {
        changed.wait(lock);
    }
    waiting = false;
    notified = false;
    taken = given;
    return !cancelled;
}

void FrameSignal::Cancel()
{
    {
        MutexLock hold(lock);
        cancelled = true;
    }
    changed.notify_all();
}

bool FrameSignal::WaitFor(std::chrono::microseconds longest)
{
    MutexLock hold(lock);
    waiting = true;
    // Fixed before the loop, so a spurious wake cannot lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + longest;
    while (!notified && !cancelled) {
        if (changed.wait_until(lock, until) == std::cv_status::timeout) {
            break;
        }
    }
    waiting = false;
    notified = false;
    taken = given;
    return !cancelled;
}

bool FrameSignal::Cancelled()
{
    MutexLock hold(lock);
    return cancelled;
}

uint64_t FrameSignal::Notices()
{
    MutexLock hold(lock);
    return given;
}

bool FrameSignal::Done(uint64_t notices)
{
    MutexLock hold(lock);
    // Once notice 3 is taken, Done(3) stays false while the waiter works and turns true when it
    // waits again or takes notice 4.
    return taken > notices || (taken >= notices && waiting);
}

} // namespace kestrik
