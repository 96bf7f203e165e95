// A camera for the Vimba X face: open (Vimba X's access modes, a camera open
// already refused), close (stream, camera, local device) and the features of
// its three modules.

#include <algorithm>
#include <utility>

#include "bridge/Refs.h"
#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureImpl.h"
#include "stream/Stream.h"

namespace kestrik::sim::bridge {

namespace {

constexpr unsigned kAccessFull = 1;
constexpr unsigned kAccessRead = 2;
constexpr unsigned kAccessExclusive = 8;

// Whether a Camera object of the device's holds it open; one gone stale
// (its device left since) holds a handle the device no longer knows.
bool openElsewhere(const State& s, const AVT::VmbAPI::Camera::Impl& c)
{
    return std::any_of(s.cameraObjects.begin(), s.cameraObjects.end(),
        [&](const AVT::VmbAPI::Camera::Impl* other) {
            return other->device == c.device && other->open && !other->stale;
        });
}

const char* prefixOf(Module module)
{
    switch (module) {
    case Module::Stream:
        return "Stream";
    case Module::LocalDevice:
        return "LocalDevice";
    case Module::RemoteDevice:
        break;
    }
    return "";
}

FeatureModule featureModuleOf(Module module)
{
    switch (module) {
    case Module::Stream:
        return FeatureModule::Stream;
    case Module::LocalDevice:
        return FeatureModule::LocalDevice;
    case Module::RemoteDevice:
        break;
    }
    return FeatureModule::RemoteDevice;
}

} // namespace

Result open(const CameraRef& camera, unsigned accessMode)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("Open(" + c.cameraId + ", " + std::to_string(accessMode) + ")");
    if (currentNotification != nullptr) {
        return kInvalidCall;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return kNotFound;
    }
    if (accessMode != kAccessFull && accessMode != kAccessRead && accessMode != kAccessExclusive) {
        return kBadParameter;
    }
    if (c.device->spec.openResult != kSuccess) {
        return c.device->spec.openResult;
    }
    const bool full = accessMode != kAccessRead;
    // Another program's open is seen only by an open that wants full access
    // (the Vimba face's rule); one here in this process by every open.
    if ((full && c.device->spec.openInAnotherProgram) || openElsewhere(s, c)) {
        return kInUse;
    }
    c.open = true;
    c.openedByVmbx = true;
    c.access = full ? VmbAccessModeFull : VmbAccessModeRead;
    c.localFeaturesUsed.clear();
    return kSuccess;
}

Result close(const CameraRef& camera)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("Close(" + c.cameraId + ")");
        if (currentNotification != nullptr) {
            return kInvalidCall;
        }
    }
    // The stream: each step's refusal (a capture that does not run, the
    // API gone) tolerated, as the streams' Close tolerates VmbErrorAlready.
    {
        Released released;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (c.open) {
            endCapture(s, c, released);
            revokeFrames(s, c, lock, released);
        }
        lock.unlock();
    }
    const Result result = closeCamera(s, c);
    // The local device goes after the camera: its features unregister on the
    // closed handle.
    std::vector<std::string> used;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        used.swap(c.localFeaturesUsed);
        for (const std::string& name : used) {
            s.log("FeatureInvalidationUnregister(LocalDevice." + name + ") refused");
        }
    }
    return result;
}

bool isOpen(const CameraRef& camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return camera.camera->GetImpl()->open;
}

Result getFeature(const CameraRef& camera, Module module, const char* name, FeatureRefPtr& feature)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string text = name != nullptr ? name : "";
    const std::string prefix = prefixOf(module);
    const std::string owner = prefix.empty() ? c.cameraId : prefix + "(" + c.cameraId + ")";
    s.log("GetFeatureByName(" + owner + ", " + text + ")");
    if (name == nullptr) {
        return kBadParameter;
    }
    if (!c.open) {
        return kDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (c.stale) {
        return kBadHandle;
    }
    const FeatureDef* def = c.device->features.find(text);
    if (def == nullptr || def->module != featureModuleOf(module)) {
        return kNotFound;
    }
    const std::string logName = prefix.empty() ? text : prefix + "." + text;
    CachedFeature& cached = c.features[logName];
    if (SP_ISNULL(cached.feature)) {
        cached.impl = new AVT::VmbAPI::Feature::Impl{&s, &c, text, def->kind, logName};
        SP_SET(cached.feature, new AVT::VmbAPI::Feature(cached.impl));
        if (module == Module::LocalDevice) {
            c.localFeaturesUsed.push_back(text);
        }
    }
    feature = std::make_shared<FeatureRef>(FeatureRef{cached.feature, cached.impl});
    return kSuccess;
}

} // namespace kestrik::sim::bridge
