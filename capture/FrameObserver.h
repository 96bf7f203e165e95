// The receiver of a camera's frames: it holds at most one completely received
// frame for the host's cook and gives every other frame straight back.
//
// Ownership: created by StartCapture and shared between the operator (while
// its capture runs) and the camera API, whose frames each hold their
// observer. A held frame therefore keeps its observer alive: StopCapture
// lets go of it with ReleaseFrames once the camera API has stopped calling.
// The frames it holds belong to the camera API and are borrowed until
// DeliverFrame gives them back.

#ifndef KESTRIK_CAPTURE_FRAMEOBSERVER_H
#define KESTRIK_CAPTURE_FRAMEOBSERVER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Images.h"
#include "Mutex.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik {

// Frames of an instance since its creation, over all its captures. Shared
// with its observers, which may outlive it while the camera API holds them.
struct FrameCounts {
    std::atomic<uint64_t> delivered{0}; // written into a host buffer
    std::atomic<uint64_t> dropped{0}; // given back unshown
};

class FrameObserver : virtual public AVT::VmbAPI::IFrameObserver {
public:
    // camera: the camera whose frames are given back. counts: where this
    // observer counts its frames.
    FrameObserver(const AVT::VmbAPI::CameraPtr& camera, std::shared_ptr<FrameCounts> counts);

    // Camera thread; notifications may overlap. Keeps the frame when none is
    // held, it was received completely, its reported size fits its image and
    // its format can be shown, and it is not older than the frame last kept;
    // otherwise gives it back at once. Allocates nothing, never waits for the
    // host (framesLock is only ever held around a few assignments) and lets
    // no exception out.
    void FrameReceived(const AVT::VmbAPI::FramePtr pFrame) override;

    ~FrameObserver() override;

    // Host thread, one at a time. When a frame is held
    // and its format matches destination's pixel type, writes it into
    // destination (see CopyToHost); gives the held frame back either way.
    // True when destination was written.
    bool DeliverFrame(const HostImage& destination);

    // Host thread, once the camera API has stopped calling: lets go of the
    // held frame and refuses every later one, so that neither the frame nor
    // this observer outlives the capture.
    void ReleaseFrames();

private:
    // What a notification read of its frame; its own until the frame is kept.
    struct Held {
        AVT::VmbAPI::FramePtr frame;
        const uint8_t* image = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        PixelLayout format = PixelLayout::Mono8;
    };

    // Gives a frame back to the camera and counts it dropped.
    void GiveBack(const AVT::VmbAPI::FramePtr& frame) noexcept;
    // Queues a frame again, unless the camera has been let go.
    void Requeue(const AVT::VmbAPI::FramePtr& frame) noexcept;

    // Guards held and the fields below, and the base's camera pointer, which
    // ReleaseFrames lets go.
    Mutex framesLock;
    // A frame is held for the cook: true exactly while held.frame is set.
    // Written only under framesLock, together with held; read without it so
    // that a notification can refuse a frame, and an idle cook return,
    // without taking the lock.
    std::atomic<bool> framePending{false};
    Held held GUARDED_BY(framesLock);
    bool released GUARDED_BY(framesLock) = false; // ReleaseFrames ran
    bool keptAny GUARDED_BY(framesLock) = false;
    VmbUint64_t lastKeptId GUARDED_BY(framesLock) = 0;
    const std::shared_ptr<FrameCounts> counts;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMEOBSERVER_H
