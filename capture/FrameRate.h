// The camera's frame rate, under the names the two families of cameras give
// it: "AcquisitionFrameRate", in force while "AcquisitionFrameRateEnable"
// is true (SFNC), or "AcquisitionFrameRateAbs", in force while the
// frame-start trigger's source is "FixedRate" (older GigE cameras).

#ifndef KESTRIK_CAPTURE_FRAMERATE_H
#define KESTRIK_CAPTURE_FRAMERATE_H

#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"

namespace kestrik {

inline constexpr char kFeatureFrameRate[] = "AcquisitionFrameRate";
inline constexpr char kFeatureFrameRateAbs[] = "AcquisitionFrameRateAbs";
inline constexpr char kFeatureFrameRateEnable[] = "AcquisitionFrameRateEnable";
inline constexpr char kFeatureTriggerSelector[] = "TriggerSelector";
inline constexpr char kFeatureTriggerSource[] = "TriggerSource";
inline constexpr char kTriggerFrameStart[] = "FrameStart";
inline constexpr char kTriggerSourceFixedRate[] = "FixedRate";

// Nothing for FrameRateMode::Camera. Fixed: the enable true where the camera
// has it, then the rate (or, on older GigE cameras, the frame-start source
// "FixedRate" where it is an entry, then the rate), clamped to the range
// and increment. The result of the first write the camera refused, or
// success; a camera with neither rate feature has nothing to refuse.
VmbErrorType WriteFrameRate(vmb::Camera& camera, const CaptureSettings& settings);

// The rate in force as the camera reads it back; empty without the feature.
std::string ReadFrameRate(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMERATE_H
