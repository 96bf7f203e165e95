/*
 * Maps the white balance setting to one enumeration write, and treats a camera without the
 * feature, such as a monochrome one, as success.
 */
#include "WhiteBalance.h"

#include "CameraFeatures.h"

namespace kestrik {

VmbErrorType WriteWhiteBalance(AVT::VmbAPI::Camera& camera, const CaptureSettings& settings)
{
    if (settings.whiteBalance == WhiteBalance::Camera
        || !HasFeature(camera, kFeatureBalanceWhiteAuto)) {
        return VmbErrorSuccess;
    }
    // Camera has already returned, so whatever is not Continuous writes "Once".
    return SetEntry(camera, kFeatureBalanceWhiteAuto,
        settings.whiteBalance == WhiteBalance::Continuous ? "Continuous" : "Once");
}

std::string ReadWhiteBalance(AVT::VmbAPI::Camera& camera)
{
    return ReadText(camera, kFeatureBalanceWhiteAuto, FeatureType::Enumeration);
}

} // namespace kestrik
