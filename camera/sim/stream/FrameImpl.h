// The runtime's state behind a Frame.

#ifndef KESTRIK_SIM_STREAM_FRAMEIMPL_H
#define KESTRIK_SIM_STREAM_FRAMEIMPL_H

#include <memory>

#include "core/State.h"

namespace kestrik::sim {

// Where a frame is, seen from the runtime.
enum class FramePlace {
    Outside, // with the observer (or kept back by an ended capture)
    Queued, // in the input queue
    Filling, // the device's acquisition thread writes it
    HandedOver, // filled, waiting for a notification thread
    Notifying, // in a notification (which may have queued it again, see Queued)
};

} // namespace kestrik::sim

struct AVT::VmbAPI::Frame::Impl {
    Impl(kestrik::sim::State* s, uint64_t owner, VmbUint32_t size, IFrameObserverPtr o)
        : state(s)
        , cameraObject(owner)
        , observer(std::move(o))
        , buffer(new VmbUchar_t[size])
        , bufferSize(size)
    { }

    kestrik::sim::State* state;
    uint64_t cameraObject; // the Camera object that announced the frame
    // The frame's observer, held strongly: a held frame keeps it (and the
    // camera it holds) alive after revoking. Set at announcement, not changed.
    const IFrameObserverPtr observer;
    // The image buffer, of the acquisition's "PayloadSize". Its content is
    // undefined until filled, as the vendor's, and it is never cleared.
    const std::unique_ptr<VmbUchar_t[]> buffer;
    const VmbUint32_t bufferSize;

    // Guarded by State::mutex.
    bool announced = true; // false once revoked
    kestrik::sim::FramePlace place = kestrik::sim::FramePlace::Outside;
    bool inNotification = false; // the frame's notification lock is held
    // Given back by its holder and refused (a stale Camera object, a stop
    // under way): out of every queue, but no observer's any more.
    bool refused = false;

    // What the C layer wrote. Written by the device's acquisition thread
    // while the frame is out of every queue and not in a notification; read
    // by whoever holds the frame afterwards. A frame never filled reads
    // Invalid with sizes 0.
    VmbFrameStatusType status = VmbFrameStatusInvalid;
    VmbUint32_t width = 0;
    VmbUint32_t height = 0;
    VmbUint32_t imageSize = 0;
    VmbPixelFormatType pixelFormat = static_cast<VmbPixelFormatType>(0);
    VmbUint64_t frameID = 0;
    VmbUint64_t timestamp = 0;
    uint64_t exposure = 0; // the device's frame number, for the call log
};

namespace kestrik::sim {

// Writes one exposure into a frame as the C layer would (see FrameFault): the
// picture of `view`, stamped with the device's clock.
void fillFrame(AVT::VmbAPI::Frame::Impl& frame, uint64_t frameNumber, const Runtime::Region& view,
    PixelFormat format, const FrameFault& fault, uint64_t timestamp);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_STREAM_FRAMEIMPL_H
