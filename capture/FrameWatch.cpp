#include "FrameWatch.h"

#include <algorithm>
#include <cstdlib>

namespace kestrik {

namespace {

// A positive number read back as text, or 0.
double Positive(const std::string& text)
{
    if (text.empty()) {
        return 0.0;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && value > 0.0 ? value : 0.0;
}

} // namespace

void FrameWatch::Start(uint64_t frames, ResetTiming::TimePoint now, const std::string& trigger,
    const std::string& frameRate, const std::string& exposureTime)
{
    // Without trigger features, or with the frame-start trigger off, the
    // camera sends frames by itself.
    watching = trigger.empty() || trigger.rfind("Off", 0) == 0;
    arrived = false;
    seen = frames;
    since = now;
    double period = 0.0; // seconds
    if (const double rate = Positive(frameRate); rate > 0.0) {
        period = 1.0 / rate;
    }
    period = std::max(period, Positive(exposureTime) / 1e6);
    // A read-back of a rate near 0 or an exposure near the double's limit
    // (infinite, or beyond what nanoseconds hold) waits the longest.
    const double periods = period * kFrameStallPeriods;
    const double longest = std::chrono::duration<double>(kLongestFrameStall).count();
    timeout = !(periods < longest) ? std::chrono::nanoseconds(kLongestFrameStall)
                                   : std::max<std::chrono::nanoseconds>(kFrameStallTimeout,
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::duration<double>(periods)));
}

bool FrameWatch::Stalled(uint64_t frames, ResetTiming::TimePoint now)
{
    if (frames != seen) {
        seen = frames;
        since = now;
        arrived = true;
        return false;
    }
    if (!watching || now - since < timeout) {
        return false;
    }
    since = now;
    return true;
}

bool FrameWatch::TakeArrived()
{
    const bool taken = arrived;
    arrived = false;
    return taken;
}

} // namespace kestrik
