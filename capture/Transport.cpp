/*
 * Sets how a camera uses its link and reads the settings back. Each function first asks for the
 * module that carries the feature, the camera or its stream, and then reads or writes there.
 * Nothing is kept between calls. A camera with neither bandwidth feature counts as a successful
 * write and reads back as empty text.
 */
#include "Transport.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "CameraModules.h"

namespace kestrik {

namespace {

inline constexpr char kThroughputLimitOn[] = "On";

int64_t BytesPerSecond(double megabytesPerSecond)
{
    // Megabytes are decimal: 118.5 becomes 118500000 bytes. The bounds are applied before the cast
    // because converting a double beyond int64_t's range is undefined.
    const double bytes = std::round(megabytesPerSecond * 1e6);
    // Far beyond any link; the camera's range clamps it anyway.
    constexpr double kMost = 1e15;
    return static_cast<int64_t>(std::min(std::max(bytes, 0.0), kMost));
}

} // namespace

CommandResult AdjustPacketSize(vmb::Camera& camera, ResetTiming& timing)
{
    const CameraModule stream = StreamModule(camera);
    if (stream.module == nullptr) {
        return CommandResult::Missing;
    }
    return RunAndWait(*stream.module, kFeatureAdjustPacketSize, kPacketSizeTimeout, timing);
}

VmbErrorType WriteBandwidth(vmb::Camera& camera, const CaptureSettings& settings)
{
    // The negated test also catches NaN, which compares false with everything, so it never reaches
    // the conversion.
    if (!(settings.bandwidth > 0.0)) {
        return VmbErrorSuccess;
    }
    const int64_t bytes = BytesPerSecond(settings.bandwidth);
    const CameraModule stream = BandwidthModule(camera, kFeatureStreamBytesPerSecond);
    // No null check is needed here, unlike after StreamModule: BandwidthModule falls back to the
    // camera itself.
    if (HasFeature(*stream.module, kFeatureStreamBytesPerSecond)) {
        return SetInteger(*stream.module, kFeatureStreamBytesPerSecond, bytes);
    }
    const CameraModule link = BandwidthModule(camera, kFeatureThroughputLimit);
    if (!HasFeature(*link.module, kFeatureThroughputLimit)) {
        return VmbErrorSuccess;
    }
    const VmbErrorType mode
        = SetEntry(*link.module, kFeatureThroughputLimitMode, kThroughputLimitOn);
    // A camera without the mode feature still gets its limit; any other refusal stops before the
    // limit is written.
    if (mode != VmbErrorSuccess && mode != VmbErrorNotFound) {
        return mode;
    }
    return SetInteger(*link.module, kFeatureThroughputLimit, bytes);
}

std::string ReadPacketSize(vmb::Camera& camera)
{
    const CameraModule stream = StreamModule(camera);
    return stream.module == nullptr
        ? std::string()
        : ReadText(*stream.module, kFeaturePacketSize, FeatureType::Integer);
}

std::string ReadBandwidth(vmb::Camera& camera)
{
    const CameraModule stream = BandwidthModule(camera, kFeatureStreamBytesPerSecond);
    std::string bytes
        = ReadText(*stream.module, kFeatureStreamBytesPerSecond, FeatureType::Integer);
    if (!bytes.empty()) {
        return bytes;
    }
    const CameraModule link = BandwidthModule(camera, kFeatureThroughputLimit);
    return ReadText(*link.module, kFeatureThroughputLimit, FeatureType::Integer);
}

} // namespace kestrik
