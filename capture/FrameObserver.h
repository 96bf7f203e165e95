// The receiver of a camera's frames: it holds at most one completely received
// frame for the host's cook and gives every other frame straight back. A
// frame the camera API refuses to take back is kept and queued again later,
// so that none leaves circulation while capture runs.
//
// Ownership: created by StartCapture and shared between the operator (while
// its capture runs) and the camera API, whose frames each hold their
// observer. A held frame therefore keeps its observer alive: StopCapture
// lets go of it with ReleaseFrames once the camera API has stopped calling.
// The frames it holds belong to the camera API and are borrowed until
// DeliverFrame (or DeliverTaken) gives them back.

#ifndef KESTRIK_CAPTURE_FRAMEOBSERVER_H
#define KESTRIK_CAPTURE_FRAMEOBSERVER_H

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CameraApi.h"
#include "FrameReceiver.h"
#include "FrameSignal.h"
#include "Images.h"
#include "Mutex.h"

namespace kestrik {

// Frames of an instance since its creation, over all its captures, and the
// frame it showed last. Shared with its observers, which may outlive it
// while the camera API holds them. Each field is read on its own, by the
// info queries on any host thread.
struct FrameCounts {
    std::atomic<uint64_t> delivered{0}; // written into a host buffer
    std::atomic<uint64_t> dropped{0}; // given back unshown
    std::atomic<uint64_t> incomplete{0}; // given back as not received completely
    std::atomic<uint64_t> arrived{0}; // received completely
    // Given back and refused by the camera API (each queued again once it
    // takes it back), counted once a give-back.
    std::atomic<uint64_t> refused{0};
    // The frame shown last: the camera's ID of it, and the time from its
    // arrival on the camera thread to the cook that wrote it.
    std::atomic<uint64_t> shownId{0};
    std::atomic<uint64_t> shownTimestamp{0}; // the camera's, in its clock's ticks
    std::atomic<int64_t> shownAgeNanoseconds{0};
};

// The frames the observers received, complete or not.
inline uint64_t FramesReceived(const FrameCounts& counts)
{
    return counts.arrived.load(std::memory_order_relaxed)
        + counts.incomplete.load(std::memory_order_relaxed);
}

// A frame written for the host: what the info channels show of it once the
// host shows it.
struct DeliveredFrame {
    VmbUint64_t id = 0;
    VmbUint64_t timestamp = 0;
    std::chrono::steady_clock::time_point arrival{};
};

// Records a delivered frame as the one shown last, at the moment now.
void RecordShown(
    FrameCounts& counts, const DeliveredFrame& frame, std::chrono::steady_clock::time_point now);

// The size and format of a frame held for the host, and when it arrived.
struct FrameShape {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelLayout format = PixelLayout::Mono8;
    std::chrono::steady_clock::time_point arrival{};
};

class FrameObserver : public FrameReceiver {
private:
    // What a notification read of its frame; its own until the frame is kept.
    struct Held {
        vmb::FramePtr frame;
        const uint8_t* image = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        PixelLayout format = PixelLayout::Mono8;
        VmbUint64_t id = 0;
        VmbUint64_t timestamp = 0;
        std::chrono::steady_clock::time_point arrival{};
    };

public:
    // The frame taken out of the observer for one delivery, with what its
    // notification read of it: the taker's alone, on one thread, until
    // DeliverTaken. One that goes out of scope undelivered is given back
    // unshown, counted dropped. It must not outlive its observer.
    class Taken {
    public:
        Taken() = default;
        Taken(Taken&& other) noexcept;
        Taken& operator=(Taken&& other) noexcept;
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;
        ~Taken();

        // Whether a frame was taken.
        explicit operator bool() const { return owner != nullptr; }
        // Its size, format and arrival; only when a frame was taken.
        FrameShape Shape() const;

    private:
        friend class FrameObserver;
        FrameObserver* owner = nullptr;
        Held held;
    };

    // camera: the camera whose frames are given back (on Vimba X through
    // its first stream: the camera must be open). counts: where this
    // observer counts its frames. signal, when set, is notified each time a
    // frame is kept. frames: how many frames the capture announces, so that
    // each of them can wait to be queued again at once.
    FrameObserver(const vmb::CameraPtr& camera, std::shared_ptr<FrameCounts> counts,
        std::shared_ptr<FrameSignal> signal = nullptr, std::size_t frames = 0);

    // Camera thread; notifications may overlap. Keeps the frame when none is
    // held, it was received completely, its reported size fits its image and
    // its format can be shown, and it is not older than the frame last kept;
    // otherwise gives it back at once. With SetNewest on, a frame that
    // passes these checks while one is held takes its place, and the held
    // one is given back. First queues again the frames whose give-back was
    // refused (see RequeueRefused). Allocates nothing, never waits for the
    // host (framesLock is only ever held around a few assignments) and lets
    // no exception out.
    void FrameReceived(const vmb::FramePtr pFrame) override;

    // Any thread: whether a newer frame replaces the one held (the newest
    // frame for each cook) or is given back (the first frame after the last
    // delivery). From the next notification on.
    void SetNewest(bool newest) { newestFrame.store(newest, std::memory_order_relaxed); }

    ~FrameObserver() override;

    // One thread at a time, a host thread or the node's own. When a frame
    // is held and its format matches destination's pixel type, writes it
    // into destination (see CopyToHost); gives the held frame back either
    // way. True when destination was written. Without delivered, the frame
    // is recorded as shown at once; with it, what it takes to record it
    // later is written there instead.
    bool DeliverFrame(const HostImage& destination, DeliveredFrame* delivered = nullptr);

    // One thread at a time, as DeliverFrame, in two steps: takes the frame
    // held now out of the observer (nothing when none is held), so that the
    // destination can be made for exactly its shape; the next frame may be
    // kept meanwhile. DeliverTaken then writes it as DeliverFrame does and
    // gives it back.
    Taken TakeHeld() EXCLUDES(framesLock);
    bool DeliverTaken(
        Taken taken, const HostImage& destination, DeliveredFrame* delivered = nullptr);

    // Any thread: gives the held frame back unshown, counted as dropped, if
    // it arrived at or before `by`.
    void DropHeldArrivedBy(std::chrono::steady_clock::time_point by) EXCLUDES(framesLock);

    // Any thread: queues again the frames whose give-back the camera API
    // refused (a frame given back while its notification was still in
    // progress; a stop under way), keeping those it refuses again. A frame
    // refused once is the observer's until it is taken back or the capture
    // is let go; a notification, each delivery and the host's cook call
    // this, so that no frame leaves circulation while capture runs. Costs
    // one atomic read when none waits. True when frames still wait.
    bool RequeueRefused() noexcept EXCLUDES(framesLock);
    // Any thread: whether refused frames wait to be queued again.
    bool RefusedWaiting() const { return refusedWaiting.load(std::memory_order_acquire); }

    // Host thread, once the camera API has stopped calling: lets go of the
    // held frame and the refused ones and refuses every later one, so that neither the frame nor
    // this observer outlives the capture.
    void ReleaseFrames();

private:
    // Frames refused at once that wait to be queued again: at least this
    // many, and as many as the capture announces.
    static constexpr std::size_t kRefusedSlots = 8;

    // Gives a frame back to the camera and counts it dropped.
    void GiveBack(const vmb::FramePtr& frame) noexcept;
    // Queues a frame again, unless the camera has been let go; a refused
    // frame waits for RequeueRefused (counted refused unless it was
    // already).
    void Requeue(const vmb::FramePtr& frame, bool counted = false) noexcept EXCLUDES(framesLock);

    // Guards held and the fields below, and the base's pointer to what frames
    // are queued again through (Module()), which ReleaseFrames lets go.
    Mutex framesLock;
    // A frame is held for the cook: true exactly while held.frame is set.
    // Written only under framesLock, together with held; read without it so
    // that a notification can refuse a frame, and an idle cook return,
    // without taking the lock.
    std::atomic<bool> framePending{false};
    std::atomic<bool> newestFrame{false};
    Held held GUARDED_BY(framesLock);
    bool released GUARDED_BY(framesLock) = false; // ReleaseFrames ran
    // Frames given back and refused, the first refusedCount of the slots.
    // Sized at construction; never grows, so a notification allocates
    // nothing.
    std::vector<vmb::FramePtr> refusedFrames GUARDED_BY(framesLock);
    std::size_t refusedCount GUARDED_BY(framesLock) = 0;
    // refusedCount is not 0; written under framesLock, read without it.
    std::atomic<bool> refusedWaiting{false};
    bool keptAny GUARDED_BY(framesLock) = false;
    VmbUint64_t lastKeptId GUARDED_BY(framesLock) = 0;
    const std::shared_ptr<FrameCounts> counts;
    const std::shared_ptr<FrameSignal> signal;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMEOBSERVER_H
