// The runtime's state behind a Frame.

#ifndef KESTRIK_SIM_STREAM_FRAMEIMPL_H
#define KESTRIK_SIM_STREAM_FRAMEIMPL_H

#include <cstdint>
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
    // A frame of a capture's own making, announced by `owner` at once; or,
    // with owner 0, a frame of the Vimba X face's (made by its Frame, not yet
    // announced), whose buffer starts on a multiple of alignment.
    Impl(kestrik::sim::State* s, uint64_t owner, VmbUint32_t size, IFrameObserverPtr o,
        VmbUint32_t alignment = 1)
        : state(s)
        , cameraObject(owner)
        , observer(std::move(o))
        , buffer(new VmbUchar_t[size + (alignment > 1 ? alignment - 1 : 0)])
        , data(aligned(buffer.get(), alignment))
        , bufferSize(size)
        , announced(owner != 0)
    { }

    static VmbUchar_t* aligned(VmbUchar_t* start, VmbUint32_t alignment)
    {
        if (alignment <= 1) {
            return start;
        }
        const auto at = reinterpret_cast<std::uintptr_t>(start);
        return start + (alignment - at % alignment) % alignment;
    }

    kestrik::sim::State* state;
    // The Camera object that announced the frame; guarded by State::mutex.
    uint64_t cameraObject;
    // The frame's observer, held strongly: a held frame keeps it (and the
    // camera it holds) alive after revoking. Set at announcement, not changed
    // (a frame of the Vimba X face's: at its announcement, and null for one
    // announced without an observer); guarded by State::mutex.
    IFrameObserverPtr observer;
    // The image buffer, of the acquisition's "PayloadSize" (data: its
    // aligned start). Its content is undefined until filled, as the
    // vendor's, and it is never cleared.
    const std::unique_ptr<VmbUchar_t[]> buffer;
    VmbUchar_t* const data;
    const VmbUint32_t bufferSize;
    // The Vimba X face's Frame of this frame, while announced (the face's
    // own type, opaque here): what its observer is given. Dropped at revoking,
    // once no lock is held; guarded by State::mutex.
    std::shared_ptr<void> faceFrame;

    // Guarded by State::mutex.
    bool announced; // false once revoked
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
    VmbUint32_t offsetX = 0;
    VmbUint32_t offsetY = 0;
    VmbUint32_t imageSize = 0;
    VmbPixelFormatType pixelFormat = static_cast<VmbPixelFormatType>(0);
    VmbUint64_t frameID = 0;
    VmbUint64_t timestamp = 0;
    uint64_t exposure = 0; // the device's frame number, for the call log
};

namespace kestrik::sim {

// Writes one exposure into a frame as the C layer would (see FrameFault): the
// picture of `view`, stamped with the device's clock, and chunkBytes of
// chunk data (kChunkByte) after the image of a complete frame, as far as the
// buffer holds them.
inline constexpr VmbUchar_t kChunkByte = 0xC7;
void fillFrame(AVT::VmbAPI::Frame::Impl& frame, uint64_t frameNumber, const Runtime::Region& view,
    PixelFormat format, const FrameFault& fault, uint64_t timestamp, uint32_t chunkBytes);

// Inside the frame's notification, where the step asked to be held in a
// call on the frame (its first call, or its GetImage with imageQuery): waits
// there until released. Elsewhere returns at once. Called without the lock.
void holdIfAsked(const AVT::VmbAPI::Frame::Impl* frame, bool imageQuery = false);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_STREAM_FRAMEIMPL_H
