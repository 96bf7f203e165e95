// The exposure and gain of a simulated device.
//
// What the device decides, where the cameras' own behaviour is not known:
// - A value outside the range is refused with VmbErrorInvalidValue.
// - A value off the increment's grid (minimum + n * increment) is refused
//   too, with VmbErrorInvalidValue, rather than rounded: some cameras round,
//   but a caller that relies on rounding fails on those that refuse. The
//   grid allows a millionth of an increment, so that a value computed as
//   minimum + n * increment passes although a decimal increment (0.1) has no
//   exact binary form.
// - While the matching auto mode is not "Off", the value is not writable:
//   VmbErrorInvalidAccess, the code of a feature that is not writable now
//   (the code is a guess; the SDK names none).
// - "Continuous" adjusts the value at once and at every frame the device
//   exposes; "Once" adjusts it at once and goes back to "Off". A real camera
//   converges over several frames; the simulated scene never changes, so one
//   adjustment settles it, at the spec's ...AutoValue.
// - Neither the values nor the auto modes are locked while the device
//   acquires (unlike "PixelFormat").

#include "device/Exposure.h"

#include <algorithm>
#include <cmath>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

const char* exposureName(ExposureName name)
{
    switch (name) {
    case ExposureName::ExposureTime:
        return "ExposureTime";
    case ExposureName::ExposureTimeAbs:
        return "ExposureTimeAbs";
    case ExposureName::None:
        break;
    }
    return nullptr;
}

double clamped(double value, const FloatLimits& limits)
{
    return std::min(std::max(value, limits.minimum), limits.maximum);
}

// The setting behind an exposure feature of the device, as a value feature
// (values true) or as an auto feature; null when the device has no such
// feature. Const or not as the device is.
template <class D>
auto settingOf(D& device, const std::string& name, bool values) -> decltype(&device.exposure)
{
    ExposureFeature which = ExposureFeature::ExposureValue;
    if (!findExposureFeature(device.spec, name, which)) {
        return nullptr;
    }
    switch (which) {
    case ExposureFeature::ExposureValue:
        return values ? &device.exposure : nullptr;
    case ExposureFeature::GainValue:
        return values ? &device.gain : nullptr;
    case ExposureFeature::ExposureAuto:
        return values ? nullptr : &device.exposure;
    case ExposureFeature::GainAuto:
        break;
    }
    return values ? nullptr : &device.gain;
}

const FloatLimits& limitsOf(const Device& device, const FloatSetting* setting)
{
    return setting == &device.exposure ? device.spec.exposureLimits : device.spec.gainLimits;
}

// Where the device's own adjustment takes a setting.
void adjust(Device& device, FloatSetting& setting)
{
    const double target
        = &setting == &device.exposure ? device.spec.exposureAutoValue : device.spec.gainAutoValue;
    setting.value = clamped(target, limitsOf(device, &setting));
}

} // namespace

const char* autoModeName(AutoMode mode)
{
    switch (mode) {
    case AutoMode::Off:
        break;
    case AutoMode::Once:
        return "Once";
    case AutoMode::Continuous:
        return "Continuous";
    }
    return "Off";
}

bool findExposureFeature(const CameraSpec& spec, const std::string& name, ExposureFeature& which)
{
    const char* exposure = exposureName(spec.exposureName);
    if (exposure != nullptr && name == exposure) {
        which = ExposureFeature::ExposureValue;
    } else if (spec.hasGain && name == "Gain") {
        which = ExposureFeature::GainValue;
    } else if (spec.hasAutoModes && exposure != nullptr && name == "ExposureAuto") {
        which = ExposureFeature::ExposureAuto;
    } else if (spec.hasAutoModes && spec.hasGain && name == "GainAuto") {
        which = ExposureFeature::GainAuto;
    } else {
        return false;
    }
    return true;
}

VmbErrorType floatLimits(const Device& device, const std::string& name, FloatLimits& limits)
{
    const FloatSetting* setting = settingOf(device, name, true);
    if (setting == nullptr) {
        return VmbErrorNotFound;
    }
    limits = limitsOf(device, setting);
    return VmbErrorSuccess;
}

VmbErrorType readFloat(const Device& device, const std::string& name, double& value)
{
    const FloatSetting* setting = settingOf(device, name, true);
    if (setting == nullptr) {
        return VmbErrorNotFound;
    }
    value = setting->value;
    return VmbErrorSuccess;
}

VmbErrorType writeFloat(Device& device, const std::string& name, double value)
{
    FloatSetting* setting = settingOf(device, name, true);
    if (setting == nullptr) {
        return VmbErrorNotFound;
    }
    if (setting->mode != AutoMode::Off) {
        return VmbErrorInvalidAccess;
    }
    const FloatLimits& limits = limitsOf(device, setting);
    if (!(value >= limits.minimum && value <= limits.maximum) || !onGrid(value, limits)) {
        return VmbErrorInvalidValue;
    }
    if (device.spec.valueWriteResult != VmbErrorSuccess) {
        return static_cast<VmbErrorType>(device.spec.valueWriteResult);
    }
    setting->value = value;
    return VmbErrorSuccess;
}

VmbErrorType readAutoMode(const Device& device, const std::string& name, std::string& value)
{
    const FloatSetting* setting = settingOf(device, name, false);
    if (setting == nullptr) {
        return VmbErrorNotFound;
    }
    value = autoModeName(setting->mode);
    return VmbErrorSuccess;
}

VmbErrorType writeAutoMode(Device& device, const std::string& name, const std::string& value)
{
    FloatSetting* setting = settingOf(device, name, false);
    if (setting == nullptr) {
        return VmbErrorNotFound;
    }
    AutoMode mode = AutoMode::Off;
    if (value == "Once") {
        mode = AutoMode::Once;
    } else if (value == "Continuous") {
        mode = AutoMode::Continuous;
    } else if (value != "Off") {
        return VmbErrorInvalidValue;
    }
    if (mode != AutoMode::Off) {
        adjust(device, *setting);
    }
    // "Once" is over with its one adjustment.
    setting->mode = mode == AutoMode::Once ? AutoMode::Off : mode;
    return VmbErrorSuccess;
}

void adjustExposure(Device& device)
{
    for (FloatSetting* setting : {&device.exposure, &device.gain}) {
        if (setting->mode == AutoMode::Continuous) {
            adjust(device, *setting);
        }
    }
}

void powerUpExposure(Device& device)
{
    device.exposure
        = FloatSetting{clamped(device.spec.exposureDefault, device.spec.exposureLimits)};
    device.gain = FloatSetting{clamped(device.spec.gainDefault, device.spec.gainLimits)};
}

void addExposureFeatures(FeatureTable& table, const CameraSpec& spec)
{
    const char* exposure = exposureName(spec.exposureName);
    for (const char* value : {exposure, spec.hasGain ? "Gain" : nullptr}) {
        if (value == nullptr) {
            continue;
        }
        const std::string name = value;
        FeatureDef& def = table.add(name, FeatureKind::Float);
        def.persisted = true;
        def.getFloat = [name](const Device& d, double& v) { return readFloat(d, name, v); };
        def.setFloat = [name](Device& d, double v) { return writeFloat(d, name, v); };
        def.floatLimits
            = [name](const Device& d, FloatLimits& l) { return floatLimits(d, name, l); };
        if (!spec.hasAutoModes) {
            continue;
        }
        const std::string autoName = name == "Gain" ? "GainAuto" : "ExposureAuto";
        FeatureDef& mode = table.add(autoName, FeatureKind::Enumeration);
        mode.persisted = true;
        mode.getText
            = [autoName](const Device& d, std::string& v) { return readAutoMode(d, autoName, v); };
        mode.setText
            = [autoName](Device& d, const std::string& v) { return writeAutoMode(d, autoName, v); };
        mode.entries = [](const Device&) {
            return std::vector<std::string>{"Off", "Once", "Continuous"};
        };
    }
}

} // namespace kestrik::sim
