// Time as the device reset sees it: the clock that bounds the wait for the
// reset command, and the pause between stopping and restarting capture.
// The product uses System(); tests pass their own so that a reset need not
// take seconds of real time.

#ifndef KESTRIK_CAPTURE_RESETTIMING_H
#define KESTRIK_CAPTURE_RESETTIMING_H

#include <chrono>

namespace kestrik {

class ResetTiming {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ResetTiming() = default;

    virtual TimePoint Now() = 0;
    // Blocks the calling thread for the given time.
    virtual void Wait(std::chrono::milliseconds duration) = 0;

    // The steady clock, and the platform's sleep (Sleep on Windows).
    static ResetTiming& System();
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_RESETTIMING_H
