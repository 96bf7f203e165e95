// What the bridge's opaque references hold: the runtime's own objects, as the
// Vimba face hands them out.

#ifndef KESTRIK_SIM_BRIDGE_REFS_H
#define KESTRIK_SIM_BRIDGE_REFS_H

#include "bridge/Bridge.h"
#include "core/State.h"

namespace kestrik::sim::bridge {

struct CameraRef {
    AVT::VmbAPI::CameraPtr camera;
};

struct FeatureRef {
    AVT::VmbAPI::FeaturePtr feature;
    AVT::VmbAPI::Feature::Impl* impl; // the feature's, alive as long as it
};

struct FrameRef {
    AVT::VmbAPI::FramePtr frame;
};

// Whether this thread runs a notification of the runtime (FrameReceived or
// CameraListChanged).
inline bool inCallback() { return currentNotification != nullptr || inListNotification; }

} // namespace kestrik::sim::bridge

#endif // KESTRIK_SIM_BRIDGE_REFS_H
