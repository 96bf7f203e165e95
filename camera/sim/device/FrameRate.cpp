// The frame rate of a simulated device (GenICam SFNC AcquisitionControl, and
// the vendor's GigE cameras).
//
// Usb (SFNC): "AcquisitionFrameRate" (float, Hz) paces the free-running
// frames only while "AcquisitionFrameRateEnable" is true; the enable is
// locked while the device acquires when the spec's locks say so (some
// models). GigE: "AcquisitionFrameRateAbs" (float, Hz), no enable; it paces
// the frames while the frame-start trigger is off or its source is
// "FixedRate"; the source "Freerun" (the default) runs as fast as the camera
// can, the other sources wait for triggers. On GigE cameras the rate is also
// capped at "StreamBytesPerSecond" / "PayloadSize": the camera cannot send
// frames faster than the bandwidth it is allowed.
//
// A value outside the range or off the increment is refused with
// VmbErrorInvalidValue, as on every float feature here. The rate's value
// is locked while acquiring only with locks.frameRate.

#include "device/FrameRate.h"

#include <algorithm>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

double frameRateInForce(const Device& d)
{
    const CameraSpec& spec = d.spec;
    if (spec.family == FeatureFamily::Basic) {
        return spec.frameRate;
    }
    const double fastest = spec.frameRateLimits.maximum;
    double rate = fastest;
    switch (frameStartPacing(d)) {
    case FrameStartPacing::Triggered:
        return 0.0;
    case FrameStartPacing::Fastest:
        break;
    case FrameStartPacing::FixedRate:
        rate = d.frameRate.value;
        break;
    case FrameStartPacing::Free:
        if (spec.family == FeatureFamily::GigE || d.frameRate.enable) {
            rate = d.frameRate.value;
        }
        break;
    }
    if (spec.family == FeatureFamily::GigE) {
        const uint32_t payload = d.payloadSize();
        if (payload > 0) {
            rate = std::min(rate,
                static_cast<double>(d.transport.streamBytesPerSecond)
                    / static_cast<double>(payload));
        }
    }
    return rate;
}

double freeRunningRate(const Device& d)
{
    if (d.spec.family == FeatureFamily::Basic) {
        return d.spec.frameRate;
    }
    if (d.spec.frameRate <= 0.0) {
        return 0.0;
    }
    return std::min(frameRateInForce(d), d.spec.frameRate);
}

void powerUpFrameRate(Device& d)
{
    const FloatLimits& limits = d.spec.frameRateLimits;
    d.frameRate.value = std::clamp(d.spec.frameRateDefault, limits.minimum, limits.maximum);
    d.frameRate.enable = false;
}

void addFrameRateFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    if (spec.family == FeatureFamily::Usb) {
        FeatureDef& enable = table.add("AcquisitionFrameRateEnable", FeatureKind::Boolean);
        enable.persisted = true;
        enable.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.frameRateEnable; };
        enable.getBool = [](const Device& d, bool& value) {
            value = d.frameRate.enable;
            return VmbErrorSuccess;
        };
        enable.setBool = [](Device& d, bool value) {
            d.frameRate.enable = value;
            return VmbErrorSuccess;
        };
    }
    FeatureDef& rate = table.add(
        spec.family == FeatureFamily::GigE ? "AcquisitionFrameRateAbs" : "AcquisitionFrameRate",
        FeatureKind::Float);
    rate.persisted = true;
    rate.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.frameRate; };
    rate.getFloat = [](const Device& d, double& value) {
        value = d.frameRate.value;
        return VmbErrorSuccess;
    };
    rate.setFloat = [](Device& d, double value) {
        if (const VmbErrorType refused = checkFloat(value, d.spec.frameRateLimits);
            refused != VmbErrorSuccess) {
            return refused;
        }
        d.frameRate.value = value;
        return VmbErrorSuccess;
    };
    rate.floatLimits = [](const Device& d, FloatLimits& limits) {
        limits = d.spec.frameRateLimits;
        return VmbErrorSuccess;
    };
}

} // namespace kestrik::sim
