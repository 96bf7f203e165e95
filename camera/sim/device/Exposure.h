// A simulated device's exposure and gain: the float features of the exposure
// time (under the name its CameraSpec gives) and "Gain", and their auto modes
// "ExposureAuto" and "GainAuto" ("Off", "Once", "Continuous").
//
// The camera-side behaviour of these features is the cameras' own, not the
// SDK's; where it is not known, the device does the stricter plausible thing
// (see Exposure.cpp).
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_EXPOSURE_H
#define KESTRIK_SIM_DEVICE_EXPOSURE_H

#include <string>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;

enum class AutoMode { Off, Once, Continuous };

// "Off", "Once" or "Continuous".
const char* autoModeName(AutoMode mode);

// A float setting of a device and the mode of its auto feature.
struct FloatSetting {
    double value = 0.0;
    AutoMode mode = AutoMode::Off;
};

// Which of the exposure features a name is.
enum class ExposureFeature { ExposureValue, GainValue, ExposureAuto, GainAuto };

// Whether a device with this spec has a feature of that name among its
// exposure features, and which.
bool findExposureFeature(const CameraSpec& spec, const std::string& name, ExposureFeature& which);

// The value features: their limits, and a write of SetValue(double) that has
// passed the API's own checks (type, notification, handle). Each answers
// VmbErrorNotFound once the device no longer has the feature (a configure()
// since the lookup).
VmbErrorType floatLimits(const Device& device, const std::string& name, FloatLimits& limits);
VmbErrorType readFloat(const Device& device, const std::string& name, double& value);
VmbErrorType writeFloat(Device& device, const std::string& name, double value);

// The auto features, read and written by name as an enumeration.
VmbErrorType readAutoMode(const Device& device, const std::string& name, std::string& value);
VmbErrorType writeAutoMode(Device& device, const std::string& name, const std::string& value);

// The device's own adjustment, at each frame it exposes: every value whose
// auto mode is "Continuous" is taken to where the spec says.
void adjustExposure(Device& device);

// The values and modes after power-up and after a reset.
void powerUpExposure(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_EXPOSURE_H
