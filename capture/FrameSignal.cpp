#include "FrameSignal.h"

namespace kestrik {

void FrameSignal::Notify()
{
    {
        MutexLock hold(lock);
        notified = true;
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

bool FrameSignal::Idle()
{
    MutexLock hold(lock);
    return waiting && !notified;
}

} // namespace kestrik
