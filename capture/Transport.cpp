/*
 * Sets up the link through named camera features and reads the values back. Bandwidth goes to the
 * stream feature where there is one, else to the throughput limit, and reading back prefers them
 * in the same order. A camera with neither counts as a successful write.
 */
#include "Transport.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrik {

namespace {

inline constexpr char kThroughputLimitOn[] = "On";

int64_t BytesPerSecond(double megabytesPerSecond)
{
    // Megabytes are decimal, so 12.5 becomes 12500000. The clamp must precede the cast, which is
    // undefined for a double outside the integer's range.
    const double bytes = std::round(megabytesPerSecond * 1e6);
    // Far beyond any link; the camera's range clamps it anyway.
    constexpr double kMost = 1e15;
    return static_cast<int64_t>(std::min(std::max(bytes, 0.0), kMost));
}

} // namespace

CommandResult AdjustPacketSize(AVT::VmbAPI::Camera& camera, ResetTiming& timing)
{
    return RunAndWait(camera, kFeatureAdjustPacketSize, kPacketSizeTimeout, timing);
}

VmbErrorType WriteBandwidth(AVT::VmbAPI::Camera& camera, const CaptureSettings& settings)
{
    // Written as a negation so that NaN also leaves the camera as it is.
    if (!(settings.bandwidth > 0.0)) {
        return VmbErrorSuccess;
    }
    const int64_t bytes = BytesPerSecond(settings.bandwidth);
    if (HasFeature(camera, kFeatureStreamBytesPerSecond)) {
        return SetInteger(camera, kFeatureStreamBytesPerSecond, bytes);
    }
    if (!HasFeature(camera, kFeatureThroughputLimit)) {
        return VmbErrorSuccess;
    }
    const VmbErrorType mode = SetEntry(camera, kFeatureThroughputLimitMode, kThroughputLimitOn);
    // A mode that is not found does not stop the limit from being written.
    if (mode != VmbErrorSuccess && mode != VmbErrorNotFound) {
        return mode;
    }
    return SetInteger(camera, kFeatureThroughputLimit, bytes);
}

std::string ReadPacketSize(AVT::VmbAPI::Camera& camera)
{
    return ReadText(camera, kFeaturePacketSize, FeatureType::Integer);
}

std::string ReadBandwidth(AVT::VmbAPI::Camera& camera)
{
    std::string bytes = ReadText(camera, kFeatureStreamBytesPerSecond, FeatureType::Integer);
    return bytes.empty() ? ReadText(camera, kFeatureThroughputLimit, FeatureType::Integer) : bytes;
}

} // namespace kestrik
