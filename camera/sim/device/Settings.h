// The feature values user sets and settings files hold: what the device is
// set to now, and the writes of such values in passes.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_SETTINGS_H
#define KESTRIK_SIM_DEVICE_SETTINGS_H

#include <functional>
#include <string>
#include <vector>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;
struct FeatureDef;

// The persisted features' values in table order; a selector's features are
// listed for each of its entries after the selector's entry, and the
// selector's own value comes last (the device's selectors are moved through
// their entries to read them, and put back).
FeatureValues captureSettings(Device& device);

// Writes the values in order, in up to `passes` passes: each pass writes
// again what failed in the one before (a write that failed because another
// feature was not set yet), naming the selector's entry again before a
// feature that acts through one. Values whose feature `include` turns down
// are skipped. Returns the names whose write still failed (or that the
// device does not have).
std::vector<std::string> applySettings(Device& device, const FeatureValues& values, unsigned passes,
    const std::function<bool(const FeatureDef&)>& include);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_SETTINGS_H
