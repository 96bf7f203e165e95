// Vimba X's Camera over the simulated runtime: open and close with the
// modules they make and let go of, identity, the remote device's features,
// continuous acquisition, and the capture calls of the first stream
// (VmbErrorNotAvailable while the camera has none, that is while closed).

#include <utility>

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;
using vmbx::result;

namespace kestrik::sim::vmbx {

namespace {

// Hands each filled frame of a continuous acquisition to its observer.
class ObserverSink : public bridge::FrameSink {
public:
    // The sink shares ownership of the observer, so the observer lives at least as long as the
    // sink.
    explicit ObserverSink(VmbCPP::IFrameObserverPtr o)
        : observer(std::move(o))
    { }

    // Works only with frames whose faceFrame was made as a FrameBox by the allocator in
    // StartContinuousImageAcquisition. A shared_ptr<void> carries no type to check, so the type
    // made there and the cast here must change together.
    void frameReceived(const std::shared_ptr<void>& faceFrame) override
    {
        observer->FrameReceived(*static_cast<const FrameBox*>(faceFrame.get()));
    }

private:
    const VmbCPP::IFrameObserverPtr observer;
};

} // namespace

// Returns a copy taken under the lock, so the caller's stream stays alive even if Close on another
// thread swaps the member out right afterwards.
VmbCPP::StreamPtr firstStream(const VmbCPP::Camera& camera)
{
    VmbCPP::Camera::Impl& impl = *camera.GetImpl();
    std::lock_guard<std::mutex> lock(impl.mutex);
    return impl.stream;
}

} // namespace kestrik::sim::vmbx

namespace VmbCPP {

// Takes ownership of pImpl, which must come from new because the destructor deletes it.
Camera::Camera(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

// The runtime's Camera object ends the open and the capture with the last
// pointer to it, as Vimba's does (streams and observers may hold it longer).
Camera::~Camera() { delete m_pImpl; }

VmbErrorType Camera::Open(VmbAccessModeType accessMode)
{
    // The runtime opens first, without the mutex held. A refused open returns before the modules
    // are touched, so those of an earlier successful open stay in place.
    const VmbErrorType opened
        = result(vmbx::bridge::open(*m_pImpl->ref, static_cast<unsigned>(accessMode)));
    if (opened != VmbErrorSuccess) {
        return opened;
    }
    StreamPtr stream(new Stream(new Stream::Impl{m_pImpl->ref}));
    LocalDevicePtr localDevice(new LocalDevice(new LocalDevice::Impl{m_pImpl->ref}));
    // Declared after the two locals, so it is destroyed before them: the swapped-out modules are
    // let go of once the mutex is free.
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->stream.swap(stream);
    m_pImpl->localDevice.swap(localDevice);
    return VmbErrorSuccess;
}

VmbErrorType Camera::Close()
{
    const VmbErrorType closed = result(vmbx::bridge::close(*m_pImpl->ref));
    if (closed == VmbErrorInvalidCall) {
        return closed; // inside a frame callback: nothing changed
    }
    // Any result other than VmbErrorInvalidCall drops the modules, even if it is an error. They
    // move into locals declared ahead of the lock, so their last references end after the unlock.
    StreamPtr stream;
    LocalDevicePtr localDevice;
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    stream.swap(m_pImpl->stream);
    localDevice.swap(m_pImpl->localDevice);
    return closed;
}

VmbErrorType Camera::GetID(std::string& cameraID) const
{
    return result(vmbx::bridge::getID(*m_pImpl->ref, cameraID));
}

VmbErrorType Camera::GetSerialNumber(std::string& serialNumber) const
{
    return result(vmbx::bridge::getSerialNumber(*m_pImpl->ref, serialNumber));
}

VmbErrorType Camera::GetModel(std::string& model) const
{
    return result(vmbx::bridge::getModel(*m_pImpl->ref, model));
}

// Writes interfaceType whatever the result. If the runtime fails without setting usb, it reads as
// GEV, so the result has to be checked first.
VmbErrorType Camera::GetInterfaceType(VmbTransportLayerType& interfaceType) const
{
    bool usb = false;
    const VmbErrorType got = result(vmbx::bridge::getTransportLayer(*m_pImpl->ref, usb));
    interfaceType = usb ? VmbTransportLayerTypeU3V : VmbTransportLayerTypeGEV;
    return got;
}

// The caller's vector is emptied before the checks, so it is empty after a failure.
VmbErrorType Camera::GetStreams(StreamPtrVector& streams)
{
    vmbx::bridge::log("GetStreams(" + vmbx::bridge::idOf(*m_pImpl->ref) + ")");
    streams.clear();
    StreamPtr stream = vmbx::firstStream(*this);
    // Holding a stream is not enough: endApi closes cameras through closeCamera and not through
    // Close here, so the runtime is asked as well.
    if (SP_ISNULL(stream) || !vmbx::bridge::isOpen(*m_pImpl->ref)) {
        return VmbErrorDeviceNotOpen;
    }
    streams.push_back(stream);
    return VmbErrorSuccess;
}

// Unlike GetStreams, this leaves the caller's pointer as it was on failure. The inner block ends
// the lock before the runtime is asked.
VmbErrorType Camera::GetLocalDevice(LocalDevicePtr& localDevice)
{
    vmbx::bridge::log("GetLocalDevice(" + vmbx::bridge::idOf(*m_pImpl->ref) + ")");
    LocalDevicePtr held;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        held = m_pImpl->localDevice;
    }
    if (SP_ISNULL(held) || !vmbx::bridge::isOpen(*m_pImpl->ref)) {
        return VmbErrorDeviceNotOpen;
    }
    localDevice = held;
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetFeatureByName(const char* pName, FeaturePtr& pFeature)
{
    vmbx::bridge::FeatureRefPtr feature;
    const VmbErrorType found = result(vmbx::bridge::getFeature(
        *m_pImpl->ref, vmbx::bridge::Module::RemoteDevice, pName, feature));
    if (found == VmbErrorSuccess) {
        // Each successful lookup makes a new Feature, so two lookups of one name give two objects.
        // On failure pFeature is untouched.
        SP_SET(pFeature, new Feature(new Feature::Impl{feature}));
    }
    return found;
}

VmbErrorType Camera::SaveSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::saveSettings(
        m_pImpl->ref, vmbx::bridge::Module::RemoteDevice, filePath, pSettings);
}

VmbErrorType Camera::LoadSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::loadSettings(
        m_pImpl->ref, vmbx::bridge::Module::RemoteDevice, filePath, pSettings);
}

VmbErrorType Camera::StartContinuousImageAcquisition(
    int bufferCount, const IFrameObserverPtr& pObserver, FrameAllocationMode allocationMode)
{
    std::shared_ptr<vmbx::bridge::FrameSink> sink;
    // With no observer the sink stays null and is passed on like that.
    if (!SP_ISNULL(pObserver)) {
        sink = std::make_shared<vmbx::ObserverSink>(pObserver);
    }
    // The runtime supplies size and alignment and calls this to make a frame. The mode is captured
    // by value, so the callable does not depend on this function's parameters staying alive.
    return result(vmbx::bridge::startContinuous(*m_pImpl->ref, bufferCount, std::move(sink),
        [allocationMode](uint32_t size, uint32_t alignment) {
            FramePtr frame(new Frame(size, allocationMode, alignment));
            vmbx::bridge::FaceFrame made;
            // Must come before the move below, which may leave frame empty. Both members then lead
            // to the same runtime frame, and the box keeps the face's Frame alive.
            made.frame = frame->GetImpl()->frame;
            made.faceFrame = std::make_shared<vmbx::FrameBox>(std::move(frame));
            return made;
        }));
}

VmbErrorType Camera::StopContinuousImageAcquisition()
{
    return result(vmbx::bridge::stopContinuous(*m_pImpl->ref));
}

namespace {

// The capture calls go to the first stream.
template <class Call> VmbErrorType onFirstStream(const Camera& camera, Call call)
{
    // The local pointer keeps the stream alive during the call, and the mutex is already free by
    // then, so a slow call does not block Open or Close.
    const StreamPtr stream = vmbx::firstStream(camera);
    if (SP_ISNULL(stream)) {
        return VmbErrorNotAvailable;
    }
    return call(*stream);
}

} // namespace

VmbErrorType Camera::AnnounceFrame(const FramePtr& pFrame)
{
    return onFirstStream(*this, [&](Stream& stream) { return stream.AnnounceFrame(pFrame); });
}

// Once Close has dropped the stream, this and the other capture calls no longer reach it, so
// frames have to be revoked before closing.
VmbErrorType Camera::RevokeFrame(const FramePtr& pFrame)
{
    return onFirstStream(*this, [&](Stream& stream) { return stream.RevokeFrame(pFrame); });
}

VmbErrorType Camera::QueueFrame(const FramePtr& pFrame)
{
    return onFirstStream(*this, [&](Stream& stream) { return stream.QueueFrame(pFrame); });
}

VmbErrorType Camera::FlushQueue()
{
    return onFirstStream(*this, [](Stream& stream) { return stream.FlushQueue(); });
}

VmbErrorType Camera::StartCapture()
{
    return onFirstStream(*this, [](Stream& stream) { return stream.StartCapture(); });
}

VmbErrorType Camera::EndCapture()
{
    return onFirstStream(*this, [](Stream& stream) { return stream.EndCapture(); });
}

} // namespace VmbCPP
