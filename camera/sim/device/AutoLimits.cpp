// The bounds of a simulated device's auto exposure, "ExposureAutoMin" and
// "ExposureAutoMax" (µs), beside "ExposureAuto" on cameras of the GigE and
// Usb families: floats on Usb cameras, integers (whole microseconds, an
// increment of 1) on the GigE family, as the vendor's GigE cameras give
// them. Each lies within the exposure's range, the minimum never above the
// maximum: a write that would cross the other is refused with
// VmbErrorInvalidValue. They bound nothing the runtime draws.

#include <cmath>

#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/ImageControls.h"

namespace kestrik::sim {

namespace {

bool hasAutoLimits(const CameraSpec& spec)
{
    return spec.family != FeatureFamily::Basic && spec.hasAutoModes
        && spec.exposureName != ExposureName::None;
}

// The range of one bound now: within the exposure's, up to (or down to) the
// other bound.
FloatLimits boundLimits(const Device& d, bool minimum)
{
    FloatLimits limits = d.spec.exposureLimits;
    limits.increment = 0.0;
    if (minimum) {
        limits.maximum = d.exposureAutoMax;
    } else {
        limits.minimum = d.exposureAutoMin;
    }
    return limits;
}

void addBound(FeatureTable& table, const char* name, bool minimum, bool integer)
{
    double Device::*member = minimum ? &Device::exposureAutoMin : &Device::exposureAutoMax;
    FeatureDef& def = table.add(name, integer ? FeatureKind::Integer : FeatureKind::Float);
    def.persisted = true;
    if (integer) {
        def.getInt = [member](const Device& d, int64_t& value) {
            value = static_cast<int64_t>(std::llround(d.*member));
            return VmbErrorSuccess;
        };
        def.setInt = [member](Device& d, int64_t value) {
            d.*member = static_cast<double>(value);
            return VmbErrorSuccess;
        };
        def.intLimits = [minimum](const Device& d) {
            const FloatLimits limits = boundLimits(d, minimum);
            return IntLimits{static_cast<int64_t>(std::ceil(limits.minimum)),
                static_cast<int64_t>(std::floor(limits.maximum)), 1};
        };
        return;
    }
    def.getFloat = [member](const Device& d, double& value) {
        value = d.*member;
        return VmbErrorSuccess;
    };
    def.setFloat = [member, minimum](Device& d, double value) {
        if (const VmbErrorType refused = checkFloat(value, boundLimits(d, minimum));
            refused != VmbErrorSuccess) {
            return refused;
        }
        d.*member = value;
        return VmbErrorSuccess;
    };
    def.floatLimits = [minimum](const Device& d, FloatLimits& limits) {
        limits = boundLimits(d, minimum);
        return VmbErrorSuccess;
    };
}

} // namespace

void powerUpAutoLimits(Device& d)
{
    const bool integer = d.spec.family == FeatureFamily::GigE;
    const FloatLimits& range = d.spec.exposureLimits;
    d.exposureAutoMin = integer ? std::ceil(range.minimum) : range.minimum;
    d.exposureAutoMax = integer ? std::floor(range.maximum) : range.maximum;
}

void addAutoLimitFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (!hasAutoLimits(spec)) {
        return;
    }
    const bool integer = spec.family == FeatureFamily::GigE;
    addBound(table, "ExposureAutoMin", true, integer);
    addBound(table, "ExposureAutoMax", false, integer);
}

} // namespace kestrik::sim
