// Vimba X's system object over the simulated runtime: start-up and end, the
// camera list with one Camera object per runtime camera (so the same object
// for the same device appearance across GetCameras calls), and camera-list
// observers, told of every change with a null camera.
//
// The vendor's VmbCPP fills in the camera of an event only for a camera not
// yet in its list, so a camera that leaves is told with none; the face tells
// every event with none, the stricter reading: which camera came or went is
// found by listing.

#include <map>
#include <utility>
#include <vector>

#include "vmbx/Impl.h"

using kestrik::sim::vmbx::result;
using kestrik::sim::vmbx::bridge::CameraRefPtr;

namespace kestrik::sim::vmbx {

namespace {

// The face's camera list: the Camera object of each runtime camera listed
// last. Its mutex is never held while the runtime is called.
struct CameraList {
    std::mutex mutex;
    std::map<const void*, VmbCPP::CameraPtr> cameras;
};

CameraList& cameraList()
{
    static CameraList* list = [] {
        auto* made = new CameraList(); // never destroyed: runtime threads may outlive main
        bridge::setOnReset([made] {
            std::map<const void*, VmbCPP::CameraPtr> dropped;
            {
                std::lock_guard<std::mutex> lock(made->mutex);
                dropped.swap(made->cameras);
            }
        });
        return made;
    }();
    return *list;
}

// Lets go of the cameras listed, and of the modules of those open.
void dropCameras()
{
    std::map<const void*, VmbCPP::CameraPtr> dropped;
    {
        CameraList& list = cameraList();
        std::lock_guard<std::mutex> lock(list.mutex);
        dropped.swap(list.cameras);
    }
    for (auto& entry : dropped) {
        VmbCPP::Camera::Impl& impl = *entry.second->GetImpl();
        VmbCPP::StreamPtr stream;
        VmbCPP::LocalDevicePtr localDevice;
        std::lock_guard<std::mutex> lock(impl.mutex);
        stream.swap(impl.stream);
        localDevice.swap(impl.localDevice);
    }
}

class ListForwarder : public bridge::ListSink {
public:
    explicit ListForwarder(VmbCPP::ICameraListObserverPtr o)
        : observer(std::move(o))
    { }

    void cameraListChanged(int reason) override
    {
        observer->CameraListChanged(
            VmbCPP::CameraPtr(), static_cast<VmbCPP::UpdateTriggerType>(reason));
    }

private:
    const VmbCPP::ICameraListObserverPtr observer;
};

} // namespace

VmbCPP::CameraPtr cameraOf(const CameraRefPtr& ref)
{
    CameraList& list = cameraList();
    std::lock_guard<std::mutex> lock(list.mutex);
    VmbCPP::CameraPtr& camera = list.cameras[bridge::keyOf(*ref)];
    if (SP_ISNULL(camera)) {
        SP_SET(camera, new VmbCPP::Camera(new VmbCPP::Camera::Impl(ref)));
    }
    return camera;
}

} // namespace kestrik::sim::vmbx

namespace VmbCPP {

namespace vmbx = kestrik::sim::vmbx;

VmbSystem& VmbSystem::GetInstance() noexcept
{
    static VmbSystem system;
    return system;
}

VmbErrorType VmbSystem::Startup()
{
    vmbx::cameraList();
    return result(vmbx::bridge::startup(nullptr));
}

VmbErrorType VmbSystem::Startup(const VmbFilePathChar_t* pathConfiguration)
{
    vmbx::cameraList();
    if (pathConfiguration == nullptr) {
        return result(vmbx::bridge::startup(nullptr));
    }
    const std::basic_string<VmbFilePathChar_t> wide(pathConfiguration);
    const std::string path(wide.begin(), wide.end()); // the log shows ASCII paths
    return result(vmbx::bridge::startup(&path));
}

VmbErrorType VmbSystem::Shutdown()
{
    const bool ignored = vmbx::bridge::inNotification();
    const VmbErrorType shut = result(vmbx::bridge::shutdown());
    if (!ignored) {
        vmbx::dropCameras();
    }
    return shut;
}

VmbErrorType VmbSystem::GetCameras(CameraPtrVector& cameras)
{
    CameraPtrVector earlier;
    earlier.swap(cameras);
    std::vector<CameraRefPtr> refs;
    const VmbErrorType listed = result(vmbx::bridge::listCameras(refs));
    if (listed != VmbErrorSuccess) {
        return listed;
    }
    std::map<const void*, CameraPtr> current;
    for (const CameraRefPtr& ref : refs) {
        CameraPtr camera = vmbx::cameraOf(ref);
        current[vmbx::bridge::keyOf(*ref)] = camera;
        cameras.push_back(camera);
    }
    // Cameras no longer listed leave the face's list too.
    {
        vmbx::CameraList& list = vmbx::cameraList();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.cameras.swap(current);
    }
    return VmbErrorSuccess;
}

VmbErrorType VmbSystem::GetCameraByID(const char* pID, CameraPtr& pCamera)
{
    if (pID == nullptr) {
        return VmbErrorBadParameter;
    }
    CameraPtrVector cameras;
    const VmbErrorType listed = GetCameras(cameras);
    if (listed != VmbErrorSuccess) {
        return listed;
    }
    // By the plain ID, or by the extended one (the transport layer's and
    // interface's names before it, the plain ID last).
    const std::string wanted(pID);
    for (const CameraPtr& camera : cameras) {
        const std::string id = vmbx::bridge::idOf(*camera->GetImpl()->ref);
        if (wanted == id
            || (wanted.size() > id.size() + 1
                && wanted.compare(wanted.size() - id.size() - 1, std::string::npos, ":" + id)
                    == 0)) {
            pCamera = camera;
            return VmbErrorSuccess;
        }
    }
    return VmbErrorNotFound;
}

VmbErrorType VmbSystem::OpenCameraByID(
    const char* pID, VmbAccessModeType accessMode, CameraPtr& pCamera)
{
    CameraPtr camera;
    const VmbErrorType found = GetCameraByID(pID, camera);
    if (found != VmbErrorSuccess) {
        return found;
    }
    const VmbErrorType opened = camera->Open(accessMode);
    if (opened == VmbErrorSuccess) {
        pCamera = camera;
    }
    return opened;
}

VmbErrorType VmbSystem::RegisterCameraListObserver(const ICameraListObserverPtr& pObserver)
{
    std::shared_ptr<vmbx::bridge::ListSink> sink;
    if (!SP_ISNULL(pObserver)) {
        sink = std::make_shared<vmbx::ListForwarder>(pObserver);
    }
    return result(vmbx::bridge::registerListObserver(SP_ACCESS(pObserver), std::move(sink)));
}

VmbErrorType VmbSystem::UnregisterCameraListObserver(const ICameraListObserverPtr& pObserver)
{
    return result(vmbx::bridge::unregisterListObserver(SP_ACCESS(pObserver)));
}

} // namespace VmbCPP
