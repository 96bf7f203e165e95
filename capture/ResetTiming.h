// Time as the device reset sees it: the clock that bounds the wait for the
// reset command, the pause between polls of it, and the pause between
// stopping and restarting capture. Every pause can be cut short.
// The product uses System(); tests pass their own so that a reset need not
// take seconds of real time.

#ifndef KESTRIK_CAPTURE_RESETTIMING_H
#define KESTRIK_CAPTURE_RESETTIMING_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kestrik {

// A signal that cuts a pause short: set once by any thread, read by the one
// that pauses.
class Interruption {
public:
    void Interrupt();
    bool Interrupted();
    // Blocks until duration has passed or Interrupt was called. True when
    // interrupted.
    bool WaitFor(std::chrono::milliseconds duration);

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool interrupted = false; // guarded by mutex
};

class ResetTiming {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ResetTiming() = default;

    virtual TimePoint Now() = 0;
    // Blocks the calling thread for the given time, or until interruption
    // is interrupted. True when it was.
    virtual bool Pause(std::chrono::milliseconds duration, Interruption& interruption) = 0;

    // The steady clock, and a wait on the interruption's condition.
    static ResetTiming& System();
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_RESETTIMING_H
