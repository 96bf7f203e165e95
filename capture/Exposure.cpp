/*
 * Writes the exposure and gain settings to a camera and reads both back as text. A feature the
 * camera lacks is skipped and doesn't count as a failure. A refused write doesn't stop the later
 * ones; it only turns the result false.
 */
#include "Exposure.h"

#include <algorithm>
#include <cmath>

#include "CameraFeatures.h"

namespace kestrik {

using vmb::FeaturePtr;

namespace {

inline constexpr char kAutoOff[] = "Off";
inline constexpr char kAutoContinuous[] = "Continuous";

bool Find(vmb::Camera& camera, const char* name, FeaturePtr& feature)
{
    return camera.GetFeatureByName(name, feature) == VmbErrorSuccess && !SP_ISNULL(feature);
}

// The exposure feature under either of its names.
bool FindExposure(vmb::Camera& camera, FeaturePtr& feature)
{
    return Find(camera, kFeatureExposureTime, feature)
        || Find(camera, kFeatureExposureTimeAbs, feature);
}

// Sets an auto mode where the camera has it. False only when it has it and
// refuses.
bool SetAuto(vmb::Camera& camera, const char* name, const char* mode)
{
    FeaturePtr feature;
    return !Find(camera, name, feature) || SP_ACCESS(feature)->SetValue(mode) == VmbErrorSuccess;
}

} // namespace

// Limits the wish to the range, then rounds it to the nearest step counted from the minimum, not
// from zero. With range 10 to 100 and increment 20, a wish of 100 rounds up to 110, past the
// maximum, and drops one step to 90.
double Clamp(double wish, double minimum, double maximum, double increment)
{
    // Written as a negation so that a NaN bound also ends here.
    if (!(minimum <= maximum)) {
        return wish; // no usable range: the camera judges
    }
    double value = std::min(std::max(wish, minimum), maximum);
    if (increment > 0.0) {
        value = minimum + std::round((value - minimum) / increment) * increment;
        if (value > maximum) {
            value -= increment;
        }
        value = std::max(value, minimum);
    }
    return value;
}

bool WriteExposure(vmb::Camera& camera, const CaptureSettings& settings)
{
    switch (settings.exposureMode) {
    case ExposureMode::Camera:
        return true;
    case ExposureMode::Auto: {
        const bool exposure = SetAuto(camera, kFeatureExposureAuto, kAutoContinuous);
        const bool gain = SetAuto(camera, kFeatureGainAuto, kAutoContinuous);
        return exposure && gain;
    }
    case ExposureMode::Manual:
        break;
    }
    // The auto modes first: while one is on, its value is typically not
    // writable.
    bool taken = SetAuto(camera, kFeatureExposureAuto, kAutoOff);
    // The call stands left of && so that it runs even after an earlier refusal.
    taken = SetAuto(camera, kFeatureGainAuto, kAutoOff) && taken;
    FeaturePtr feature;
    if (FindExposure(camera, feature)) {
        taken = SetFloat(feature, settings.exposureTime) == VmbErrorSuccess && taken;
    }
    if (Find(camera, kFeatureGain, feature)) {
        taken = SetFloat(feature, settings.gain) == VmbErrorSuccess && taken;
    }
    return taken;
}

ExposureReadback ReadExposure(vmb::Camera& camera)
{
    ExposureReadback readback;
    FeaturePtr feature;
    if (FindExposure(camera, feature)) {
        readback.exposureTime = ReadText(feature, FeatureType::Float);
    }
    // The variable may still hold the exposure feature, so gain is read only if this lookup
    // succeeds.
    if (Find(camera, kFeatureGain, feature)) {
        readback.gain = ReadText(feature, FeatureType::Float);
    }
    return readback;
}

} // namespace kestrik
