/*
 * Fills the feature table with the control features of non-Basic cameras, as callbacks that work
 * on the device they are handed and capture nothing. Values live in the device's DeviceControl,
 * except the temperature, which is computed at each read. The clock command merely stores a time,
 * which deviceTicks() later compares with power-up to find its starting point.
 */
#include "device/DeviceControl.h"

#include <algorithm>
#include <chrono>

#include "core/State.h"
#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

// The temperature a device reads: 30 °C at power-up, rising a degree every
// ten seconds of the runtime's clock, to at most 60.
double temperature(const Device& d)
{
    // After 45 seconds this gives 34.5, and the cap is reached after 300. During a reset's absence
    // poweredUp is still ahead, so the reading stays at 30.
    const Clock::time_point now = state().now();
    const double seconds
        = now > d.poweredUp ? std::chrono::duration<double>(now - d.poweredUp).count() : 0.0;
    return std::min(30.0 + seconds / 10.0, 60.0);
}

} // namespace

// Leaves the user ID and clockZero alone; an old clockZero loses to the later power-up time in
// deviceTicks().
void powerUpDeviceControl(Device& d) { d.deviceControl.shutterMode = "GlobalReset"; }

void addDeviceControlFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    FeatureDef& shutter = table.add("SensorShutterMode", FeatureKind::Enumeration);
    shutter.persisted = true;
    shutter.lockedWhileAcquiring = [](const Device&) { return true; };
    shutter.entries = [](const Device&) {
        return std::vector<std::string>{"GlobalReset", "Rolling"};
    };
    shutter.getText = [](const Device& d, std::string& value) {
        value = d.deviceControl.shutterMode;
        return VmbErrorSuccess;
    };
    shutter.setText = [](Device& d, const std::string& value) {
        // The match is exact, and these names must stay in step with the entries listed above.
        if (value != "GlobalReset" && value != "Rolling") {
            return VmbErrorInvalidValue;
        }
        d.deviceControl.shutterMode = value;
        return VmbErrorSuccess;
    };

    FeatureDef& temperatureDef = table.add("DeviceTemperature", FeatureKind::Float);
    temperatureDef.getFloat = [](const Device& d, double& value) {
        value = temperature(d);
        return VmbErrorSuccess;
    };
    temperatureDef.floatLimits = [](const Device&, FloatLimits& limits) {
        limits = FloatLimits{-40.0, 100.0, 0.0};
        return VmbErrorSuccess;
    };

    // Kept in the device across resets, as cameras keep it in their own
    // memory; not part of user sets.
    FeatureDef& userId = table.add("DeviceUserID", FeatureKind::String);
    userId.getText = [](const Device& d, std::string& value) {
        value = d.deviceControl.userId;
        return VmbErrorSuccess;
    };
    userId.setText = [](Device& d, const std::string& value) {
        // Counts bytes, so 16 pass and 17 are refused with the old ID kept; a multi-byte character
        // uses up several. An empty ID is accepted.
        if (value.size() > kDeviceUserIdLength) {
            return VmbErrorInvalidValue;
        }
        d.deviceControl.userId = value;
        return VmbErrorSuccess;
    };

    FeatureDef& clockReset = table.add(
        spec.family == FeatureFamily::GigE ? "GevTimestampControlReset" : "TimestampReset",
        FeatureKind::Command);
    clockReset.run = [](CommandContext& context) {
        // Takes the same runtime clock that expose() stamps frames with, so a frame exposed two
        // seconds later reads two seconds' worth of ticks.
        context.camera.device->deviceControl.clockZero = context.state.now();
        return VmbErrorSuccess;
    };
}

} // namespace kestrik::sim
