// Features of the three modules for the Vimba X face: the runtime's Feature
// objects, whose calls are the Vimba face's.

#include "bridge/Refs.h"
#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureImpl.h"

namespace kestrik::sim::bridge {

// The argument's type picks the overload of SetValue or GetValue here and in the float and bool
// calls below, and the runtime's result is returned unchanged.
Result setText(const FeatureRef& f, const char* value) { return f.feature->SetValue(value); }
Result getText(const FeatureRef& f, std::string& value) { return f.feature->GetValue(value); }
Result getEntries(const FeatureRef& f, std::vector<std::string>& names)
{
    return f.feature->GetValues(names);
}
Result isValueAvailable(const FeatureRef& f, const char* value, bool& available)
{
    return f.feature->IsValueAvailable(value, available);
}
Result getFloat(const FeatureRef& f, double& value) { return f.feature->GetValue(value); }
Result setFloat(const FeatureRef& f, double value) { return f.feature->SetValue(value); }
Result floatRange(const FeatureRef& f, double& minimum, double& maximum)
{
    return f.feature->GetRange(minimum, maximum);
}
Result floatIncrement(const FeatureRef& f, double& increment)
{
    return f.feature->GetIncrement(increment);
}
Result getInt(const FeatureRef& f, int64_t& value)
{
    // Read through a local of the runtime's own type, because a reference to int64_t cannot bind
    // where VmbInt64_t is a different 64-bit type. The output is assigned even when the call
    // fails, and is 0 if the call left the local alone, so callers must look at the result first.
    VmbInt64_t read = 0;
    const Result result = f.feature->GetValue(read);
    value = read;
    return result;
}
Result setInt(const FeatureRef& f, int64_t value)
{
    // The cast makes the argument exactly the runtime's integer type, so the integer overload is
    // chosen without ambiguity.
    return f.feature->SetValue(static_cast<VmbInt64_t>(value));
}
Result intRange(const FeatureRef& f, int64_t& minimum, int64_t& maximum)
{
    // As in getInt, both limits are written whatever the result; a failed call that sets nothing
    // gives the range 0 to 0.
    VmbInt64_t low = 0;
    VmbInt64_t high = 0;
    const Result result = f.feature->GetRange(low, high);
    minimum = low;
    maximum = high;
    return result;
}
Result intIncrement(const FeatureRef& f, int64_t& increment)
{
    VmbInt64_t step = 0;
    const Result result = f.feature->GetIncrement(step);
    increment = step;
    return result;
}
Result getBool(const FeatureRef& f, bool& value) { return f.feature->GetValue(value); }
Result setBool(const FeatureRef& f, bool value) { return f.feature->SetValue(value); }
Result runCommand(const FeatureRef& f) { return f.feature->RunCommand(); }
Result isCommandDone(const FeatureRef& f, bool& done) { return f.feature->IsCommandDone(done); }
Result isReadable(const FeatureRef& f, bool& readable) { return f.feature->IsReadable(readable); }
Result isWritable(const FeatureRef& f, bool& writable) { return f.feature->IsWritable(writable); }

// Answered from the device's feature table instead of through the Feature object, so it logs,
// locks and checks the state itself. On a refusal the output is left as the caller had it.
Result isStreamable(const FeatureRef& f, bool& streamable)
{
    State& s = state();
    const AVT::VmbAPI::Feature::Impl& impl = *f.impl;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsStreamable(" + impl.logName + ")");
    // Must come before the stale test and the table lookup, which both go through this pointer.
    if (impl.camera == nullptr) {
        return kDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (impl.camera->stale) {
        return kBadHandle;
    }
    const FeatureDef* def = impl.camera->device->features.find(impl.name);
    if (def == nullptr) {
        return kNotFound;
    }
    streamable = def->persisted;
    return kSuccess;
}

} // namespace kestrik::sim::bridge
