// Tells a thread that waits for frames that one may be there: the frame
// observer notifies it when it keeps a frame, the host's cook when it has
// taken what the waiting thread made, so that there is room again.
//
// Thread context: Notify on any thread, the camera API's among them; it
// holds the lock only to set a flag, so a notifier never waits for the
// waiter's work. Wait on one thread at a time.

#ifndef KESTRIK_CAPTURE_FRAMESIGNAL_H
#define KESTRIK_CAPTURE_FRAMESIGNAL_H

#include <condition_variable>

#include "Mutex.h"

namespace kestrik {

class FrameSignal {
public:
    void Notify() EXCLUDES(lock);
    // Returns once notified since the last return, with the notice taken;
    // false, at once and from then on, after Cancel.
    bool Wait() EXCLUDES(lock);
    // Ends the current and every later wait.
    void Cancel() EXCLUDES(lock);
    // Whether the waiter waits with no notice to take: it has done all it
    // was told of.
    bool Idle() EXCLUDES(lock);

private:
    Mutex lock;
    std::condition_variable_any changed;
    bool notified GUARDED_BY(lock) = false;
    bool cancelled GUARDED_BY(lock) = false;
    bool waiting GUARDED_BY(lock) = false;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMESIGNAL_H
