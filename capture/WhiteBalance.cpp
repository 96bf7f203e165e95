/*
 * Writes and reads the camera's automatic white balance. A camera without the feature is left
 * alone and reported as success, so the setting does no harm there.
 */
#include "WhiteBalance.h"

#include "CameraFeatures.h"

namespace kestrik {

VmbErrorType WriteWhiteBalance(vmb::Camera& camera, const CaptureSettings& settings)
{
    if (settings.whiteBalance == WhiteBalance::Camera
        || !HasFeature(camera, kFeatureBalanceWhiteAuto)) {
        return VmbErrorSuccess;
    }
    // Any choice but Continuous ends up as "Once".
    return SetEntry(camera, kFeatureBalanceWhiteAuto,
        settings.whiteBalance == WhiteBalance::Continuous ? "Continuous" : "Once");
}

std::string ReadWhiteBalance(vmb::Camera& camera)
{
    return ReadText(camera, kFeatureBalanceWhiteAuto, FeatureType::Enumeration);
}

} // namespace kestrik
