// The feature values user sets and settings files hold.

#include "device/Settings.h"

#include <algorithm>
#include <map>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

// The persisted features that act through a selector.
std::vector<const FeatureDef*> selectedBy(const FeatureTable& table, const std::string& selector)
{
    std::vector<const FeatureDef*> features;
    for (const FeatureDef& def : table.all()) {
        if (def.persisted && def.selector == selector) {
            features.push_back(&def);
        }
    }
    return features;
}

// One value still to be written. The selector pair stays empty when the feature has no selector,
// or when no value for that selector came earlier in the list.
struct Pending {
    std::string name;
    std::string value;
    std::string selector; // the selector entry to name first, if any
    std::string selectorValue;
};

} // namespace

FeatureValues captureSettings(Device& d)
{
    FeatureValues values;
    for (const FeatureDef& def : d.features.all()) {
        // A feature that acts through a selector has one value per entry, so it is skipped here
        // and read in its selector's turn below.
        if (!def.persisted || !def.selector.empty()) {
            continue;
        }
        std::string current;
        if (readAsText(d, def, current) != VmbErrorSuccess) {
            continue;
        }
        const std::vector<const FeatureDef*> features = selectedBy(d.features, def.name);
        if (features.empty()) {
            values.emplace_back(def.name, current);
            continue;
        }
        for (const std::string& entry : def.entries(d)) {
            // An entry the device refuses is left out together with its features, as their values
            // would still be those of the entry before.
            if (def.setText(d, entry) != VmbErrorSuccess) {
                continue;
            }
            values.emplace_back(def.name, entry);
            for (const FeatureDef* feature : features) {
                std::string value;
                if (readAsText(d, *feature, value) == VmbErrorSuccess) {
                    values.emplace_back(feature->name, value);
                }
            }
        }
        def.setText(d, current);
        // Repeated after the entries so that writing the list in order ends on this value, not on
        // the last entry visited.
        values.emplace_back(def.name, current);
    }
    return values;
}

std::vector<std::string> applySettings(Device& d, const FeatureValues& values, unsigned passes,
    const std::function<bool(const FeatureDef&)>& include)
{
    std::vector<Pending> pending;
    std::map<std::string, std::string> selected; // each selector's entry as the values go
    for (const auto& [name, value] : values) {
        // An unknown name is kept, without asking include, so that it fails in each pass and is
        // returned to the caller.
        const FeatureDef* def = d.features.find(name);
        if (def != nullptr && !include(*def)) {
            continue;
        }
        Pending item{name, value, std::string(), std::string()};
        if (def != nullptr && !def->selector.empty()) {
            const auto it = selected.find(def->selector);
            if (it != selected.end()) {
                item.selector = def->selector;
                item.selectorValue = it->second;
            }
        }
        selected[name] = value;
        pending.push_back(std::move(item));
    }
    // Zero passes count as one. With a binned sensor width of 1000, Width 600 and OffsetX 400, the
    // values Width 800, OffsetX 200 need two: Width may be at most 600 at first and fails, OffsetX
    // is taken, then Width 800 fits.
    for (unsigned pass = 0; pass < std::max(1U, passes) && !pending.empty(); ++pass) {
        std::vector<Pending> failed;
        for (Pending& item : pending) {
            const FeatureDef* def = d.features.find(item.name);
            VmbErrorType result = VmbErrorNotFound;
            if (def != nullptr) {
                // By a later pass the selector may stand at another entry, and its own value, once
                // taken, is not written again.
                if (const FeatureDef* selector = d.features.find(item.selector)) {
                    writeAsText(d, *selector, item.selectorValue);
                }
                result = writeAsText(d, *def, item.value);
            }
            if (result != VmbErrorSuccess) {
                failed.push_back(std::move(item));
            }
        }
        // Failed items keep their order, so the next pass retries them in the sequence of the
        // list.
        pending.swap(failed);
    }
    std::vector<std::string> names;
    for (const Pending& item : pending) {
        names.push_back(item.name);
    }
    return names;
}

} // namespace kestrik::sim
