// The feature table and the access rules every feature shares.
//
// The order of the refusals, where the vendor's is not known, is the
// stricter plausible one: locked while acquiring, then not writable in the
// present state (or read only), then the value (out of range or off the
// increment: VmbErrorInvalidValue, never rounded).

#include "device/FeatureTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "device/Device.h"

namespace kestrik::sim {

FeatureDef& FeatureTable::add(std::string name, FeatureKind kind)
{
    // The size before the append is the position the new entry will get. The name must also be
    // used as key here, before it is moved from below. If a name is added again, the index leads
    // to the later entry while both stay in the list.
    index_[name] = defs_.size();
    defs_.emplace_back();
    defs_.back().name = std::move(name);
    defs_.back().kind = kind;
    // The caller fills in the handlers through this reference, and must finish before the next
    // add(), which may move the vector's elements.
    return defs_.back();
}

const FeatureDef* FeatureTable::find(const std::string& name) const
{
    const auto it = index_.find(name);
    // Points into the vector, so it is valid only until the table is added to, replaced or
    // destroyed.
    return it == index_.end() ? nullptr : &defs_[it->second];
}

FeatureTable buildFeatures(const CameraSpec& spec)
{
    FeatureTable table;
    // The order of these calls becomes the table's order. Were a feature placed before one its
    // range depends on, loading saved values would check it against the limits from before the
    // load.
    addImageFormatFeatures(table, spec);
    addRegionFeatures(table, spec);
    addExposureFeatures(table, spec);
    addWhiteBalanceFeatures(table, spec);
    addLookUpTableFeatures(table, spec);
    addImageControlFeatures(table, spec);
    addAutoLimitFeatures(table, spec);
    addTriggerFeatures(table, spec);
    addFrameRateFeatures(table, spec);
    addTransportFeatures(table, spec);
    addAcquisitionFeatures(table, spec);
    addDeviceInfoFeatures(table, spec);
    addDeviceControlFeatures(table, spec);
    addUserSetFeatures(table, spec);
    addModuleFeatures(table, spec);
    return table;
}

VmbErrorType checkWritable(const Device& device, const FeatureDef& def)
{
    // The handler is tested for null first, since calling an empty std::function throws. It can
    // refuse only while the device acquires; otherwise only `writable` decides.
    if (def.lockedWhileAcquiring && device.acquiring && def.lockedWhileAcquiring(device)) {
        return VmbErrorInvalidAccess;
    }
    if (def.writable && !def.writable(device)) {
        return VmbErrorInvalidAccess;
    }
    return VmbErrorSuccess;
}

VmbErrorType writeInt(Device& device, const FeatureDef& def, int64_t value)
{
    if (const VmbErrorType refused = checkWritable(device, def); refused != VmbErrorSuccess) {
        return refused;
    }
    if (!def.setInt) {
        return VmbErrorInvalidAccess;
    }
    const IntLimits limits = def.intLimits(device);
    // The distance from the minimum in unsigned 64 bits: a range may span
    // the whole of int64_t.
    const uint64_t distance = static_cast<uint64_t>(value) - static_cast<uint64_t>(limits.minimum);
    // With minimum 8 and increment 4, 16 is 8 away and passes, while 18 is 10 away, leaves 2 and
    // is refused. The max keeps an increment of 0 from dividing by zero.
    if (value < limits.minimum || value > limits.maximum
        || distance % static_cast<uint64_t>(std::max<int64_t>(1, limits.increment)) != 0) {
        return VmbErrorInvalidValue;
    }
    return def.setInt(device, value);
}

VmbErrorType writeFloat(Device& device, const FeatureDef& def, double value)
{
    if (const VmbErrorType refused = checkWritable(device, def); refused != VmbErrorSuccess) {
        return refused;
    }
    if (!def.setFloat) {
        return VmbErrorInvalidAccess;
    }
    // Handed on unchecked, unlike an integer: the setter must apply the range and the grid itself,
    // for which checkFloat() is there.
    return def.setFloat(device, value);
}

VmbErrorType writeBool(Device& device, const FeatureDef& def, bool value)
{
    if (const VmbErrorType refused = checkWritable(device, def); refused != VmbErrorSuccess) {
        return refused;
    }
    if (!def.setBool) {
        return VmbErrorInvalidAccess;
    }
    return def.setBool(device, value);
}

VmbErrorType writeText(Device& device, const FeatureDef& def, const std::string& value)
{
    if (const VmbErrorType refused = checkWritable(device, def); refused != VmbErrorSuccess) {
        return refused;
    }
    if (!def.setText) {
        return VmbErrorInvalidAccess;
    }
    return def.setText(device, value);
}

VmbErrorType readAsText(const Device& device, const FeatureDef& def, std::string& value)
{
    // This start value is the answer for a command, whose case below only breaks.
    VmbErrorType result = VmbErrorWrongType;
    switch (def.kind) {
    case FeatureKind::Enumeration:
    case FeatureKind::String:
        result = def.getText(device, value);
        break;
    case FeatureKind::Integer: {
        int64_t number = 0;
        result = def.getInt(device, number);
        value = std::to_string(number);
        break;
    }
    case FeatureKind::Float: {
        double number = 0.0;
        result = def.getFloat(device, number);
        value = readable(number);
        break;
    }
    case FeatureKind::Boolean: {
        bool flag = false;
        result = def.getBool(device, flag);
        value = flag ? "true" : "false";
        break;
    }
    case FeatureKind::Command:
        break;
    }
    return result;
}

VmbErrorType writeAsText(Device& device, const FeatureDef& def, const std::string& value)
{
    switch (def.kind) {
    case FeatureKind::Enumeration:
    case FeatureKind::String:
        return writeText(device, def, value);
    case FeatureKind::Integer: {
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        // The whole text must be a number: "12a" stops at the "a". Empty text needs its own test,
        // because `end` then already stands on the terminator. strtoll reports overflow through
        // errno but never clears it, hence the reset above.
        if (value.empty() || *end != '\0' || errno != 0) {
            return VmbErrorInvalidValue;
        }
        return writeInt(device, def, number);
    }
    case FeatureKind::Float: {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0') {
            return VmbErrorInvalidValue;
        }
        return writeFloat(device, def, number);
    }
    case FeatureKind::Boolean:
        // Only these two exact spellings count; "True" or "1" is refused rather than read as
        // false.
        if (value != "true" && value != "false") {
            return VmbErrorInvalidValue;
        }
        return writeBool(device, def, value == "true");
    case FeatureKind::Command:
        break;
    }
    return VmbErrorWrongType;
}

std::string readable(double value)
{
    // The longest text fits: a sign, 309 digits before the point, the point, 40 digits after it
    // and the terminator make 352.
    char text[400];
    if (std::isfinite(value)) {
        // Tries one more decimal each time until the text reads back as the same double. For 12.5,
        // no decimals give 12, which differs, and one gives "12.5".
        for (int digits = 0; digits <= 40; ++digits) {
            std::snprintf(text, sizeof text, "%.*f", digits, value);
            if (std::strtod(text, nullptr) == value) {
                return text;
            }
        }
    }
    // For what the loop cannot show: infinities, NaN, and values too small for 40 decimals, such
    // as 1e-50. Seventeen significant digits are enough to recover any finite double.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool onGrid(double value, const FloatLimits& limits)
{
    if (!(limits.increment > 0.0)) {
        return true;
    }
    // With minimum 0 and increment 0.1, the value 0.3 gives about 3 steps and passes despite
    // rounding, while 0.25 gives 2.5 and is half a step off.
    const double steps = (value - limits.minimum) / limits.increment;
    return std::fabs(steps - std::round(steps)) <= 1e-6;
}

VmbErrorType checkFloat(double value, const FloatLimits& limits)
{
    // The range test is negated as a whole so that NaN, for which every comparison is false, is
    // refused.
    if (!(value >= limits.minimum && value <= limits.maximum) || !onGrid(value, limits)) {
        return VmbErrorInvalidValue;
    }
    return VmbErrorSuccess;
}

int64_t floorToGrid(int64_t at, int64_t minimum, int64_t increment)
{
    // Besides holding the result at the minimum, this ensures that the unsigned difference below
    // is a true distance.
    if (at <= minimum) {
        return minimum;
    }
    const auto step = static_cast<uint64_t>(std::max<int64_t>(1, increment));
    const uint64_t above = static_cast<uint64_t>(at) - static_cast<uint64_t>(minimum);
    // The division drops the remainder: for 27 with minimum 8 and increment 4, the distance 19
    // holds 4 whole steps, which gives 8 + 16 = 24. Unsigned arithmetic avoids signed overflow
    // over wide ranges. No maximum is applied; that is up to the caller.
    return static_cast<int64_t>(static_cast<uint64_t>(minimum) + above / step * step);
}

} // namespace kestrik::sim
