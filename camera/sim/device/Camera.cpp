// The camera API's Camera: open and close, identity, features, and the start
// and stop of continuous acquisition.
//
// One object per device appearance, shared by every caller of the camera
// list. Open does not look at an earlier open: on success the handle is
// overwritten, so one Close (or a Stop) by any user ends the capture of all.
//
// The results of calls on a stale object (its device left, or the API ended
// since it was listed) are the runtime's choices, as the vendor's are not
// known; each is the stricter plausible one:
// - Open: VmbErrorNotFound. The vendor's Open goes by the ID string and might
//   reach a device that came back; the runtime holds a caller to the new
//   object of the list.
// - Features and StartContinuousImageAcquisition: VmbErrorBadHandle (the
//   handle names a device that is gone), save IsCommandDone of the reset
//   command, see Feature.cpp.
// - The capture calls (EndCapture, FlushQueue, RevokeAllFrames) work on the
//   host side only and succeed, so the frames and the observer can still be
//   let go of. QueueFrame is refused with VmbErrorBadHandle.
// - Close tears down as always, then answers VmbErrorBadHandle: the device's
//   release cannot be sent. The object is closed afterwards.
// Without the API every C-layer call gives VmbErrorApiNotStarted; calls the
// C++ layer answers itself (GetID, Close of an object with no handle) do not.
//
// Inside a notification (FrameReceived), Open, Close and feature writes fail
// with VmbErrorInvalidCall, as the C layer's do; Close then changes nothing.

#include <algorithm>
#include <string>
#include <utility>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureImpl.h"
#include "stream/FrameImpl.h"
#include "stream/Stream.h"

using kestrik::sim::FramePlace;
using kestrik::sim::Released;
using kestrik::sim::State;

namespace kestrik::sim {

VmbErrorType closeCamera(State& s, AVT::VmbAPI::Camera::Impl& c)
{
    if (currentNotification != nullptr) {
        return VmbErrorInvalidCall;
    }
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!c.open) {
        return VmbErrorSuccess; // no handle: nothing to do
    }
    // Never "AcquisitionStop": the device goes on acquiring. With frames
    // announced: end, flush, revoke, stopping at the first failure (the
    // frames then stay announced, and the object keeps them).
    if (!c.stream.announced.empty()) {
        if (endCaptureCall(s, c, released) == VmbErrorSuccess
            && flushQueueCall(s, c, lock, released) == VmbErrorSuccess) {
            revokeAllFramesCall(s, c, lock, released);
        }
    }
    // The cached features are detached: a kept FeaturePtr answers
    // VmbErrorDeviceNotOpen from now on.
    for (auto& feature : c.features) {
        feature.second.impl->camera = nullptr;
    }
    released.features.swap(c.features);
    c.open = false;
    c.access = VmbAccessModeNone;
    c.commandRun = false;
    VmbErrorType result = VmbErrorSuccess;
    if (!s.started) {
        result = VmbErrorApiNotStarted;
    } else if (c.stale) {
        result = VmbErrorBadHandle;
    }
    lock.unlock();
    return result;
}

} // namespace kestrik::sim

namespace AVT {
namespace VmbAPI {

namespace {

std::string named(const Camera::Impl& c, const std::string& rest = std::string())
{
    return rest.empty() ? "(" + c.cameraId + ")" : "(" + c.cameraId + ", " + rest + ")";
}

} // namespace

Camera::Camera(Impl* pImpl)
    : m_pImpl(pImpl)
{
    ++State::liveCameras;
}

Camera::~Camera()
{
    State& s = *m_pImpl->state;
    kestrik::sim::closeCamera(s, *m_pImpl);
    {
        // Whatever a failed Close left (a capture, announced frames) ends
        // with the object.
        Released released;
        std::unique_lock<std::mutex> lock(s.mutex);
        kestrik::sim::tearDown(s, *m_pImpl, lock, released);
        kestrik::sim::Device& device = *m_pImpl->device;
        if (device.current == m_pImpl) {
            device.current = nullptr;
        }
        s.cameraObjects.erase(m_pImpl);
        lock.unlock();
    }
    delete m_pImpl;
    --State::liveCameras;
}

VmbErrorType Camera::Open(VmbAccessModeType accessMode)
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("Open" + named(c, std::to_string(accessMode)));
    if (kestrik::sim::currentNotification != nullptr) {
        return VmbErrorInvalidCall;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return VmbErrorNotFound;
    }
    if (c.device->spec.openResult != VmbErrorSuccess) {
        return static_cast<VmbErrorType>(c.device->spec.openResult);
    }
    const bool full = (accessMode & VmbAccessModeFull) != 0;
    if (c.device->spec.openInAnotherProgram && (full || (accessMode & VmbAccessModeConfig) != 0)) {
        return VmbErrorInvalidAccess;
    }
    if (c.open && full && (c.access & VmbAccessModeFull) != 0
        && s.secondOpen == kestrik::sim::SecondOpen::Fails) {
        return VmbErrorInvalidAccess;
    }
    c.open = true;
    c.openedByVmbx = false;
    c.access = accessMode;
    return VmbErrorSuccess;
}

VmbErrorType Camera::Close()
{
    State& s = *m_pImpl->state;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("Close" + named(*m_pImpl));
    }
    return kestrik::sim::closeCamera(s, *m_pImpl);
}

VmbErrorType Camera::GetID(std::string& cameraID) const
{
    State& s = *m_pImpl->state;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("GetID" + named(*m_pImpl));
    }
    cameraID = m_pImpl->cameraId;
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetSerialNumber(std::string& serialNumber) const
{
    State& s = *m_pImpl->state;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("GetSerialNumber" + named(*m_pImpl));
    }
    serialNumber = m_pImpl->serialNumber;
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetModel(std::string& model) const
{
    State& s = *m_pImpl->state;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("GetModel" + named(*m_pImpl));
    }
    model = m_pImpl->model;
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetInterfaceType(VmbInterfaceType& interfaceType) const
{
    State& s = *m_pImpl->state;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("GetInterfaceType" + named(*m_pImpl));
    }
    interfaceType = m_pImpl->interfaceType;
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetFeatureByName(const char* pName, FeaturePtr& pFeature)
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string name = pName != nullptr ? pName : "";
    s.log("GetFeatureByName" + named(c, name));
    if (pName == nullptr) {
        return VmbErrorBadParameter;
    }
    if (!c.open) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return VmbErrorBadHandle;
    }
    const kestrik::sim::FeatureDef* def = c.device->features.find(name);
    if (def == nullptr || !def->onVimbaCamera) {
        return VmbErrorNotFound;
    }
    kestrik::sim::CachedFeature& cached = c.features[name];
    if (SP_ISNULL(cached.feature)) {
        cached.impl = new Feature::Impl{&s, &c, name, def->kind, name};
        SP_SET(cached.feature, new Feature(cached.impl));
    }
    pFeature = cached.feature;
    return VmbErrorSuccess;
}

VmbErrorType Camera::StartContinuousImageAcquisition(
    int bufferCount, const IFrameObserverPtr& pObserver, FrameAllocationMode /*allocationMode*/)
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("StartContinuousImageAcquisition" + named(c, std::to_string(bufferCount)));
    // Notification threads of an earlier capture that have left.
    kestrik::sim::reapThreads(c, lock, false);
    if (!c.open) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return VmbErrorBadHandle; // reading "PayloadSize" fails
    }
    if (bufferCount <= 0 || SP_ISNULL(pObserver)) {
        return VmbErrorBadParameter;
    }
    // A capture that runs cannot be started again; the frames this start
    // would announce are revoked again, so nothing changes.
    if (c.stream.capturing) {
        return VmbErrorInvalidCall;
    }

    // "PayloadSize", then frames of that size, each holding the observer;
    // those the transport layer refuses are skipped. Frames left announced
    // by an earlier capture stay.
    const VmbUint32_t payload = c.device->payloadSize();
    const kestrik::sim::CameraSpec& spec = c.device->spec;
    int count = bufferCount;
    if (spec.announceLimit > 0) {
        const int room = spec.announceLimit - static_cast<int>(c.stream.announced.size());
        count = std::max(0, std::min(count, room));
    }
    std::vector<FramePtr> frames;
    for (int i = 0; i < count; ++i) {
        frames.emplace_back(new Frame(new Frame::Impl(&s, c.objectId, payload, pObserver)));
        c.stream.announced.push_back(frames.back());
    }
    kestrik::sim::startCapture(s, c, spec.notificationThreads);
    for (FramePtr& frame : frames) {
        frame->GetImpl()->place = FramePlace::Queued;
        c.stream.queue.push_back(frame);
    }

    // "AcquisitionStart": a feature write, refused inside a notification.
    auto started = static_cast<VmbErrorType>(spec.startResult);
    if (kestrik::sim::currentNotification != nullptr) {
        started = VmbErrorInvalidCall;
    }
    if (started != VmbErrorSuccess) {
        // Undone: capture ended, queue flushed, frames revoked.
        kestrik::sim::endCapture(s, c, released);
        kestrik::sim::revokeFrames(s, c, lock, released);
        lock.unlock();
        return started;
    }
    kestrik::sim::startAcquisition(s, c.device);
    s.changed.notify_all();
    lock.unlock();
    return VmbErrorSuccess;
}

VmbErrorType Camera::StopContinuousImageAcquisition()
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    Released released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("StopContinuousImageAcquisition" + named(c));
    c.stream.stopping = true; // QueueFrame is refused until the stop returns
    // "AcquisitionStop", its result ignored: it fails without a handle, the
    // API, the device, or inside a notification (a feature write).
    if (c.open && s.started && !c.stale && kestrik::sim::currentNotification == nullptr) {
        kestrik::sim::stopAcquisition(s, *c.device, lock);
    }
    VmbErrorType result = kestrik::sim::endCaptureCall(s, c, released);
    if (result == VmbErrorSuccess) {
        kestrik::sim::flushQueueCall(s, c, lock, released);
        result = kestrik::sim::revokeAllFramesCall(s, c, lock, released);
    }
    c.stream.stopping = false;
    lock.unlock();
    return result;
}

} // namespace VmbAPI
} // namespace AVT
