// The receiver of the camera API's camera-list changes for one instance: it
// notes when the camera the instance holds is reported gone, so that the
// instance's next cook stops its capture and starts looking again.
//
// Ownership: created with the instance and registered with the camera API,
// which shares it until it is unregistered.
//
// Thread context: CameraListChanged runs on the camera API's discovery
// thread, under the API's observer-list lock: it only compares the camera's
// ID with the watched one and sets a flag, never calls back into the API's
// list or capture. Watch and TakeGone run on the host's threads.

#ifndef KESTRIK_CAPTURE_CAMERALISTOBSERVER_H
#define KESTRIK_CAPTURE_CAMERALISTOBSERVER_H

#include <atomic>
#include <mutex>
#include <string>

#include "CameraApi.h"

namespace kestrik {

class CameraListObserver : public vmb::ICameraListObserver {
public:
    CameraListObserver() = default;

    // Discovery thread. A camera reported plugged out whose ID is the
    // watched one marks it gone; so does, on Vimba X, any event without a
    // camera while one is watched (see ListEvents.h).
    void CameraListChanged(vmb::CameraPtr pCam, vmb::UpdateTriggerType reason) override;

    // Host thread: watches this camera, known by its object and its ID,
    // from now on (none: an empty pointer) and forgets an earlier report.
    void Watch(const vmb::CameraPtr& camera, const std::string& cameraId);

    // Host thread: whether the watched camera was reported gone, or may
    // have been, since the last call: the caller lists the cameras to know.
    // One relaxed load while nothing was reported.
    bool TakeGone();

    // Host thread: whether the camera list changed (any camera plugged in
    // or out) since the last call. One relaxed load while it did not.
    bool TakeListChanged();

    // Host thread: whether a camera was plugged in or out since the last
    // call; a change of a camera's state alone is not counted.
    bool TakeArrivedOrLeft();

private:
    std::mutex watchedLock;
    const vmb::Camera* watchedCamera = nullptr; // guarded by watchedLock; never dereferenced
    std::string watchedId; // guarded by watchedLock
    std::atomic<bool> gone{false};
    std::atomic<bool> listChanged{false};
    std::atomic<bool> arrivedOrLeft{false};
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAMERALISTOBSERVER_H
