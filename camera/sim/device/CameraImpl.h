// The runtime's state behind a Camera object: one appearance of a device in
// one run of the API, with the handle's open state, its cached features and
// its stream. Guarded by State::mutex.
//
// An object goes stale when its device leaves (unplugged, reset) or the API
// ends; it never becomes current again, and the calls that reach the device
// through it fail from then on (see Camera.cpp).

#ifndef KESTRIK_SIM_DEVICE_CAMERAIMPL_H
#define KESTRIK_SIM_DEVICE_CAMERAIMPL_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/State.h"
#include "device/Device.h"
#include "stream/Stream.h"

struct AVT::VmbAPI::Camera::Impl {
    Impl(kestrik::sim::State* s, std::shared_ptr<kestrik::sim::Device> d, uint64_t id)
        : state(s)
        , device(std::move(d))
        , objectId(id)
        , cameraId(device->spec.id)
        , serialNumber(device->spec.serialNumber)
        , model(kestrik::sim::modelName(device->spec))
        , interfaceType(device->spec.transportLayer == kestrik::sim::TransportLayer::Usb
                  ? VmbInterfaceUsb
                  : VmbInterfaceEthernet)
        , appearance(device->appearance)
    { }

    kestrik::sim::State* state;
    const std::shared_ptr<kestrik::sim::Device> device;
    const uint64_t objectId;
    const std::string cameraId; // as the C layer listed it; read without the lock
    const std::string serialNumber;
    const std::string model; // as listed: a configure() later does not change it
    const VmbInterfaceType interfaceType;
    const uint64_t appearance; // of the device, when the object was made

    bool open = false; // the object holds a handle
    bool openedByVmbx = false; // the last Open came through the Vimba X face
    VmbAccessModeType access = VmbAccessModeNone;
    bool stale = false;
    // Features looked up since the open, detached at Close.
    std::map<std::string, kestrik::sim::CachedFeature> features;
    // The reset command run through this handle.
    bool commandRun = false;
    int pollsSinceRun = 0;

    kestrik::sim::Stream stream;

    // Of the Vimba X face: the local device's features looked up since the
    // open (released at Close, each with one refused call).
    std::vector<std::string> localFeaturesUsed;
};

namespace kestrik::sim {

// Camera::Close's work, for Close and for Shutdown (which does not log it).
VmbErrorType closeCamera(State& s, AVT::VmbAPI::Camera::Impl& camera);

// Shutdown of one face (vmbx: Vimba X's, else Vimba's), logged by the
// caller: VmbErrorApiNotStarted when that face has not started the API.
VmbErrorType endApi(State& s, bool vmbx);
// GetCameras of one face, logged "GetCameras()".
VmbError_t listCameras(State& s, bool vmbx, AVT::VmbAPI::CameraPtrVector& cameras);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_CAMERAIMPL_H
