// What kind of value a camera feature holds, and the entries an enumeration
// offers, as the table of features needs them. Vimba tells a feature's type
// (Feature::GetDataType) and lists an enumeration's entries by name
// (GetValues). Of Vimba X's Feature only the getters, setters, GetEntries and
// the command calls are known to be kept: there the kind is told by which
// getter does not answer VmbErrorWrongType, and the entries by GetEntries.
// Defined once per camera API (vimbacpp/, vmbcpp/).
//
// Thread context: the caller's, which holds the camera.

#ifndef KESTRIK_CAPTURE_FEATUREKINDS_H
#define KESTRIK_CAPTURE_FEATUREKINDS_H

#include <string>
#include <vector>

#include "CameraApi.h"

namespace kestrik {

enum class FeatureKind { Integer, Float, Enumeration, Boolean, String, Command, Other };

// False when the camera does not tell.
bool KindOf(const vmb::FeaturePtr& feature, FeatureKind& kind);

// The names of an enumeration's entries; false when the camera does not
// list them.
bool EntryNames(const vmb::FeaturePtr& feature, std::vector<std::string>& names);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FEATUREKINDS_H
