#include "CameraListObserver.h"

#include "ListEvents.h"

namespace kestrik {

void CameraListObserver::CameraListChanged(vmb::CameraPtr pCam, vmb::UpdateTriggerType reason)
{
    listChanged.store(true, std::memory_order_release);
    if (reason == vmb::UpdateTriggerPluggedIn || reason == vmb::UpdateTriggerPluggedOut) {
        arrivedOrLeft.store(true, std::memory_order_release);
    }
    const bool named = !SP_ISNULL(pCam);
    if (named ? reason != vmb::UpdateTriggerPluggedOut : !NoCameraMayBeLeaving(reason)) {
        return;
    }
    try {
        std::lock_guard<std::mutex> lock(watchedLock);
        if (watchedCamera == nullptr) {
            return;
        }
        if (!named) {
            // Perhaps the watched camera: the holder lists the cameras to
            // know (see TakeGone).
            gone.store(true, std::memory_order_release);
            return;
        }
        // The object the instance holds, or another object of the same
        // device, known by its ID.
        std::string id;
        if (SP_ACCESS(pCam) == watchedCamera
            || (SP_ACCESS(pCam)->GetID(id) == VmbErrorSuccess && id == watchedId)) {
            gone.store(true, std::memory_order_release);
        }
    } catch (...) {
        // Not noted: the camera's frames stop, and "Active" off and on
        // brings it back.
    }
}

void CameraListObserver::Watch(const vmb::CameraPtr& camera, const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(watchedLock);
    watchedCamera = SP_ACCESS(camera);
    watchedId = cameraId;
    gone.store(false, std::memory_order_relaxed);
}

bool CameraListObserver::TakeListChanged()
{
    return listChanged.load(std::memory_order_relaxed)
        && listChanged.exchange(false, std::memory_order_acquire);
}

bool CameraListObserver::TakeArrivedOrLeft()
{
    return arrivedOrLeft.load(std::memory_order_relaxed)
        && arrivedOrLeft.exchange(false, std::memory_order_acquire);
}

bool CameraListObserver::TakeGone()
{
    return gone.load(std::memory_order_relaxed) && gone.exchange(false, std::memory_order_acquire);
}

} // namespace kestrik
