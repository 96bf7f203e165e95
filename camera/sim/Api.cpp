// The camera API (AVT::VmbAPI) as implemented by the simulated runtime.

#include <string>
#include <utility>

#include "RuntimeState.h"

using kestrik::sim::PixelFormat;
using kestrik::sim::ResetBehaviour;
using kestrik::sim::State;

namespace AVT {
namespace VmbAPI {

namespace {

// Implements the camera API's calls on top of the shared simulator state. A call that touches the
// device or its stream locks State::mutex, logs itself, runs its checks in a fixed order and
// returns the first error found, so refused calls are logged too. Starting an acquisition creates
// frames, queues them and launches the camera thread; the observer receives filled frames and
// gives them back through QueueFrame. Teardown runs in one order: end the capture, revoke the
// frames, then unlock before the last references go, because destructors of client objects may
// call back into the API.
std::string argList(const std::string& id, const std::string& rest = std::string())
{
    return rest.empty() ? "(" + id + ")" : "(" + id + ", " + rest + ")";
}

} // namespace

// ---- VimbaSystem ----------------------------------------------------------

VimbaSystem& VimbaSystem::GetInstance()
{
    static VimbaSystem system;
    return system;
}

// Each success raises startupCount, and the cameras are closed only when Shutdown has brought it
// back to 0: after two starts, the first Shutdown closes nothing. A configured failure is returned
// before the count changes, so a failed start needs no Shutdown.
VmbErrorType VimbaSystem::Startup()
{
    State& s = kestrik::sim::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("Startup()");
    if (s.startupResult != VmbErrorSuccess) {
        return s.startupResult;
    }
    ++s.startupCount;
    return VmbErrorSuccess;
}

VmbErrorType VimbaSystem::Shutdown()
{
    State& s = kestrik::sim::state();
    // Collects the observers and frames of all cameras, so that they can be destroyed after the
    // mutex is given back.
    std::vector<State::Released> released;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("Shutdown()");
    if (s.startupCount == 0) {
        return VmbErrorApiNotStarted;
    }
    if (--s.startupCount == 0) {
        // The last user is gone: every camera is closed.
        for (CameraPtr& camera : s.cameras) {
            Camera::Impl& c = *camera->GetImpl();
            // Must come before revokeAll: the camera thread uses the queue and the observer until
            // it is joined.
            s.endCapture(c, lock);
            released.push_back(s.revokeAll(c));
            c.open = false;
        }
    }
    lock.unlock();
    released.clear();
    return VmbErrorSuccess;
}

// The output is emptied before the checks, so a failed call leaves no cameras from an earlier one.
// A camera that is unplugged or still rebooting is skipped but stays in s.cameras and keeps its
// object and index.
VmbErrorType VimbaSystem::GetCameras(CameraPtrVector& cameras)
{
    State& s = kestrik::sim::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetCameras()");
    cameras.clear();
    if (s.startupCount == 0) {
        return VmbErrorApiNotStarted;
    }
    if (s.listResult != VmbErrorSuccess) {
        return s.listResult;
    }
    for (const CameraPtr& camera : s.cameras) {
        if (s.online(*camera->GetImpl())) {
            cameras.push_back(camera);
        }
    }
    return VmbErrorSuccess;
}

VmbErrorType VimbaSystem::RegisterCameraListObserver(const ICameraListObserverPtr& /*pObserver*/)
{
    return VmbErrorSuccess;
}

VmbErrorType VimbaSystem::UnregisterCameraListObserver(const ICameraListObserverPtr& /*pObserver*/)
{
    return VmbErrorSuccess;
}

// ---- Camera ---------------------------------------------------------------

VmbErrorType Camera::GetID(std::string& cameraID) const
{
    cameraID = m_pImpl->spec.id;
    return VmbErrorSuccess;
}

// A simulated camera has one identifier, so this gives the same text as GetID.
VmbErrorType Camera::GetSerialNumber(std::string& serialNumber) const
{
    serialNumber = m_pImpl->spec.id;
    return VmbErrorSuccess;
}

// Ends the capture and revokes the frames in one call. It succeeds when nothing is running too,
// since endCapture then returns at once and revokeAll finds nothing to drop.
VmbErrorType Camera::StopContinuousImageAcquisition()
{
    State& s = *m_pImpl->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("StopContinuousImageAcquisition" + argList(m_pImpl->spec.id));
    s.endCapture(*m_pImpl, lock);
    State::Released released = s.revokeAll(*m_pImpl);
    // Needed although the lock would release itself: released is declared after lock, so it would
    // be destroyed first, with the mutex still held. An observer whose destructor calls the API
    // would then deadlock.
    lock.unlock();
    return VmbErrorSuccess;
}

Camera::Camera(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

Camera::~Camera() { delete m_pImpl; }

// The configured openResult is checked first, so it is reported even for a camera that is offline.
VmbErrorType Camera::Open(VmbAccessModeType accessMode)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("Open" + argList(m_pImpl->spec.id, std::to_string(accessMode)));
    if (m_pImpl->spec.openResult != VmbErrorSuccess) {
        return m_pImpl->spec.openResult;
    }
    if (!s.online(*m_pImpl)) {
        return VmbErrorNotFound;
    }
    if (m_pImpl->open) {
        return VmbErrorInvalidAccess; // held with full access already
    }
    m_pImpl->open = true;
    return VmbErrorSuccess;
}

// Checks only the open flag, not whether the device is online, so a camera that was unplugged or
// reset can still be closed. A running capture is ended on the way.
VmbErrorType Camera::Close()
{
    State& s = *m_pImpl->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("Close" + argList(m_pImpl->spec.id));
    if (!m_pImpl->open) {
        return VmbErrorDeviceNotOpen;
    }
    s.endCapture(*m_pImpl, lock);
    State::Released released = s.revokeAll(*m_pImpl);
    m_pImpl->open = false;
    lock.unlock();
    return VmbErrorSuccess;
}

VmbErrorType Camera::GetFeatureByName(const char* pName, FeaturePtr& pFeature)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string name = pName != nullptr ? pName : "";
    s.log("GetFeatureByName" + argList(m_pImpl->spec.id, name));
    // Tested after logging, so that a null name leaves an entry too, one that shows only the
    // camera ID.
    if (pName == nullptr) {
        return VmbErrorBadParameter;
    }
    if (!m_pImpl->open || !s.online(*m_pImpl)) {
        return VmbErrorDeviceNotOpen;
    }
    const bool known
        = name == "PixelFormat" || (name == "DeviceReset" && m_pImpl->spec.hasDeviceReset);
    if (!known) {
        return VmbErrorNotFound;
    }
    // Each call makes a new Feature, which owns its Impl. The Impl refers to the camera by raw
    // pointer and doesn't keep it alive, so a feature must not be used after its camera is gone.
    SP_SET(pFeature, new Feature(new Feature::Impl{&s, m_pImpl, name}));
    return VmbErrorSuccess;
}

// Checks come before any change, so a refused start leaves frames announced earlier, and the
// observer, as they were. On success the camera holds bufferCount frames, all queued and ready to
// be filled.
VmbErrorType Camera::StartContinuousImageAcquisition(
    int bufferCount, const IFrameObserverPtr& pObserver, FrameAllocationMode /*allocationMode*/)
{
    State& s = *m_pImpl->state;
    Camera::Impl& c = *m_pImpl;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("StartContinuousImageAcquisition" + argList(c.spec.id, std::to_string(bufferCount)));
    if (!c.open) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.online(c)) {
        return VmbErrorNotFound;
    }
    if (c.acquiring) {
        return VmbErrorInvalidCall;
    }
    if (bufferCount <= 0 || SP_ISNULL(pObserver)) {
        return VmbErrorBadParameter;
    }
    if (c.spec.startResult != VmbErrorSuccess) {
        return c.spec.startResult;
    }
    // Frames left announced by an earlier acquisition are revoked first.
    State::Released earlier = s.revokeAll(c);

    // Shared by all cameras and guarded by the mutex. Numbering starts at 1 because 0 means no
    // acquisition, and no number is used twice, so QueueFrame can tell a frame of an earlier
    // acquisition from a current one.
    static uint64_t nextAcquisition = 0;
    c.acquisition = ++nextAcquisition;
    c.observer = pObserver;
    for (int i = 0; i < bufferCount; ++i) {
        FramePtr frame(new Frame(new Frame::Impl(&s, &c, c.acquisition)));
        c.announced.push_back(frame);
        c.queue.push_back(frame);
    }
    c.acquiring = true;
    c.streamDead = false;
    // endCapture leaves this flag set. If it stayed true, the new thread would leave its loop at
    // the first wait.
    c.stopRequested = false;
    // The new thread first waits for the mutex, which is still held here, so it can't see a
    // half-prepared acquisition.
    c.thread = std::thread(kestrik::sim::runAcquisition, &s, &c, c.acquisition);
    // Unlocks before earlier is destroyed at the end of the scope, for the same reason as in
    // StopContinuousImageAcquisition.
    lock.unlock();
    return VmbErrorSuccess;
}

// Returns a frame to the end of the queue, to be filled again. It takes the mutex, so it can be
// called from inside FrameReceived, which runs without it. Refused frames don't count as
// givenBack.
VmbErrorType Camera::QueueFrame(const FramePtr& pFrame)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (SP_ISNULL(pFrame)) {
        if (s.logFrameCalls) {
            s.log("QueueFrame" + argList(m_pImpl->spec.id, "null"));
        }
        return VmbErrorBadParameter;
    }
    Frame::Impl& f = *pFrame->GetImpl();
    if (s.logFrameCalls) {
        s.log("QueueFrame" + argList(m_pImpl->spec.id, std::to_string(f.frameNumber)));
    }
    // revokeAll sets the camera's acquisition to 0. A frame from acquisition 3 that a client still
    // holds therefore fails here, both after the revoke and once acquisition 4 has begun.
    if (f.camera != m_pImpl || f.acquisition != m_pImpl->acquisition) {
        return VmbErrorInvalidCall; // not announced on this camera (any more)
    }
    // A frame queued twice would be filled again while a client may still be reading it.
    for (const FramePtr& queued : m_pImpl->queue) {
        if (SP_ISEQUAL(queued, pFrame)) {
            return VmbErrorInvalidCall;
        }
    }
    m_pImpl->queue.push_back(pFrame);
    ++m_pImpl->counts.givenBack;
    return VmbErrorSuccess;
}

// Stops only the thread. The frames stay announced and queued until FlushQueue and RevokeAllFrames
// drop them.
VmbErrorType Camera::EndCapture()
{
    State& s = *m_pImpl->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("EndCapture" + argList(m_pImpl->spec.id));
    if (!m_pImpl->acquiring) {
        return VmbErrorInvalidCall;
    }
    s.endCapture(*m_pImpl, lock);
    return VmbErrorSuccess;
}

// Empties the queue without ending the acquisition: the frames remain in announced and may be
// queued again. If the thread still runs, it drops images until that happens.
VmbErrorType Camera::FlushQueue()
{
    State& s = *m_pImpl->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("FlushQueue" + argList(m_pImpl->spec.id));
    std::deque<FramePtr> flushed;
    flushed.swap(m_pImpl->queue);
    lock.unlock();
    return VmbErrorSuccess;
}

VmbErrorType Camera::RevokeAllFrames()
{
    State& s = *m_pImpl->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("RevokeAllFrames" + argList(m_pImpl->spec.id));
    if (m_pImpl->acquiring) {
        return VmbErrorInvalidCall; // capture must be ended first
    }
    State::Released released = s.revokeAll(*m_pImpl);
    lock.unlock();
    return VmbErrorSuccess;
}

// ---- Feature --------------------------------------------------------------

Feature::Feature(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

Feature::~Feature() { delete m_pImpl; }

// Checks run from the feature's type, through the device and the stream lock, to the value. Mono8
// is always accepted, RGB8Packed only if the camera's spec allows it. The new format applies to
// frames filled from then on.
VmbErrorType Feature::SetValue(const char* pValue)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string value = pValue != nullptr ? pValue : "";
    s.log("SetValue(" + m_pImpl->name + ", " + value + ")");
    Camera::Impl& c = *m_pImpl->camera;
    if (m_pImpl->name != "PixelFormat") {
        return VmbErrorWrongType;
    }
    if (!c.open || !s.online(c)) {
        return VmbErrorDeviceNotOpen;
    }
    if (c.acquiring) {
        return VmbErrorInvalidAccess; // locked while the stream runs
    }
    if (value == "RGB8Packed" && c.spec.acceptsRgb8Packed) {
        c.format = PixelFormat::Rgb8Packed;
        return VmbErrorSuccess;
    }
    if (value == "Mono8") {
        c.format = PixelFormat::Mono8;
        return VmbErrorSuccess;
    }
    return VmbErrorInvalidValue;
}

// Only marks the reset as begun; IsCommandDone reports its progress. The open flag and the
// acquisition are left alone, so the client still has to stop and close the camera. A second run
// while the device is offline gives VmbErrorDeviceNotOpen.
VmbErrorType Feature::RunCommand()
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("RunCommand(" + m_pImpl->name + ")");
    Camera::Impl& c = *m_pImpl->camera;
    if (m_pImpl->name != "DeviceReset") {
        return VmbErrorWrongType;
    }
    if (!c.open || !s.online(c)) {
        return VmbErrorDeviceNotOpen;
    }
    c.commandRun = true;
    c.pollsSinceRun = 0;
    // The device reboots: its stream is gone for good and it stays off the
    // list for a while.
    c.streamDead = true;
    c.offlineUntil = s.now() + c.spec.offlineAfterReset;
    c.wake.notify_all();
    return VmbErrorSuccess;
}

// Doesn't ask whether the device is online, because polling has to work while it reboots. Before
// any command has run, the answer is done.
VmbErrorType Feature::IsCommandDone(bool& isDone) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsCommandDone(" + m_pImpl->name + ")");
    ++s.commandDonePolls;
    Camera::Impl& c = *m_pImpl->camera;
    if (m_pImpl->name != "DeviceReset") {
        return VmbErrorWrongType;
    }
    if (!c.commandRun) {
        isDone = true;
        return VmbErrorSuccess;
    }
    switch (c.spec.resetBehaviour) {
    case ResetBehaviour::Completes:
        // Counts this poll before comparing. With pollsUntilDone at 3, the first two polls give
        // false and the third gives true.
        isDone = ++c.pollsSinceRun >= c.spec.pollsUntilDone;
        return VmbErrorSuccess;
    case ResetBehaviour::NeverDone:
        isDone = false;
        return VmbErrorSuccess;
    case ResetBehaviour::Errors:
        break;
    }
    return VmbErrorIO;
}

// ---- Frame ----------------------------------------------------------------

Frame::Frame(Impl* pImpl)
    : m_pImpl(pImpl)
{
    ++State::liveFrames;
}

Frame::~Frame()
{
    delete m_pImpl;
    --State::liveFrames;
}

// The pointer leads into the frame's own buffer. It stays usable only while the caller holds the
// frame and hasn't queued it again, since the next fill may resize or overwrite the buffer.
VmbErrorType Frame::GetImage(VmbUchar_t*& pBuffer)
{
    // logFrame takes the mutex itself, so frame methods must be called without it. The fields
    // below are read unlocked, as the frame belongs to its holder at this point.
    m_pImpl->state->logFrame(
        [this] { return "GetImage(" + std::to_string(m_pImpl->frameNumber) + ")"; });
    if (m_pImpl->fault.imageQuery != VmbErrorSuccess) {
        pBuffer = nullptr;
        return m_pImpl->fault.imageQuery;
    }
    pBuffer = m_pImpl->buffer.data();
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetImageSize(VmbUint32_t& imageSize) const
{
    m_pImpl->state->logFrame(
        [this] { return "GetImageSize(" + std::to_string(m_pImpl->frameNumber) + ")"; });
    imageSize = m_pImpl->imageSize;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetReceiveStatus(VmbFrameStatusType& status) const
{
    m_pImpl->state->logFrame(
        [this] { return "GetReceiveStatus(" + std::to_string(m_pImpl->frameNumber) + ")"; });
    // When the query itself fails, status is left as the caller passed it.
    if (m_pImpl->fault.statusQuery != VmbErrorSuccess) {
        return m_pImpl->fault.statusQuery;
    }
    status = m_pImpl->fault.status;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetPixelFormat(VmbPixelFormatType& pixelFormat) const
{
    pixelFormat = m_pImpl->format;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetWidth(VmbUint32_t& width) const
{
    width = m_pImpl->width;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetHeight(VmbUint32_t& height) const
{
    height = m_pImpl->height;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetFrameID(VmbUint64_t& frameID) const
{
    frameID = m_pImpl->frameNumber;
    return VmbErrorSuccess;
}

VmbErrorType Feature::GetValue(double& /*value*/) const { return VmbErrorWrongType; }
VmbErrorType Feature::SetValue(double /*value*/) { return VmbErrorWrongType; }
VmbErrorType Feature::GetRange(double& /*minimum*/, double& /*maximum*/) const
{
    return VmbErrorWrongType;
}
VmbErrorType Feature::GetIncrement(double& /*increment*/) const { return VmbErrorWrongType; }
VmbErrorType Feature::GetValue(std::string& /*value*/) const { return VmbErrorWrongType; }

// ---- IFrameObserver -------------------------------------------------------

IFrameObserver::IFrameObserver(
    CameraPtr pCamera) // NOLINT(performance-unnecessary-value-param): the vendor's signature
    : m_pCamera(pCamera)
{
    ++State::liveObservers;
}

IFrameObserver::~IFrameObserver() { --State::liveObservers; }

} // namespace VmbAPI
} // namespace AVT
