// Exposure and gain written to a camera, and read back.
//
// The features are the camera's own (GenICam SFNC names): "ExposureTime"
// (older GigE cameras: "ExposureTimeAbs"), "Gain", and the auto modes
// "ExposureAuto" and "GainAuto". A camera may lack any of them.
//
// Thread context: host threads, under the operator's captureLock.

#ifndef KESTRIK_CAPTURE_EXPOSURE_H
#define KESTRIK_CAPTURE_EXPOSURE_H

#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"

namespace kestrik {

inline constexpr char kFeatureExposureTime[] = "ExposureTime";
inline constexpr char kFeatureExposureTimeAbs[] = "ExposureTimeAbs";
inline constexpr char kFeatureGain[] = "Gain";
inline constexpr char kFeatureExposureAuto[] = "ExposureAuto";
inline constexpr char kFeatureGainAuto[] = "GainAuto";

// What the camera reports after a write: each value as text, empty when the
// camera has no such feature.
struct ExposureReadback {
    std::string exposureTime;
    std::string gain;
};

// The value a float feature with this range and increment (0: none) takes
// for a wish: clamped to the range, then to the nearest step from the
// minimum that lies within it.
double Clamp(double wish, double minimum, double maximum, double increment);

// Writes the exposure and gain the settings ask for: nothing for
// ExposureMode::Camera. A write the camera refuses is left as it is. True
// when every write the settings asked for was taken.
bool WriteExposure(vmb::Camera& camera, const CaptureSettings& settings);

// Reads the exposure time and gain back.
ExposureReadback ReadExposure(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_EXPOSURE_H
