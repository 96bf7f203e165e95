// The runtime's state behind a Feature.

#ifndef KESTRIK_SIM_DEVICE_FEATUREIMPL_H
#define KESTRIK_SIM_DEVICE_FEATUREIMPL_H

#include <string>

#include "core/State.h"
#include "device/FeatureTable.h"

struct AVT::VmbAPI::Feature::Impl {
    kestrik::sim::State* state;
    // The camera whose feature this is; null once detached by its Close.
    // Guarded by State::mutex.
    AVT::VmbAPI::Camera::Impl* camera;
    const std::string name;
    const kestrik::sim::FeatureKind kind;
    // The name the call log gives the feature: its name, with its module
    // before it for those of a Vimba X stream or local device
    // ("Stream.GVSPPacketSize", "LocalDevice.DeviceTimestampFrequency").
    const std::string logName;
};

#endif // KESTRIK_SIM_DEVICE_FEATUREIMPL_H
