#include "FeatureKinds.h"

#include <cstdint>

namespace kestrik {

namespace {

// Whether the feature took a call of this type: any answer but
// VmbErrorWrongType (a value not readable now, say) tells the type.
bool Takes(VmbErrorType result) { return result != VmbErrorWrongType; }

} // namespace

bool KindOf(const vmb::FeaturePtr& feature, FeatureKind& kind)
{
    vmb::Feature& asked = *SP_ACCESS(feature);
    VmbInt64_t integer = 0;
    double number = 0.0;
    bool flag = false;
    std::string text;
    bool done = false;
    if (Takes(asked.GetValue(integer))) {
        kind = FeatureKind::Integer;
    } else if (Takes(asked.GetValue(number))) {
        kind = FeatureKind::Float;
    } else if (Takes(asked.GetValue(flag))) {
        kind = FeatureKind::Boolean;
    } else if (Takes(asked.GetValue(text))) {
        // Enumerations list entries; strings do not.
        vmb::EnumEntryVector entries;
        kind = Takes(asked.GetEntries(entries)) ? FeatureKind::Enumeration : FeatureKind::String;
    } else if (Takes(asked.IsCommandDone(done))) {
        kind = FeatureKind::Command;
    } else {
        kind = FeatureKind::Other;
    }
    return true;
}

bool EntryNames(const vmb::FeaturePtr& feature, std::vector<std::string>& names)
{
    vmb::EnumEntryVector entries;
    if (SP_ACCESS(feature)->GetEntries(entries) != VmbErrorSuccess) {
        return false;
    }
    names.clear();
    for (const vmb::EnumEntry& entry : entries) {
        std::string name;
        if (entry.GetName(name) == VmbErrorSuccess) {
            names.push_back(std::move(name));
        }
    }
    return true;
}

} // namespace kestrik
