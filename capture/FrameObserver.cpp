#include "FrameObserver.h"

#include <algorithm>
#include <utility>

#include "FrameImage.h"
#include "PixelCopy.h"
#include "PixelFormats.h"

namespace kestrik {

using vmb::FramePtr;

namespace {

// How far back a frame ID may lie behind the last kept one and still count
// as older. Overlapping notifications are a few frames apart at most; an ID
// far behind is a counter that wrapped (GigE block IDs are 16 bits), and
// that frame is new.
constexpr VmbUint64_t kReorderWindow = 256;

bool OlderThan(VmbUint64_t id, VmbUint64_t lastKept)
{
    return id <= lastKept && lastKept - id <= kReorderWindow;
}

} // namespace

void RecordShown(
    FrameCounts& counts, const DeliveredFrame& frame, std::chrono::steady_clock::time_point now)
{
    counts.delivered.fetch_add(1, std::memory_order_relaxed);
    counts.shownId.store(frame.id, std::memory_order_relaxed);
    counts.shownTimestamp.store(frame.timestamp, std::memory_order_relaxed);
    counts.shownAgeNanoseconds.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - frame.arrival).count(),
        std::memory_order_relaxed);
}

FrameObserver::FrameObserver(const vmb::CameraPtr& camera, std::shared_ptr<FrameCounts> frameCounts,
    std::shared_ptr<FrameSignal> frameSignal, std::size_t frames)
    : IFrameObserver(camera)
    , FrameReceiver(camera)
    , refusedFrames(std::max(frames, kRefusedSlots))
    , counts(std::move(frameCounts))
    , signal(std::move(frameSignal))
{ }

FrameObserver::~FrameObserver() = default;

void FrameObserver::GiveBack(const FramePtr& frame) noexcept
{
    counts->dropped.fetch_add(1, std::memory_order_relaxed);
    Requeue(frame);
}

void FrameObserver::Requeue(const FramePtr& frame, bool counted) noexcept
{
    VmbErrorType result = VmbErrorInternalFault;
    bool thrown = false;
    try {
        ModulePtr module;
        {
            MutexLock lock(framesLock);
            module = Module();
        }
        if (SP_ISNULL(module)) {
            return; // let go with the capture
        }
        result = SP_ACCESS(module)->QueueFrame(frame);
    } catch (...) {
        thrown = true; // as a refusal: tried again
    }
    if (result == VmbErrorSuccess) {
        return;
    }
    // Refused: a frame not queued again is gone for good, and once every
    // frame announced is gone none arrives. Refused as an invalid call (its
    // notification still in progress, a stop under way) or thrown, it waits
    // here for the next try; any other answer says the camera's handle is
    // gone, which takes no frame again.
    MutexLock lock(framesLock);
    if (released) {
        return;
    }
    if (!counted) {
        counts->refused.fetch_add(1, std::memory_order_relaxed);
    }
    const bool again = thrown || result == VmbErrorInvalidCall;
    if (again && refusedCount < refusedFrames.size()) {
        refusedFrames[refusedCount++] = frame;
        refusedWaiting.store(true, std::memory_order_release);
    }
}

bool FrameObserver::RequeueRefused() noexcept
{
    if (!refusedWaiting.load(std::memory_order_acquire)) {
        return false;
    }
    // A frame's give-back may be refused again: they are queued in turns of
    // kRefusedSlots, on the stack, so that this allocates nothing.
    std::array<FramePtr, kRefusedSlots> frames;
    std::size_t taken = 0;
    {
        MutexLock lock(framesLock);
        for (; taken < refusedCount && taken < kRefusedSlots; ++taken) {
            frames[taken] = refusedFrames[taken];
            SP_RESET(refusedFrames[taken]);
        }
        // Those beyond this turn move to the front and wait for the next.
        for (std::size_t i = taken; i < refusedCount; ++i) {
            refusedFrames[i - taken] = refusedFrames[i];
            SP_RESET(refusedFrames[i]);
        }
        refusedCount -= taken;
        refusedWaiting.store(refusedCount != 0, std::memory_order_release);
    }
    for (std::size_t i = 0; i < taken; ++i) {
        Requeue(frames[i], true);
    }
    return refusedWaiting.load(std::memory_order_acquire);
}

FrameObserver::Taken::Taken(Taken&& other) noexcept
    : owner(std::exchange(other.owner, nullptr))
{
    std::swap(held, other.held);
}

FrameObserver::Taken& FrameObserver::Taken::operator=(Taken&& other) noexcept
{
    if (this != &other) {
        Taken gone(std::move(*this));
        owner = std::exchange(other.owner, nullptr);
        std::swap(held, other.held);
    }
    return *this;
}

FrameObserver::Taken::~Taken()
{
    if (owner != nullptr && !SP_ISNULL(held.frame)) {
        owner->GiveBack(held.frame);
    }
}

FrameShape FrameObserver::Taken::Shape() const
{
    return FrameShape{held.width, held.height, held.format, held.arrival};
}

void FrameObserver::FrameReceived(const FramePtr pFrame)
{
    // Their notifications began before this one: over by now, but for
    // notifications that overlap.
    RequeueRefused();
    try {
        // The status first; a frame arriving while one is held goes back
        // unread, unless a newer one is to take its place.
        VmbFrameStatusType status = VmbFrameStatusInvalid;
        if (pFrame->GetReceiveStatus(status) != VmbErrorSuccess
            || status != VmbFrameStatusComplete) {
            counts->incomplete.fetch_add(1, std::memory_order_relaxed);
            GiveBack(pFrame);
            return;
        }
        counts->arrived.fetch_add(1, std::memory_order_relaxed);
        const bool newest = newestFrame.load(std::memory_order_relaxed);
        if (!newest && framePending.load(std::memory_order_acquire)) {
            GiveBack(pFrame);
            return;
        }
        Held candidate;
        candidate.arrival = std::chrono::steady_clock::now();
        VmbUint32_t imageSize = 0;
        VmbUchar_t* image = nullptr;
        VmbPixelFormatType format = VmbPixelFormatMono8;
        const bool readable = ImageRoom(*SP_ACCESS(pFrame), image, imageSize)
            && pFrame->GetWidth(candidate.width) == VmbErrorSuccess
            && pFrame->GetHeight(candidate.height) == VmbErrorSuccess
            && pFrame->GetPixelFormat(format) == VmbErrorSuccess
            && pFrame->GetFrameID(candidate.id) == VmbErrorSuccess
            && pFrame->GetTimestamp(candidate.timestamp) == VmbErrorSuccess;
        const std::optional<PixelLayout> layout = LayoutOfFormat(format);
        if (!readable || !layout) {
            GiveBack(pFrame);
            return;
        }
        candidate.format = *layout;
        const uint64_t bytes
            = uint64_t{candidate.width} * candidate.height * CameraBytesPerPixel(candidate.format);
        if (bytes == 0 || bytes > imageSize) {
            GiveBack(pFrame);
            return;
        }
        candidate.image = image;
        candidate.frame = pFrame;
        bool kept = false;
        {
            MutexLock lock(framesLock);
            const bool fresh = !released && !(keptAny && OlderThan(candidate.id, lastKeptId));
            const bool free = SP_ISNULL(held.frame);
            if (fresh && (free || newest)) {
                // Swapped, not copied: the frame the slot held, if any, is
                // given back below, outside the lock, exactly once.
                std::swap(held, candidate);
                keptAny = true;
                lastKeptId = held.id;
                framePending.store(true, std::memory_order_release);
                kept = true;
            }
        }
        if (!SP_ISNULL(candidate.frame)) {
            GiveBack(candidate.frame);
        }
        if (kept && signal) {
            signal->Notify();
        }
    } catch (...) {
        GiveBack(pFrame);
    }
}

bool FrameObserver::DeliverFrame(const HostImage& destination, DeliveredFrame* delivered)
{
    return DeliverTaken(TakeHeld(), destination, delivered);
}

FrameObserver::Taken FrameObserver::TakeHeld()
{
    RequeueRefused();
    Taken taken;
    if (!framePending.load(std::memory_order_acquire)) {
        return taken;
    }
    {
        // The frame and its mark leave together: a notification that keeps
        // the next frame while this one is copied marks that one pending.
        MutexLock lock(framesLock);
        std::swap(taken.held, held);
        framePending.store(false, std::memory_order_release);
    }
    if (!SP_ISNULL(taken.held.frame)) {
        taken.owner = this;
    }
    return taken;
}

bool FrameObserver::DeliverTaken(
    Taken taken, const HostImage& destination, DeliveredFrame* delivered)
{
    if (!taken) {
        return false;
    }
    Held frame;
    std::swap(frame, taken.held);
    taken.owner = nullptr;
    const bool shown = Matches(frame.format, destination.pixelType);
    if (shown) {
        CopyToHost(CameraImage{frame.image, frame.width, frame.height, frame.format}, destination);
        const DeliveredFrame record{frame.id, frame.timestamp, frame.arrival};
        if (delivered != nullptr) {
            *delivered = record;
        } else {
            RecordShown(*counts, record, std::chrono::steady_clock::now());
        }
        Requeue(frame.frame);
    } else {
        // The camera's format changed after this cook's pixel type was
        // announced: the frame is not shown.
        GiveBack(frame.frame);
    }
    return shown;
}

void FrameObserver::DropHeldArrivedBy(std::chrono::steady_clock::time_point by)
{
    Held frame;
    {
        MutexLock lock(framesLock);
        if (SP_ISNULL(held.frame) || held.arrival > by) {
            return;
        }
        std::swap(frame, held);
        framePending.store(false, std::memory_order_release);
    }
    GiveBack(frame.frame);
}

void FrameObserver::ReleaseFrames()
{
    Held frame;
    ModulePtr module;
    std::vector<FramePtr> refused;
    {
        MutexLock lock(framesLock);
        released = true;
        std::swap(frame, held);
        framePending.store(false, std::memory_order_release);
        // Released: no frame waits here again, so the slots go too.
        refused.swap(refusedFrames);
        refusedCount = 0;
        refusedWaiting.store(false, std::memory_order_release);
        // The camera (or its stream) holds the frames it announced and they
        // hold this observer: when the camera could not revoke them (a
        // device that has gone), this link is the one left to break.
        module = Module();
        SP_RESET(Module());
    }
    // Dropped outside the lock: they may be the last references to the
    // camera and its frames.
}

} // namespace kestrik
