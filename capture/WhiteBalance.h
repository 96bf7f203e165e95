// The colour camera's own white balance, "BalanceWhiteAuto".

#ifndef KESTRIK_CAPTURE_WHITEBALANCE_H
#define KESTRIK_CAPTURE_WHITEBALANCE_H

#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"

namespace kestrik {

inline constexpr char kFeatureBalanceWhiteAuto[] = "BalanceWhiteAuto";

// "BalanceWhiteAuto" to "Continuous" or "Once" where the camera has it;
// nothing for WhiteBalance::Camera. The write's result, or success.
VmbErrorType WriteWhiteBalance(vmb::Camera& camera, const CaptureSettings& settings);

// As the camera reads it back; empty without the feature.
std::string ReadWhiteBalance(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_WHITEBALANCE_H
