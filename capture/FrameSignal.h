// Tells a thread that waits for frames that one may be there: the frame
// observer notifies it when it keeps a frame, the host's cook when it has
// taken what the waiting thread made, so that there is room again.
//
// Thread context: Notify on any thread, the camera API's among them; it
// holds the lock only to set a flag, so a notifier never waits for the
// waiter's work. Wait on one thread at a time.

#ifndef KESTRIK_CAPTURE_FRAMESIGNAL_H
#define KESTRIK_CAPTURE_FRAMESIGNAL_H

#include <chrono>
#include <condition_variable>
#include <cstdint>

#include "Mutex.h"

namespace kestrik {

class FrameSignal {
public:
    void Notify() EXCLUDES(lock);
    // Returns once notified since the last return, with the notice taken;
    // false, at once and from then on, after Cancel.
    bool Wait() EXCLUDES(lock);
    // The same, returning true also once `longest` has passed without a
    // notice.
    bool WaitFor(std::chrono::microseconds longest) EXCLUDES(lock);
    // Ends the current and every later wait.
    void Cancel() EXCLUDES(lock);
    // Whether Cancel ran: the waiter's work is to end.
    bool Cancelled() EXCLUDES(lock);
    // The notices so far.
    uint64_t Notices() EXCLUDES(lock);
    // Whether the waiter has done what the first `notices` notices told it
    // of: it took them and came back to wait, or took a later one.
    bool Done(uint64_t notices) EXCLUDES(lock);

private:
    Mutex lock;
    std::condition_variable_any changed;
    bool notified GUARDED_BY(lock) = false;
    bool cancelled GUARDED_BY(lock) = false;
    bool waiting GUARDED_BY(lock) = false;
    uint64_t given GUARDED_BY(lock) = 0; // notices so far
    uint64_t taken GUARDED_BY(lock) = 0; // of them, taken by the waiter
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMESIGNAL_H
