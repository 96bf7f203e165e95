/*
 * Applies the binning and image region settings to the camera and reads them back as text. The
 * region goes in three steps, the offsets to their minimum, then the size, then the wanted
 * offsets, since each step can change the limits the next one meets. The results of the writes are
 * not passed on, so what the camera took shows in ReadRegion.
 */
#include "ImageRegion.h"

#include <optional>

#include "CameraFeatures.h"

namespace kestrik {

using vmb::FeaturePtr;

namespace {

// Writes a value to an integer feature's limits: its minimum, its maximum,
// or the middle of its range on its step from the minimum.
enum class Limit { Minimum, Maximum, Middle };

void WriteLimit(vmb::Camera& camera, const char* name, Limit limit)
{
    const FeaturePtr feature = FindFeature(camera, name);
    if (SP_ISNULL(feature)) {
        return;
    }
    const std::optional<IntegerLimits> limits = ReadLimits(feature);
    if (!limits) {
        return;
    }
    int64_t value = limits->minimum;
    if (limit == Limit::Maximum) {
        // The maximum need not lie on the increment: from 0 to 1001 in steps of 8, the last value
        // on the step is 1000.
        value = ClampInteger(limits->maximum, limits->minimum, limits->maximum, limits->increment);
    } else if (limit == Limit::Middle) {
        value = MiddleInteger(limits->minimum, limits->maximum, limits->increment);
    }
    SP_ACCESS(feature)->SetValue(static_cast<VmbInt64_t>(value));
}

void WriteOffset(vmb::Camera& camera, const char* name, int32_t offset)
{
    // Any negative offset asks for the middle; 0 is a position of its own.
    if (offset < 0) {
        WriteLimit(camera, name, Limit::Middle);
    } else {
        SetInteger(camera, name, offset);
    }
}

} // namespace

void WriteBinning(vmb::Camera& camera, const CaptureSettings& settings)
{
    // 0 or less leaves the camera's binning as it is.
    if (settings.binning <= 0) {
        return;
    }
    SetInteger(camera, kFeatureBinningHorizontal, settings.binning);
    SetInteger(camera, kFeatureBinningVertical, settings.binning);
}

void WriteRegion(vmb::Camera& camera, const CaptureSettings& settings)
{
    if (settings.region == RegionMode::Camera) {
        return;
    }
    // The offsets first to their minimum, so that the size may take its whole
    // range, whether it grows or shrinks.
    WriteLimit(camera, kFeatureOffsetX, Limit::Minimum);
    WriteLimit(camera, kFeatureOffsetY, Limit::Minimum);
    if (settings.region == RegionMode::Full) {
        WriteLimit(camera, kFeatureWidth, Limit::Maximum);
        WriteLimit(camera, kFeatureHeight, Limit::Maximum);
        return;
    }
    SetInteger(camera, kFeatureWidth, settings.width);
    SetInteger(camera, kFeatureHeight, settings.height);
    // Last, because the middle is worked out from the limits read at this moment: where a width of
    // 1280 on a 1920 sensor leaves offsets 0 to 640, a negative offsetX gives 320.
    WriteOffset(camera, kFeatureOffsetX, settings.offsetX);
    WriteOffset(camera, kFeatureOffsetY, settings.offsetY);
}

RegionReadback ReadRegion(vmb::Camera& camera)
{
    RegionReadback readback;
    readback.width = ReadText(camera, kFeatureWidth, FeatureType::Integer);
    readback.height = ReadText(camera, kFeatureHeight, FeatureType::Integer);
    readback.offsetX = ReadText(camera, kFeatureOffsetX, FeatureType::Integer);
    readback.offsetY = ReadText(camera, kFeatureOffsetY, FeatureType::Integer);
    readback.binning = ReadText(camera, kFeatureBinningHorizontal, FeatureType::Integer);
    return readback;
}

} // namespace kestrik
