// The region and binning of a simulated device (GenICam SFNC
// ImageFormatControl).
//
// Ranges that depend on one another: Width's maximum is the binned sensor
// width less OffsetX, OffsetX's maximum the binned sensor width less Width
// (each the largest value on its grid), the same for heights. So a region is
// written as offsets to their minimum, then sizes, then offsets; another
// order fails where a range does not yet allow the value, with
// VmbErrorInvalidValue, as a value off the increment does (never rounded).
//
// Binning: "BinningHorizontal" and "BinningVertical" from 1 to the spec's
// binningMaximum, or less where the binned sensor would be narrower or lower
// than the smallest width or height; a binned frame shows the whole sensor's
// picture at the binned size. What a camera does to a region that no longer
// fits after a change of binning is its own; the runtime keeps what fits and clamps the
// rest (sizes rounded down onto their grid and to the binned sensor, then
// offsets to what is left), so a caller must read the region back. The same
// holds after a change of the pixel format where the width's step depends on
// it.
//
// Locks while the device acquires: the spec's locks.region (sizes and
// offsets) and locks.binning. Unlocked, the write is taken at once: the
// acquisition's frames change size (and "PayloadSize" with them) under the
// frames announced at the start.

#include "device/Region.h"

#include <algorithm>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

IntStep widthStep(const Device& d)
{
    for (const FormatWidthStep& step : d.spec.widthStepByFormat) {
        if (step.format == d.format) {
            return step.step;
        }
    }
    return d.spec.widthStep;
}

// A binning's maximum: the spec's, but no more than leaves the binned sensor
// room for the smallest size (a real camera's range never bins its sensor
// below its minimum width or height).
int64_t binningMaximum(const Device& d, int64_t sensor, int64_t minimumSize)
{
    if (!d.spec.hasBinning) {
        return 1;
    }
    const int64_t fits = sensor / std::max<int64_t>(1, minimumSize);
    return std::max<int64_t>(1, std::min(d.spec.binningMaximum, fits));
}
int64_t horizontalBinningMaximum(const Device& d)
{
    return binningMaximum(d, d.spec.width, widthStep(d).minimum);
}
int64_t verticalBinningMaximum(const Device& d)
{
    return binningMaximum(d, d.spec.height, d.spec.heightStep.minimum);
}

int64_t binnedWidth(const Device& d) { return d.spec.width / d.region.binningH; }
int64_t binnedHeight(const Device& d) { return d.spec.height / d.region.binningV; }

// A size's limits: up to what the sensor leaves beside the offset.
IntLimits sizeLimits(const IntStep& step, int64_t sensor, int64_t offset)
{
    const int64_t room = std::max(sensor - offset, step.minimum);
    return IntLimits{step.minimum, floorToGrid(room, step.minimum, step.increment), step.increment};
}

IntLimits offsetLimits(int64_t increment, int64_t sensor, int64_t size)
{
    return IntLimits{0, floorToGrid(std::max<int64_t>(sensor - size, 0), 0, increment), increment};
}

// One integer feature of the region: which member, its limits, its lock.
void addRegionInt(FeatureTable& table, const char* name, int64_t Region::*member,
    IntLimits (*limits)(const Device&), bool binning)
{
    FeatureDef& def = table.add(name, FeatureKind::Integer);
    def.persisted = true;
    if (binning) {
        def.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.binning; };
    } else {
        def.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.region; };
    }
    def.getInt = [member](const Device& d, int64_t& value) {
        value = d.region.*member;
        return VmbErrorSuccess;
    };
    def.setInt = [member](Device& d, int64_t value) {
        d.region.*member = value;
        conformRegion(d);
        relatchAcquisition(d);
        return VmbErrorSuccess;
    };
    def.intLimits = limits;
}

} // namespace

bool hasRegionFeatures(const CameraSpec& spec) { return spec.family != FeatureFamily::Basic; }

Region fullRegion(const CameraSpec& spec) { return Region{spec.width, spec.height, 0, 0, 1, 1}; }

Region currentRegion(const Device& d)
{
    return hasRegionFeatures(d.spec) ? d.region : fullRegion(d.spec);
}

void conformRegion(Device& d)
{
    if (!hasRegionFeatures(d.spec)) {
        return;
    }
    Region& r = d.region;
    r.binningH = std::clamp<int64_t>(r.binningH, 1, horizontalBinningMaximum(d));
    r.binningV = std::clamp<int64_t>(r.binningV, 1, verticalBinningMaximum(d));
    const IntStep wStep = widthStep(d);
    const IntStep hStep = d.spec.heightStep;
    const IntLimits wLimits = sizeLimits(wStep, binnedWidth(d), 0);
    const IntLimits hLimits = sizeLimits(hStep, binnedHeight(d), 0);
    r.width = std::min(floorToGrid(r.width, wStep.minimum, wStep.increment), wLimits.maximum);
    r.height = std::min(floorToGrid(r.height, hStep.minimum, hStep.increment), hLimits.maximum);
    const IntLimits xLimits = offsetLimits(d.spec.offsetXIncrement, binnedWidth(d), r.width);
    const IntLimits yLimits = offsetLimits(d.spec.offsetYIncrement, binnedHeight(d), r.height);
    r.offsetX = std::min(floorToGrid(r.offsetX, 0, xLimits.increment), xLimits.maximum);
    r.offsetY = std::min(floorToGrid(r.offsetY, 0, yLimits.increment), yLimits.maximum);
}

Runtime::Region pictureRegion(const Region& r, const CameraSpec& spec)
{
    return Runtime::Region{static_cast<uint32_t>(spec.width / r.binningH),
        static_cast<uint32_t>(spec.height / r.binningV), static_cast<uint32_t>(r.offsetX),
        static_cast<uint32_t>(r.offsetY), static_cast<uint32_t>(r.width),
        static_cast<uint32_t>(r.height)};
}

void addRegionFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (!hasRegionFeatures(spec)) {
        return;
    }
    // Binning first: a settings file or user set writes it before the sizes
    // it bounds.
    if (spec.hasBinning) {
        addRegionInt(
            table, "BinningHorizontal", &Region::binningH,
            [](const Device& d) {
                return IntLimits{1, horizontalBinningMaximum(d), 1};
            },
            true);
        addRegionInt(
            table, "BinningVertical", &Region::binningV,
            [](const Device& d) {
                return IntLimits{1, verticalBinningMaximum(d), 1};
            },
            true);
    }
    addRegionInt(
        table, "Width", &Region::width,
        [](const Device& d) { return sizeLimits(widthStep(d), binnedWidth(d), d.region.offsetX); },
        false);
    addRegionInt(
        table, "Height", &Region::height,
        [](const Device& d) {
            return sizeLimits(d.spec.heightStep, binnedHeight(d), d.region.offsetY);
        },
        false);
    addRegionInt(
        table, "OffsetX", &Region::offsetX,
        [](const Device& d) {
            return offsetLimits(d.spec.offsetXIncrement, binnedWidth(d), d.region.width);
        },
        false);
    addRegionInt(
        table, "OffsetY", &Region::offsetY,
        [](const Device& d) {
            return offsetLimits(d.spec.offsetYIncrement, binnedHeight(d), d.region.height);
        },
        false);
}

} // namespace kestrik::sim
