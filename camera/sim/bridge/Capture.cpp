// Capture on a camera's first stream for the Vimba X face: continuous
// acquisition with the stream's alignment and minimum, the single capture
// calls with Vimba X's refusals (flushing while capture runs, ending it from
// a frame callback, starting with fewer frames than the minimum), and the
// adapter that hands each filled frame to the face's Frame.

#include <algorithm>
#include <utility>

#include "bridge/Refs.h"
#include "device/CameraImpl.h"
#include "device/Device.h"
#include "stream/FrameImpl.h"
#include "stream/Stream.h"

namespace kestrik::sim::bridge {

namespace {

// The runtime's observer of a capture's frames: passes the face's Frame of
// each to the sink. Not a user's observer, so not counted (the face's
// observers are).
class SinkObserver : public AVT::VmbAPI::IFrameObserver {
public:
    SinkObserver(AVT::VmbAPI::CameraPtr camera, std::shared_ptr<FrameSink> s)
        : IFrameObserver(std::move(camera))
        , sink(std::move(s))
    {
        // The base class's count is taken back here, and the destructor adds one before the base
        // is destroyed, so the pair cancels out over the observer's life. Changing one without the
        // other would leave liveObservers off by one for each continuous acquisition.
        --State::liveObservers;
    }

    ~SinkObserver() override { ++State::liveObservers; }

    void FrameReceived(const AVT::VmbAPI::FramePtr pFrame) override
    {
        // The reference is copied under the lock, but the sink is called after the lock is
        // released. The copy keeps the face's frame alive during the call, and the sink may call
        // bridge functions that take the same non-recursive mutex.
        std::shared_ptr<void> faceFrame;
        {
            State& s = *pFrame->GetImpl()->state;
            std::lock_guard<std::mutex> lock(s.mutex);
            faceFrame = pFrame->GetImpl()->faceFrame;
        }
        // A frame announced without a face frame has nothing to hand on and is passed over.
        if (faceFrame) {
            sink->frameReceived(faceFrame);
        }
    }

private:
    const std::shared_ptr<FrameSink> sink;
};

// The caller must hold s.mutex. A stale camera is left to the callers: announceFrame and
// startCapture refuse it, while revokeFrame does not, so frames can still be taken back after the
// device has left.
Result handleCheck(const State& s, const AVT::VmbAPI::Camera::Impl& c)
{
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (!c.open) {
        return kBadHandle;
    }
    return kSuccess;
}

// At least 1, so a spec with a minimum of 0 still needs one announced frame before capture starts.
int minimumOf(const Device& device) { return std::max(1, device.spec.streamAnnounceBufferMinimum); }

std::string frameName(const AVT::VmbAPI::Frame::Impl& f) { return std::to_string(f.exposure); }

} // namespace

// Makes and announces the frames, starts the capture, queues the frames and only then starts the
// acquisition, all under one hold of the lock. makeFrame therefore runs with s.mutex held and must
// not call a bridge function that locks it, such as announceFrame.
Result startContinuous(const CameraRef& camera, int bufferCount, std::shared_ptr<FrameSink> sink,
    const std::function<FaceFrame(uint32_t size, uint32_t alignment)>& makeFrame)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    // Declared before the lock and so destroyed after it on the early returns: whatever it holds
    // is let go with the mutex free.
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log(
        "StartContinuousImageAcquisition(" + c.cameraId + ", " + std::to_string(bufferCount) + ")");
    reapThreads(c, lock, false);
    if (!c.open) {
        return kDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return kBadHandle; // the payload size cannot be read
    }
    if (bufferCount <= 0 || !sink) {
        return kBadParameter;
    }
    if (c.stream.capturing) {
        return kInvalidCall;
    }
    const CameraSpec& spec = c.device->spec;
    const uint32_t payload = c.device->payloadSize();
    const uint32_t alignment = std::max<uint32_t>(1, spec.streamBufferAlignment);
    const int minimum = minimumOf(*c.device);
    // The request is raised to the minimum, then cut to the room left under the announce limit.
    // With bufferCount 3, minimum 5, limit 4 and one frame already announced, count goes 3, 5, 3;
    // the total of 4 is then below 5 and the start is refused.
    int count = std::max(bufferCount, minimum);
    if (spec.announceLimit > 0) {
        const int room = spec.announceLimit - static_cast<int>(c.stream.announced.size());
        count = std::max(0, std::min(count, room));
    }
    AVT::VmbAPI::IFrameObserverPtr observer;
    // One observer serves all frames made here; each frame's reference to it keeps the sink alive
    // too.
    SP_SET(observer, new SinkObserver(camera.camera, std::move(sink)));
    std::vector<AVT::VmbAPI::FramePtr> frames;
    for (int i = 0; i < count; ++i) {
        FaceFrame made = makeFrame(payload, alignment);
        AVT::VmbAPI::Frame::Impl& f = *made.frame->frame->GetImpl();
        f.cameraObject = c.objectId;
        f.announced = true;
        f.observer = observer;
        f.faceFrame = std::move(made.faceFrame);
        // Kept apart from the announced list so that only the frames made here are queued below;
        // those the caller announced earlier stay where they are.
        frames.push_back(made.frame->frame);
        c.stream.announced.push_back(made.frame->frame);
    }
    Result started = kSuccess;
    // Frames announced earlier through announceFrame count towards the minimum as well.
    if (static_cast<int>(c.stream.announced.size()) < minimum) {
        started = kInsufficientBufferCount; // the capture does not start
    } else {
        // This is the runtime's overload taking the state, which works with the lock already held.
        // The bridge's own startCapture would try to lock the mutex again.
        startCapture(s, c, spec.notificationThreads);
        for (AVT::VmbAPI::FramePtr& frame : frames) {
            frame->GetImpl()->place = FramePlace::Queued;
            c.stream.queue.push_back(frame);
        }
        // "AcquisitionStart": a feature write, refused inside a notification.
        started = currentNotification != nullptr ? kInvalidCall : spec.startResult;
    }
    // Both ways of failing end here, so endCapture is also called when too few frames kept the
    // capture from starting. The capture is ended before its frames are revoked.
    if (started != kSuccess) {
        endCapture(s, c, released);
        revokeFrames(s, c, lock, released);
        lock.unlock();
        return started;
    }
    // Comes last so that the device finds queued frames from its first exposure on.
    startAcquisition(s, c.device);
    s.changed.notify_all();
    lock.unlock();
    return kSuccess;
}

Result stopContinuous(const CameraRef& camera)
{
    // currentNotification belongs to the calling thread, so a stop from another thread is passed
    // on even while a callback runs.
    if (currentNotification != nullptr) {
        // Ending the capture is refused in a frame callback, and with it the
        // rest of the stop.
        log("StopContinuousImageAcquisition(" + idOf(camera) + ")");
        return kInvalidCall;
    }
    return camera.camera->StopContinuousImageAcquisition();
}

// Announcing does not queue: the frame stays Outside until queueFrame. The frame holds faceFrame
// from here until it is revoked.
Result announceFrame(
    const CameraRef& camera, const FrameRefPtr& frame, std::shared_ptr<void> faceFrame)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!frame) {
        s.log("AnnounceFrame(" + c.cameraId + ", null)");
        return kBadParameter;
    }
    AVT::VmbAPI::Frame::Impl& f = *frame->frame->GetImpl();
    s.log("AnnounceFrame(" + c.cameraId + ", " + frameName(f) + ")");
    if (const Result refused = handleCheck(s, c); refused != kSuccess) {
        return refused;
    }
    if (c.stale) {
        return kBadHandle;
    }
    if (f.announced) {
        return kInvalidCall; // announced already, here or to another stream
    }
    f.cameraObject = c.objectId;
    f.announced = true;
    f.place = FramePlace::Outside;
    f.faceFrame = std::move(faceFrame);
    c.stream.announced.push_back(frame->frame);
    return kSuccess;
}

Result revokeFrame(const CameraRef& camera, const FrameRefPtr& frame)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    // These outlive the locked block, so the last references to the face's frame and the runtime's
    // frame may go without the mutex held.
    std::shared_ptr<void> faceFrame;
    AVT::VmbAPI::FramePtr revoked;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!frame) {
            s.log("RevokeFrame(" + c.cameraId + ", null)");
            return kBadParameter;
        }
        AVT::VmbAPI::Frame::Impl& f = *frame->frame->GetImpl();
        s.log("RevokeFrame(" + c.cameraId + ", " + frameName(f) + ")");
        if (const Result refused = handleCheck(s, c); refused != kSuccess) {
            return refused;
        }
        // Searched in this camera's own list, so a frame announced to another camera is refused
        // although its announced flag is set.
        auto it = std::find(c.stream.announced.begin(), c.stream.announced.end(), frame->frame);
        if (it == c.stream.announced.end()) {
            return kBadParameter; // not announced here
        }
        // A frame the runtime holds (queued, being filled, notified) cannot
        // be taken back (the stricter reading: flush or end the capture
        // first).
        if (f.place != FramePlace::Outside || f.inNotification) {
            return kInUse;
        }
        f.announced = false;
        faceFrame = std::move(f.faceFrame);
        revoked = std::move(*it);
        c.stream.announced.erase(it);
    }
    return kSuccess;
}

Result queueFrame(const CameraRef& camera, const FrameRefPtr& frame)
{
    // A null reference becomes an empty FramePtr, which leaves the refusal to the runtime's own
    // QueueFrame.
    if (!frame) {
        return camera.camera->QueueFrame(AVT::VmbAPI::FramePtr());
    }
    return camera.camera->QueueFrame(frame->frame);
}

Result flushQueue(const CameraRef& camera)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Only a running capture on an open camera with the API started is refused here; in other
        // states FlushQueue itself gives the result.
        if (c.stream.capturing && c.open && s.started) {
            s.log("FlushQueue(" + c.cameraId + ")");
            return kInUse;
        }
    }
    return camera.camera->FlushQueue();
}

Result startCapture(const CameraRef& camera)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("StartCapture(" + c.cameraId + ")");
    reapThreads(c, lock, false);
    if (const Result refused = handleCheck(s, c); refused != kSuccess) {
        return refused;
    }
    if (c.stale) {
        return kBadHandle;
    }
    if (c.stream.capturing) {
        return kInvalidCall;
    }
    // Announced frames are counted, not queued ones: with a minimum of 3, two announced frames are
    // refused, while three start the capture even if none is queued yet.
    if (static_cast<int>(c.stream.announced.size()) < minimumOf(*c.device)) {
        return kInsufficientBufferCount;
    }
    startCapture(s, c, c.device->spec.notificationThreads);
    return kSuccess;
}

Result endCapture(const CameraRef& camera)
{
    if (currentNotification != nullptr) {
        log("EndCapture(" + idOf(camera) + ")");
        return kInvalidCall;
    }
    return camera.camera->EndCapture();
}

} // namespace kestrik::sim::bridge
