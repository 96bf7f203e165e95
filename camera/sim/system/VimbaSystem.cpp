// The camera API's system object: the start and end of the API for the whole
// process, the camera list and its observers.
//
// The API is not counted: every Startup starts it (again), and one Shutdown,
// whoever calls it, closes every listed camera (whoever opened it), clears
// the camera list and the observer lists and ends it; C-layer calls then give
// VmbErrorApiNotStarted until a new Startup. Camera objects from before a
// Shutdown are stale for good: a new run of the API lists new ones.

#include <algorithm>
#include <utility>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "system/CameraList.h"

using kestrik::sim::DiscoveryEnd;
using kestrik::sim::State;

namespace AVT {
namespace VmbAPI {

VimbaSystem& VimbaSystem::GetInstance()
{
    static VimbaSystem system;
    return system;
}

VmbErrorType VimbaSystem::Startup()
{
    State& s = kestrik::sim::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("Startup()");
    if (s.startupResult != VmbErrorSuccess) {
        return static_cast<VmbErrorType>(s.startupResult);
    }
    s.started = true;
    s.vimbaStarted = true;
    ++s.startupCalls;
    return VmbErrorSuccess;
}

VmbErrorType VimbaSystem::Shutdown()
{
    State& s = kestrik::sim::state();
    if (kestrik::sim::inListNotification) {
        kestrik::sim::deadlock("Shutdown inside CameraListChanged (it ends the thread it runs on)");
    }
    if (kestrik::sim::currentNotification != nullptr) {
        kestrik::sim::deadlock("Shutdown inside FrameReceived (it ends the capture it runs in)");
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("Shutdown()");
    }
    return kestrik::sim::endApi(s, false);
}

VmbErrorType VimbaSystem::GetCameras(CameraPtrVector& cameras)
{
    return static_cast<VmbErrorType>(
        kestrik::sim::listCameras(kestrik::sim::state(), false, cameras));
}

VmbErrorType VimbaSystem::RegisterCameraListObserver(const ICameraListObserverPtr& pObserver)
{
    State& s = kestrik::sim::state();
    if (kestrik::sim::inListNotification) {
        kestrik::sim::deadlock("RegisterCameraListObserver inside CameraListChanged (it takes the "
                               "observer list's write lock, held for reading by the notification)");
    }
    std::unique_lock<std::shared_mutex> write(s.listLock);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("RegisterCameraListObserver()");
    // The first registration registers the C layer's discovery callback: a
    // C call, so it needs the API; later ones would not, but are held to it
    // too (stricter).
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (SP_ISNULL(pObserver)) {
        return VmbErrorBadParameter;
    }
    for (const ICameraListObserverPtr& registered : s.listObservers) {
        if (SP_ISEQUAL(registered, pObserver)) {
            return VmbErrorInvalidCall;
        }
    }
    s.listObservers.push_back(pObserver);
    if (++s.listObserverCount == 1) {
        s.discoveryRunning = true; // "GeVDiscoveryAllAuto"
        kestrik::sim::startDiscovery(s);
    }
    return VmbErrorSuccess;
}

VmbErrorType VimbaSystem::UnregisterCameraListObserver(const ICameraListObserverPtr& pObserver)
{
    State& s = kestrik::sim::state();
    if (kestrik::sim::inListNotification) {
        kestrik::sim::deadlock(
            "UnregisterCameraListObserver inside CameraListChanged (it takes the "
            "observer list's write lock, held for reading by the notification)");
    }
    ICameraListObserverPtr removed;
    DiscoveryEnd discovery;
    {
        std::unique_lock<std::shared_mutex> write(s.listLock);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("UnregisterCameraListObserver()");
        if (!s.started) {
            return VmbErrorApiNotStarted;
        }
        if (SP_ISNULL(pObserver)) {
            return VmbErrorBadParameter;
        }
        const auto it = std::find_if(s.listObservers.begin(), s.listObservers.end(),
            [&](const ICameraListObserverPtr& registered) {
                return SP_ISEQUAL(registered, pObserver);
            });
        if (it == s.listObservers.end()) {
            return VmbErrorNotFound;
        }
        removed = *it;
        s.listObservers.erase(it);
        if (--s.listObserverCount == 0) {
            s.discoveryRunning = false; // "GeVDiscoveryAllOff"
            discovery = kestrik::sim::stopDiscovery(s);
        }
    }
    if (discovery.thread.joinable()) {
        discovery.thread.join();
    }
    return VmbErrorSuccess;
}

} // namespace VmbAPI
} // namespace AVT

namespace kestrik::sim {

VmbError_t listCameras(State& s, bool vmbx, AVT::VmbAPI::CameraPtrVector& cameras)
{
    // The caller's earlier pointers may be the last ones to their objects:
    // let go of them without the lock.
    AVT::VmbAPI::CameraPtrVector earlier;
    earlier.swap(cameras);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetCameras()");
    if (!(vmbx ? s.vmbxStarted : s.vimbaStarted)) {
        return VmbErrorApiNotStarted;
    }
    if (s.listResult != VmbErrorSuccess) {
        return s.listResult;
    }
    collectReturns(s);
    std::vector<std::shared_ptr<Device>> present;
    for (const auto& device : s.devices) {
        if (device->present(s)) {
            present.push_back(device);
        }
    }
    // The C layer's map is keyed by ID: ascending byte order.
    std::sort(present.begin(), present.end(),
        [](const auto& a, const auto& b) { return a->spec.id < b->spec.id; });
    for (const auto& device : present) {
        cameras.push_back(cameraObjectOf(s, device));
    }
    return VmbErrorSuccess;
}

VmbErrorType endApi(State& s, bool vmbx)
{
    using AVT::VmbAPI::Camera;
    using AVT::VmbAPI::CameraPtr;
    using AVT::VmbAPI::ICameraListObserverPtr;
    std::vector<CameraPtr> listed;
    bool other = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!(vmbx ? s.vmbxStarted : s.vimbaStarted)) {
            return VmbErrorApiNotStarted;
        }
        other = vmbx ? s.vimbaStarted : s.vmbxStarted;
        for (const auto& entry : s.list) {
            if (!other || entry.second->GetImpl()->openedByVmbx == vmbx) {
                listed.push_back(entry.second);
            }
        }
    }
    // Every listed camera is closed, whoever opened it (with the other face
    // running: those opened through this one). Close waits for
    // notifications in progress, so no lock is held.
    for (const CameraPtr& camera : listed) {
        closeCamera(s, *camera->GetImpl());
    }

    std::vector<ICameraListObserverPtr> observers;
    DiscoveryEnd discovery;
    {
        std::unique_lock<std::shared_mutex> write(s.listLock);
        std::lock_guard<std::mutex> lock(s.mutex);
        auto& registered = s.listObservers;
        const auto mine = std::stable_partition(
            registered.begin(), registered.end(), [&](const ICameraListObserverPtr& o) {
                return (s.vmbxListObservers.count(SP_ACCESS(o)) != 0) != vmbx;
            });
        observers.assign(mine, registered.end());
        registered.erase(mine, registered.end());
        for (const ICameraListObserverPtr& observer : observers) {
            s.vmbxListObservers.erase(SP_ACCESS(observer));
        }
        s.listObserverCount = static_cast<int>(registered.size());
        if (registered.empty() && s.discoveryRunning) {
            s.discoveryRunning = false;
            discovery = stopDiscovery(s);
        }
        (vmbx ? s.vmbxStarted : s.vimbaStarted) = false;
        if (!other) {
            for (auto& entry : s.list) {
                listed.push_back(std::move(entry.second));
            }
            s.list.clear();
            for (const auto& device : s.devices) {
                device->current = nullptr;
            }
            for (Camera::Impl* camera : s.cameraObjects) {
                camera->stale = true;
            }
            s.started = false;
            s.startupCalls = 0;
        }
    }
    if (discovery.thread.joinable()) {
        discovery.thread.join();
    }
    return VmbErrorSuccess;
}

} // namespace kestrik::sim
