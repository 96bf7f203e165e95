// Events a second, over the last whole second: a count that only grows,
// looked at now and then (the info queries, on any host thread), gives the
// rate of the last window of at least a second that ended.

#ifndef KESTRIK_CAPTURE_RATEMETER_H
#define KESTRIK_CAPTURE_RATEMETER_H

#include <chrono>
#include <cstdint>

#include "Mutex.h"

namespace kestrik {

class RateMeter {
public:
    using Clock = std::chrono::steady_clock;

    // The rate of the last window that ended; a window ends at the first
    // look a second or more after it began. 0 until one has.
    double Rate(uint64_t count, Clock::time_point now) EXCLUDES(lock);

private:
    Mutex lock;
    bool started GUARDED_BY(lock) = false;
    Clock::time_point windowStart GUARDED_BY(lock){};
    uint64_t countAtStart GUARDED_BY(lock) = 0;
    double rate GUARDED_BY(lock) = 0.0;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_RATEMETER_H
