// Reading and writing a camera's own features by name, as every camera
// control does: each only where the camera has the feature, each value
// clamped to the range and increment the camera gives at that moment, and
// each command waited for within a bound. The module is the camera, or on
// Vimba X also one of its streams or its local device (each a feature
// container of its own).

#ifndef KESTRIK_CAPTURE_CAMERAFEATURES_H
#define KESTRIK_CAPTURE_CAMERAFEATURES_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "CameraApi.h"
#include "ResetTiming.h"

namespace kestrik {

// The feature, or null when the module has none by that name.
vmb::FeaturePtr FindFeature(vmb::FeatureContainer& module, const char* name);
bool HasFeature(vmb::FeatureContainer& module, const char* name);

// The nearest value an integer feature with this range and increment takes
// for a wish: clamped to the range, then down to the step from the minimum.
int64_t ClampInteger(int64_t wish, int64_t minimum, int64_t maximum, int64_t increment);
// The middle of the range, down to the step from the minimum; the minimum
// when the range is not usable.
int64_t MiddleInteger(int64_t minimum, int64_t maximum, int64_t increment);

// The feature's range and increment now (an increment of 1 when it gives
// none). False when it gives no range.
struct IntegerLimits {
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 1;
};
std::optional<IntegerLimits> ReadLimits(const vmb::FeaturePtr& feature);

// Writes the nearest value the feature takes. The result of the write; not
// found when the camera lacks the feature.
VmbErrorType SetInteger(vmb::FeatureContainer& module, const char* name, int64_t wish);
VmbErrorType SetFloat(vmb::FeatureContainer& module, const char* name, double wish);
VmbErrorType SetFloat(const vmb::FeaturePtr& feature, double wish);
VmbErrorType SetBoolean(vmb::FeatureContainer& module, const char* name, bool value);
VmbErrorType SetEntry(vmb::FeatureContainer& module, const char* name, const char* entry);

// Whether an enumeration lists the entry as available now.
bool HasEntry(vmb::FeatureContainer& module, const char* name, const char* entry);

// The feature's value as text ("1936", "30", "On", "true"), read as the type
// the feature has; empty when the camera lacks it or cannot read it.
enum class FeatureType { Integer, Float, Boolean, Enumeration };
std::string ReadText(vmb::FeatureContainer& module, const char* name, FeatureType type);
std::string ReadText(const vmb::FeaturePtr& feature, FeatureType type);
std::optional<int64_t> ReadInteger(vmb::FeatureContainer& module, const char* name);

// Runs a command and asks whether it is done, pausing between questions,
// until it is or the time limit passes.
enum class CommandResult { Missing, Refused, Done, TimedOut };
CommandResult RunAndWait(vmb::FeatureContainer& module, const char* name,
    std::chrono::milliseconds limit, ResetTiming& timing);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAMERAFEATURES_H
