// The Vimba X face's state behind its objects: each holds the simulator's
// object it shows (see bridge/Bridge.h). Only the face's translation units
// include this; they see Vimba X's declarations and the bridge, never
// Vimba's.

#ifndef KESTRIK_SIM_VMBX_IMPL_H
#define KESTRIK_SIM_VMBX_IMPL_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "VmbCPP/VmbCPP.h"
#include "bridge/Bridge.h"

namespace kestrik::sim::vmbx {

namespace bridge = kestrik::sim::bridge;

inline VmbErrorType result(bridge::Result code) { return static_cast<VmbErrorType>(code); }

// The face's Frame of a runtime frame, as the bridge carries it.
using FrameBox = VmbCPP::FramePtr;

} // namespace kestrik::sim::vmbx

// One per Camera object of the runtime (so one per device appearance), made
// by the camera list; it lives as long as the face's Camera.
struct VmbCPP::Camera::Impl {
    explicit Impl(kestrik::sim::bridge::CameraRefPtr r)
        : ref(std::move(r))
    { }

    const kestrik::sim::bridge::CameraRefPtr ref;
    // The modules of the open camera: made by Open, let go of by Close.
    std::mutex mutex;
    StreamPtr stream;
    LocalDevicePtr localDevice;
};

struct VmbCPP::Stream::Impl {
    const kestrik::sim::bridge::CameraRefPtr camera;
};

struct VmbCPP::LocalDevice::Impl {
    const kestrik::sim::bridge::CameraRefPtr camera;
};

struct VmbCPP::Feature::Impl {
    const kestrik::sim::bridge::FeatureRefPtr feature;
};

struct VmbCPP::EnumEntry::Impl {
    std::string name;
    VmbInt64_t value = 0;
};

struct VmbCPP::Frame::Impl {
    const kestrik::sim::bridge::FrameRefPtr frame;
    const FrameAllocationMode allocationMode;
};

namespace kestrik::sim::vmbx {

// The camera list's Camera object of a runtime camera, made on first sight.
VmbCPP::CameraPtr cameraOf(const bridge::CameraRefPtr& ref);
// The first stream of the open camera; null while it is closed.
VmbCPP::StreamPtr firstStream(const VmbCPP::Camera& camera);
// An EnumEntry that describes an entry.
VmbCPP::EnumEntry makeEntry(const std::string& name, VmbInt64_t value);
// Settings files: the path in the file system's encoding (UTF-8 from
// Windows' UTF-16) and the record with its size.
VmbErrorType saveSettings(const bridge::CameraRefPtr& camera, bridge::Module module,
    const VmbFilePathChar_t* path, const VmbFeaturePersistSettings_t* settings);
VmbErrorType loadSettings(const bridge::CameraRefPtr& camera, bridge::Module module,
    const VmbFilePathChar_t* path, const VmbFeaturePersistSettings_t* settings);

} // namespace kestrik::sim::vmbx

#endif // KESTRIK_SIM_VMBX_IMPL_H
