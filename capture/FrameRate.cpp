#include "FrameRate.h"

#include "CameraFeatures.h"

namespace kestrik {

VmbErrorType WriteFrameRate(vmb::Camera& camera, const CaptureSettings& settings)
{
    if (settings.frameRateMode == FrameRateMode::Camera) {
        return VmbErrorSuccess;
    }
    if (HasFeature(camera, kFeatureFrameRate)) {
        // Written only while it is off: cameras lock the enable while they
        // stream, and writing it again would have every change of the rate
        // refused there, and capture restarted for it.
        if (HasFeature(camera, kFeatureFrameRateEnable)
            && ReadText(camera, kFeatureFrameRateEnable, FeatureType::Boolean) != "true") {
            const VmbErrorType enabled = SetBoolean(camera, kFeatureFrameRateEnable, true);
            if (enabled != VmbErrorSuccess) {
                return enabled;
            }
        }
        return SetFloat(camera, kFeatureFrameRate, settings.frameRate);
    }
    if (!HasFeature(camera, kFeatureFrameRateAbs)) {
        return VmbErrorSuccess;
    }
    if (SetEntry(camera, kFeatureTriggerSelector, kTriggerFrameStart) == VmbErrorSuccess
        && HasEntry(camera, kFeatureTriggerSource, kTriggerSourceFixedRate)) {
        const VmbErrorType source
            = SetEntry(camera, kFeatureTriggerSource, kTriggerSourceFixedRate);
        if (source != VmbErrorSuccess) {
            return source;
        }
    }
    return SetFloat(camera, kFeatureFrameRateAbs, settings.frameRate);
}

std::string ReadFrameRate(vmb::Camera& camera)
{
    std::string rate = ReadText(camera, kFeatureFrameRate, FeatureType::Float);
    return rate.empty() ? ReadText(camera, kFeatureFrameRateAbs, FeatureType::Float) : rate;
}

} // namespace kestrik
