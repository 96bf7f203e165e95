// How the operator describes itself to the host: its type name, label, icon
// text, author and inputs, the same in both interfaces. The library built
// for Vimba X has a type and label of its own, so that a host can load it
// beside the one built for Vimba.

#ifndef KESTRIK_PLUGIN_DESCRIPTION_H
#define KESTRIK_PLUGIN_DESCRIPTION_H

#include "CameraApi.h"
#include "HostInterface.h"

namespace kestrik {

inline constexpr const char* kOpType = kCameraApiVmbCpp ? "KESTRIK CamX" : "KESTRIK Cam";
inline constexpr const char* kOpLabel = kCameraApiVmbCpp ? "KESTRIK CAMERA X" : "KESTRIK CAMERA";

// Writes the description into the host's record: the texts, then the
// inputs. Leaves the operator's and Python's versions as the host set them.
void Describe(hostapi::OP_CustomOPInfo& info);

} // namespace kestrik

#endif // KESTRIK_PLUGIN_DESCRIPTION_H
