/*
 * Turns a growing count into events a second by differencing it between looks at least a second
 * apart.
 */
#include "RateMeter.h"

namespace kestrik {

double RateMeter::Rate(uint64_t count, Clock::time_point now)
{
    MutexLock hold(lock);
    if (!started) {
        started = true;
        windowStart = now;
        countAtStart = count;
        return rate;
    }
    const std::chrono::duration<double> elapsed = now - windowStart;
    if (elapsed.count() >= 1.0) {
        // Going from 100 to 160 in 1.5 seconds gives 40.
        rate = static_cast<double>(count - countAtStart) / elapsed.count();
        windowStart = now;
        countAtStart = count;
    }
    return rate;
}

} // namespace kestrik
