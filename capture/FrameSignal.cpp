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
    while (!notified && !cancelled) {
        changed.wait(lock);
    }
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

} // namespace kestrik
