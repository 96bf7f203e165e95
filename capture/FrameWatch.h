// Whether a running capture's frames have stopped arriving: the frames the
// observer received (complete or not) have not moved for the stall time,
// although the camera free-runs. A camera that waits for a trigger may send
// nothing for as long as its trigger stays away, and is never called
// stalled.
//
// Thread context: one thread at a time (the session's, under its lock).
// Reads counters the camera thread writes; never waits.

#ifndef KESTRIK_CAPTURE_FRAMEWATCH_H
#define KESTRIK_CAPTURE_FRAMEWATCH_H

#include <chrono>
#include <cstdint>
#include <string>

#include "ResetTiming.h"

namespace kestrik {

// The least time without a frame that counts as a stall.
inline constexpr std::chrono::milliseconds kFrameStallTimeout{5000};
// A camera slower than that stalls only after this many of its frame
// periods without a frame.
inline constexpr int kFrameStallPeriods = 3;
// The longest stall time, however slow the camera reads back.
inline constexpr std::chrono::hours kLongestFrameStall{24 * 365};

class FrameWatch {
public:
    // A capture started at `now`, with `frames` received so far. trigger,
    // frameRate and exposureTime are the camera's read back at the start
    // ("On, Software", Hz, µs; empty where it has no such feature): the
    // camera free-runs unless its trigger mode reads "On" (or anything but
    // "Off"), and its frame period is the longer of the frame rate's and the
    // exposure's.
    void Start(uint64_t frames, ResetTiming::TimePoint now, const std::string& trigger,
        const std::string& frameRate, const std::string& exposureTime);
    // Stops watching, until the next Start.
    void Stop() { watching = false; }

    // At `now`, with `frames` received so far: true when none arrived for
    // the stall time while the camera free-runs (the watch then starts
    // over from now). A frame received since the last call starts it over.
    bool Stalled(uint64_t frames, ResetTiming::TimePoint now);
    // Whether a frame arrived since the last Start: taken once.
    bool TakeArrived();

private:
    bool watching = false;
    bool arrived = false;
    uint64_t seen = 0;
    ResetTiming::TimePoint since{};
    std::chrono::nanoseconds timeout{kFrameStallTimeout};
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMEWATCH_H
