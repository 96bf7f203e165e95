// The Camera calls on its stream: giving frames back, ending the capture,
// flushing the queue and revoking the frames.

#include <string>

#include "device/CameraImpl.h"
#include "stream/FrameImpl.h"
#include "stream/Stream.h"

using kestrik::sim::FramePlace;
using kestrik::sim::Released;
using kestrik::sim::State;

namespace kestrik::sim {

namespace {

// What the C layer answers for a call on the object's handle before it
// looks at the capture.
VmbErrorType handleCheck(const State& s, const AVT::VmbAPI::Camera::Impl& camera)
{
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (!camera.open) {
        return VmbErrorBadHandle; // the object has no handle to give
    }
    return VmbErrorSuccess;
}

} // namespace

VmbErrorType endCaptureCall(State& s, AVT::VmbAPI::Camera::Impl& camera, Released& released)
{
    if (const VmbErrorType refused = handleCheck(s, camera); refused != VmbErrorSuccess) {
        return refused;
    }
    // Ending a capture that does not run is refused (the stricter of the
    // plausible answers): a Close after it then stops before revoking.
    if (!camera.stream.capturing) {
        return VmbErrorInvalidCall;
    }
    endCapture(s, camera, released);
    return VmbErrorSuccess;
}

VmbErrorType flushQueueCall(State& s, AVT::VmbAPI::Camera::Impl& camera,
    std::unique_lock<std::mutex>& lock, Released& released)
{
    if (const VmbErrorType refused = handleCheck(s, camera); refused != VmbErrorSuccess) {
        return refused;
    }
    waitForNotifications(s, camera, lock,
        "FlushQueue inside FrameReceived of its camera (it waits for the notification it runs in)",
        released);
    flushQueue(camera, released);
    return VmbErrorSuccess;
}

VmbErrorType revokeAllFramesCall(State& s, AVT::VmbAPI::Camera::Impl& camera,
    std::unique_lock<std::mutex>& lock, Released& released)
{
    if (const VmbErrorType refused = handleCheck(s, camera); refused != VmbErrorSuccess) {
        return refused;
    }
    if (camera.stream.capturing) {
        return VmbErrorInvalidCall; // the capture must end first
    }
    revokeFrames(s, camera, lock, released);
    return VmbErrorSuccess;
}

} // namespace kestrik::sim

namespace AVT {
namespace VmbAPI {

VmbErrorType Camera::QueueFrame(const FramePtr& pFrame)
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    if (kestrik::sim::currentNotification == nullptr) {
        s.runBeforeHostQueueFrame();
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    if (SP_ISNULL(pFrame)) {
        if (s.logFrameCalls) {
            s.log("QueueFrame(" + c.cameraId + ", null)");
        }
        return VmbErrorBadParameter;
    }
    Frame::Impl& f = *pFrame->GetImpl();
    if (s.logFrameCalls) {
        s.log("QueueFrame(" + c.cameraId + ", " + std::to_string(f.exposure) + ")");
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    // A frame given back and refused here stays out until revoked, but its
    // holder has let it go.
    const bool givenBack = f.place == FramePlace::Outside || f.place == FramePlace::Notifying;
    if (!c.open || c.stale) {
        f.refused = f.refused || givenBack;
        return VmbErrorBadHandle;
    }
    if (c.stream.stopping) {
        f.refused = f.refused || givenBack;
        return VmbErrorInvalidCall;
    }
    if (f.cameraObject == c.objectId && f.announced && !givenBack) {
        ++c.device->counts.givenBackTwice;
    }
    // The frame's notification is still in progress on another thread,
    // inside FrameReceived or in the runtime's steps after its return: the
    // vendor's VimbaCPP passes such a call straight to its C layer, whose
    // answer is not documented. The stricter reading: refused, and the frame
    // stays its holder's, to be queued again once the notification is over.
    // Its own notification gives it back at any time.
    const bool ownNotification = kestrik::sim::currentNotification != nullptr
        && kestrik::sim::currentNotification->frame == &f;
    if (f.inNotification && !ownNotification) {
        return VmbErrorInvalidCall;
    }
    // Announced here, not already in the runtime's hands, and a capture to
    // queue into.
    if (f.cameraObject != c.objectId || !f.announced || !givenBack || !c.stream.capturing) {
        return VmbErrorInvalidCall;
    }
    f.place = FramePlace::Queued;
    f.refused = false;
    c.stream.queue.push_back(pFrame);
    ++c.device->counts.givenBack;
    s.changed.notify_all();
    return VmbErrorSuccess;
}

VmbErrorType Camera::EndCapture()
{
    State& s = *m_pImpl->state;
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("EndCapture(" + m_pImpl->cameraId + ")");
    const VmbErrorType result = kestrik::sim::endCaptureCall(s, *m_pImpl, released);
    lock.unlock();
    return result;
}

VmbErrorType Camera::FlushQueue()
{
    State& s = *m_pImpl->state;
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("FlushQueue(" + m_pImpl->cameraId + ")");
    const VmbErrorType result = kestrik::sim::flushQueueCall(s, *m_pImpl, lock, released);
    lock.unlock();
    return result;
}

VmbErrorType Camera::RevokeAllFrames()
{
    State& s = *m_pImpl->state;
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("RevokeAllFrames(" + m_pImpl->cameraId + ")");
    const VmbErrorType result = kestrik::sim::revokeAllFramesCall(s, *m_pImpl, lock, released);
    lock.unlock();
    return result;
}

} // namespace VmbAPI
} // namespace AVT
