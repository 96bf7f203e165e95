/*
 * Translates Vimba's feature types and enumeration entries into the node's own. Both functions
 * return false when the API refuses, and leave the caller's output as it was.
 */
#include "FeatureKinds.h"

namespace kestrik {

bool KindOf(const vmb::FeaturePtr& feature, FeatureKind& kind)
{
    VmbFeatureDataType type = VmbFeatureDataUnknown;
    if (SP_ACCESS(feature)->GetDataType(type) != VmbErrorSuccess) {
        return false;
    }
    switch (type) {
    case VmbFeatureDataInt:
        kind = FeatureKind::Integer;
        break;
    case VmbFeatureDataFloat:
        kind = FeatureKind::Float;
        break;
    case VmbFeatureDataEnum:
        kind = FeatureKind::Enumeration;
        break;
    case VmbFeatureDataBool:
        kind = FeatureKind::Boolean;
        break;
    case VmbFeatureDataString:
        kind = FeatureKind::String;
        break;
    case VmbFeatureDataCommand:
        kind = FeatureKind::Command;
        break;
    // Types without a kind of their own still count as a successful answer.
    default:
        kind = FeatureKind::Other;
        break;
    }
    return true;
}

bool EntryNames(const vmb::FeaturePtr& feature, std::vector<std::string>& names)
{
    vmb::StringVector entries;
    if (SP_ACCESS(feature)->GetValues(entries) != VmbErrorSuccess) {
        return false;
    }
    // Replaces what the caller's list held, so names from an earlier feature don't linger.
    names.assign(entries.begin(), entries.end());
    return true;
}

} // namespace kestrik
