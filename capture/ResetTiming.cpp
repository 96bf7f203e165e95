/*
 * Pauses a reset on a condition variable that another thread can signal, and supplies the real
 * clock.
 */
#include "ResetTiming.h"

namespace kestrik {

void Interruption::Interrupt()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        interrupted = true;
    }
    changed.notify_all();
}

bool Interruption::Interrupted()
{
    std::lock_guard<std::mutex> lock(mutex);
    return interrupted;
}

bool Interruption::WaitFor(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The flag is tested before sleeping and after each wake, so an earlier Interrupt returns true
    // at once and a spurious wake does not end the pause.
    return changed.wait_for(lock, duration, [this] { return interrupted; });
}

namespace {

class SystemResetTiming final : public ResetTiming {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    bool Pause(std::chrono::milliseconds duration, Interruption& interruption) override
    {
        return interruption.WaitFor(duration);
    }
};

} // namespace

ResetTiming& ResetTiming::System()
{
    static SystemResetTiming timing;
    return timing;
}

} // namespace kestrik
