// The system object for the Vimba X face: start-up (counted: a second one
// without Shutdown is refused), the end of the API (ignored from a
// callback), the camera list and its observers.

#include <algorithm>
#include <utility>

#include "bridge/Refs.h"
#include "device/CameraImpl.h"

namespace kestrik::sim::bridge {

namespace {

// Forwards the runtime's camera-list notifications to the face's sink; the
// camera is not passed on (the face tells every change without one).
class ListAdapter : public AVT::VmbAPI::ICameraListObserver {
public:
    ListAdapter(const void* k, std::shared_ptr<ListSink> s)
        : key(k)
        , sink(std::move(s))
    { }

    void CameraListChanged(
        AVT::VmbAPI::CameraPtr /*pCam*/, AVT::VmbAPI::UpdateTriggerType reason) override
    {
        // The reason crosses to the sink as a plain int, so a ListSink needs no Vimba type in its
        // interface.
        sink->cameraListChanged(static_cast<int>(reason));
    }

    // Identity under which registeredAdapter() finds this adapter again. It is compared by address
    // and not dereferenced here.
    const void* const key;
    const std::shared_ptr<ListSink> sink;
};

// The list can hold observers of other types, so each one is cast and those that are no
// ListAdapter are passed over. Gives a null pointer when no adapter has the key. It takes listLock
// shared, so a caller must not hold that lock already.
AVT::VmbAPI::ICameraListObserverPtr registeredAdapter(State& s, const void* key)
{
    std::shared_lock<std::shared_mutex> read(s.listLock);
    for (const auto& observer : s.listObservers) {
        const auto* adapter = dynamic_cast<const ListAdapter*>(SP_ACCESS(observer));
        if (adapter != nullptr && adapter->key == key) {
            return observer;
        }
    }
    return AVT::VmbAPI::ICameraListObserverPtr();
}

} // namespace

Result startup(const std::string* configuration)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log(configuration == nullptr ? "Startup()" : "Startup(" + *configuration + ")");
    // This test comes before startupResult: a prepared failure does not show while the face is
    // started. A refused or failed start changes neither the flags nor startupCalls.
    if (s.vmbxStarted) {
        return kAlready;
    }
    if (s.startupResult != kSuccess) {
        return s.startupResult;
    }
    s.started = true;
    s.vmbxStarted = true;
    ++s.startupCalls;
    return kSuccess;
}

Result shutdown()
{
    // The caller gets success although nothing has ended, so the result does not tell whether the
    // API is still running.
    if (inCallback()) {
        log("Shutdown() ignored in a callback");
        return kSuccess;
    }
    log("Shutdown()");
    return endApi(state(), true);
}

Result listCameras(std::vector<CameraRefPtr>& cameras)
{
    AVT::VmbAPI::CameraPtrVector listed;
    const Result result = kestrik::sim::listCameras(state(), true, listed);
    // Cleared whatever the result, so after a failure no camera of an earlier listing stays in the
    // caller's vector.
    cameras.clear();
    for (AVT::VmbAPI::CameraPtr& camera : listed) {
        cameras.push_back(std::make_shared<CameraRef>(CameraRef{std::move(camera)}));
    }
    return result;
}

// The address of the implementation is the identity: two CameraRef objects from separate listings
// have the same key if they hold the same Camera.
const void* keyOf(const CameraRef& camera) { return camera.camera->GetImpl(); }

Result getID(const CameraRef& camera, std::string& id) { return camera.camera->GetID(id); }

Result getSerialNumber(const CameraRef& camera, std::string& serialNumber)
{
    return camera.camera->GetSerialNumber(serialNumber);
}

Result getModel(const CameraRef& camera, std::string& model)
{
    return camera.camera->GetModel(model);
}

Result getTransportLayer(const CameraRef& camera, bool& usb)
{
    // Starts as unknown, so usb comes out false when the query fails without writing a type.
    VmbInterfaceType type = VmbInterfaceUnknown;
    const Result result = camera.camera->GetInterfaceType(type);
    usb = type == VmbInterfaceUsb;
    return result;
}

std::string idOf(const CameraRef& camera) { return camera.camera->GetImpl()->cameraId; }

bool inNotification() { return inCallback(); }

void setOnReset(std::function<void()> action)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.onReset = std::move(action);
}

// Takes s.mutex itself. Code that holds the mutex, such as startup(), must call s.log() directly,
// or it would lock itself out.
void log(const std::string& entry)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log(entry);
}

void observerMade() { ++State::liveObservers; }

void observerGone() { --State::liveObservers; }

// Wraps the sink in a ListAdapter and registers that with VimbaSystem. A second registration under
// the same key is refused with kInvalidCall. A null key makes no adapter, and the null pointer is
// passed on for VimbaSystem to answer.
Result registerListObserver(const void* key, std::shared_ptr<ListSink> sink)
{
    State& s = state();
    // The notification flag is tested first, so that inside a list notification the lookup, which
    // locks listLock, is not reached.
    if (!inListNotification && key != nullptr && !SP_ISNULL(registeredAdapter(s, key))) {
        log("RegisterCameraListObserver()");
        return kInvalidCall;
    }
    AVT::VmbAPI::ICameraListObserverPtr adapter;
    if (key != nullptr) {
        SP_SET(adapter, new ListAdapter(key, std::move(sink)));
    }
    if (!inListNotification) {
        // listLock is taken before s.mutex, the same order as in Runtime::reset(). The reverse
        // order in one place could deadlock the two.
        std::unique_lock<std::shared_mutex> write(s.listLock);
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.vmbxStarted) {
            s.log("RegisterCameraListObserver()");
            return VmbErrorApiNotStarted;
        }
        s.vmbxListObservers.insert(SP_ACCESS(adapter));
    }
    const Result registered
        = AVT::VmbAPI::VimbaSystem::GetInstance().RegisterCameraListObserver(adapter);
    // The entry was made before the call, so a failed registration has to take it back. Erasing
    // does nothing if the entry was skipped inside a notification.
    if (registered != kSuccess) {
        std::unique_lock<std::shared_mutex> write(s.listLock);
        s.vmbxListObservers.erase(SP_ACCESS(adapter));
    }
    return registered;
}

Result unregisterListObserver(const void* key)
{
    State& s = state();
    AVT::VmbAPI::ICameraListObserverPtr adapter;
    if (!inListNotification) {
        adapter = registeredAdapter(s, key);
        // Only a non-null key can be reported as not found here. A null key matches no adapter and
        // goes on to VimbaSystem as a null observer.
        if (key != nullptr && SP_ISNULL(adapter)) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.log("UnregisterCameraListObserver()");
            return s.started ? kNotFound : VmbErrorApiNotStarted;
        }
    }
    const Result unregistered
        = AVT::VmbAPI::VimbaSystem::GetInstance().UnregisterCameraListObserver(adapter);
    if (unregistered == kSuccess) {
        std::unique_lock<std::shared_mutex> write(s.listLock);
        // The local adapter still owns the object, so its address cannot have passed to a new
        // observer before it is erased.
        s.vmbxListObservers.erase(SP_ACCESS(adapter));
    }
    return unregistered;
}

} // namespace kestrik::sim::bridge
