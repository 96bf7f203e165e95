/*
 * Reads, writes and runs a camera module's features by name, fitting numbers to the range and step
 * a feature reports before they are sent. The functions that take a name look the feature up
 * afresh through FindFeature and turn its null pointer into their own kind of failure, such as
 * VmbErrorNotFound, an empty optional or an empty text. Those that take a FeaturePtr use it
 * untested, so their caller must rule out null first.
 */
#include "CameraFeatures.h"

#include <algorithm>
#include <cstdio>

#include "Exposure.h"

namespace kestrik {

using vmb::FeaturePtr;

namespace {

// Pause between two questions whether a command is done.
constexpr std::chrono::milliseconds kCommandPollInterval{5};

} // namespace

FeaturePtr FindFeature(vmb::FeatureContainer& module, const char* name)
{
    FeaturePtr feature;
    if (module.GetFeatureByName(name, feature) != VmbErrorSuccess) {
        // Callers test for null alone, so whatever a failed look-up left in the pointer must go.
        SP_RESET(feature);
    }
    return feature;
}

bool HasFeature(vmb::FeatureContainer& module, const char* name)
{
    return !SP_ISNULL(FindFeature(module, name));
}

// Cuts the wish to the range, then rounds down to a step counted from the minimum, not from 0. In
// 5 to 100 by 4, a wish of 15 gives 2 whole steps and 13; a wish of 200 is cut to 100, gives 23
// steps and 97, so the maximum itself may be out of reach.
int64_t ClampInteger(int64_t wish, int64_t minimum, int64_t maximum, int64_t increment)
{
    if (maximum < minimum) {
        return wish; // no usable range: the camera judges
    }
    const int64_t value = std::min(std::max(wish, minimum), maximum);
    // An increment of 0 or less counts as 1, which keeps the division below from dividing by zero.
    const auto step = static_cast<uint64_t>(std::max<int64_t>(increment, 1));
    // The distance from the minimum needs 64 unsigned bits for a range that
    // spans the limits; the value reached lies within the range again.
    const uint64_t steps = (static_cast<uint64_t>(value) - static_cast<uint64_t>(minimum)) / step;
    return static_cast<int64_t>(static_cast<uint64_t>(minimum) + steps * step);
}

int64_t MiddleInteger(int64_t minimum, int64_t maximum, int64_t increment)
{
    if (maximum < minimum) {
        return minimum;
    }
    // Half the distance is added to the minimum, as the sum of both limits could overflow. For 0
    // to 1000 by 16 the middle is 500, which ClampInteger takes down to 496.
    const uint64_t half = (static_cast<uint64_t>(maximum) - static_cast<uint64_t>(minimum)) / 2;
    const auto middle = static_cast<int64_t>(static_cast<uint64_t>(minimum) + half);
    return ClampInteger(middle, minimum, maximum, increment);
}

// The range is required, the increment is not: a feature that reports none, or one below 1, is
// given steps of 1.
std::optional<IntegerLimits> ReadLimits(const FeaturePtr& feature)
{
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    if (SP_ACCESS(feature)->GetRange(minimum, maximum) != VmbErrorSuccess) {
        return std::nullopt;
    }
    VmbInt64_t increment = 1;
    if (SP_ACCESS(feature)->GetIncrement(increment) != VmbErrorSuccess || increment < 1) {
        increment = 1;
    }
    return IntegerLimits{minimum, maximum, increment};
}

// Success does not mean that the wish itself was set, since it may have been clamped first. Where
// the limits cannot be read the wish goes out unchanged and the result is the camera's own
// verdict.
VmbErrorType SetInteger(vmb::FeatureContainer& module, const char* name, int64_t wish)
{
    const FeaturePtr feature = FindFeature(module, name);
    if (SP_ISNULL(feature)) {
        return VmbErrorNotFound;
    }
    int64_t value = wish;
    if (const std::optional<IntegerLimits> limits = ReadLimits(feature)) {
        value = ClampInteger(wish, limits->minimum, limits->maximum, limits->increment);
    }
    return SP_ACCESS(feature)->SetValue(static_cast<VmbInt64_t>(value));
}

VmbErrorType SetFloat(vmb::FeatureContainer& module, const char* name, double wish)
{
    const FeaturePtr feature = FindFeature(module, name);
    return SP_ISNULL(feature) ? VmbErrorNotFound : SetFloat(feature, wish);
}

VmbErrorType SetFloat(const FeaturePtr& feature, double wish)
{
    double value = wish;
    double minimum = 0.0;
    double maximum = 0.0;
    if (SP_ACCESS(feature)->GetRange(minimum, maximum) == VmbErrorSuccess) {
        double increment = 0.0;
        if (SP_ACCESS(feature)->GetIncrement(increment) != VmbErrorSuccess) {
            // Set again because a failed call may have written to it.
            increment = 0.0;
        }
        value = Clamp(wish, minimum, maximum, increment);
    }
    return SP_ACCESS(feature)->SetValue(value);
}

VmbErrorType SetBoolean(vmb::FeatureContainer& module, const char* name, bool value)
{
    const FeaturePtr feature = FindFeature(module, name);
    return SP_ISNULL(feature) ? VmbErrorNotFound : SP_ACCESS(feature)->SetValue(value);
}

VmbErrorType SetEntry(vmb::FeatureContainer& module, const char* name, const char* entry)
{
    const FeaturePtr feature = FindFeature(module, name);
    return SP_ISNULL(feature) ? VmbErrorNotFound : SP_ACCESS(feature)->SetValue(entry);
}

bool HasEntry(vmb::FeatureContainer& module, const char* name, const char* entry)
{
    const FeaturePtr feature = FindFeature(module, name);
    bool available = false;
    // The null test must stay first, as it guards the call after it; a question that fails counts
    // as an entry not available.
    return !SP_ISNULL(feature)
        && SP_ACCESS(feature)->IsValueAvailable(entry, available) == VmbErrorSuccess && available;
}

std::optional<int64_t> ReadInteger(vmb::FeatureContainer& module, const char* name)
{
    const FeaturePtr feature = FindFeature(module, name);
    VmbInt64_t value = 0;
    if (SP_ISNULL(feature) || SP_ACCESS(feature)->GetValue(value) != VmbErrorSuccess) {
        return std::nullopt;
    }
    return value;
}

std::string ReadText(vmb::FeatureContainer& module, const char* name, FeatureType type)
{
    const FeaturePtr feature = FindFeature(module, name);
    return SP_ISNULL(feature) ? std::string() : ReadText(feature, type);
}

// The type of the local variable picks the GetValue overload, so type must match the feature's
// own. An empty text stands for a failed read.
std::string ReadText(const FeaturePtr& feature, FeatureType type)
{
    switch (type) {
    case FeatureType::Integer: {
        VmbInt64_t value = 0;
        return SP_ACCESS(feature)->GetValue(value) == VmbErrorSuccess ? std::to_string(value)
                                                                      : std::string();
    }
    case FeatureType::Float: {
        double value = 0.0;
        if (SP_ACCESS(feature)->GetValue(value) != VmbErrorSuccess) {
            return std::string();
        }
        char text[32];
        // Six significant digits at most: 12345.678 reads as 12345.7.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    case FeatureType::Boolean: {
        bool value = false;
        if (SP_ACCESS(feature)->GetValue(value) != VmbErrorSuccess) {
            return std::string();
        }
        return value ? "true" : "false";
    }
    case FeatureType::Enumeration: {
        std::string value;
        return SP_ACCESS(feature)->GetValue(value) == VmbErrorSuccess ? value : std::string();
    }
    }
    return std::string();
}

CommandResult RunAndWait(vmb::FeatureContainer& module, const char* name,
    std::chrono::milliseconds limit, ResetTiming& timing)
{
    const FeaturePtr command = FindFeature(module, name);
    if (SP_ISNULL(command)) {
        return CommandResult::Missing;
    }
    if (SP_ACCESS(command)->RunCommand() != VmbErrorSuccess) {
        return CommandResult::Refused;
    }
    // The limit runs from the return of RunCommand, so time spent inside that call is not counted.
    const ResetTiming::TimePoint deadline = timing.Now() + limit;
    Interruption never; // bounded by the limit alone
    for (;;) {
        bool done = false;
        // Asked before the deadline is looked at, so even a limit of 0 gets one question. A
        // question that fails counts as not done yet, and a module that stops answering ends in
        // TimedOut.
        if (SP_ACCESS(command)->IsCommandDone(done) == VmbErrorSuccess && done) {
            return CommandResult::Done;
        }
        if (timing.Now() >= deadline) {
            return CommandResult::TimedOut;
        }
        timing.Pause(kCommandPollInterval, never);
    }
}

} // namespace kestrik
