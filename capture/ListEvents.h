// What a camera-list event that names no camera says of the camera an
// instance holds. Vimba names the camera of each event. Vimba X tells a
// listed camera's leaving with no camera (only its ID matched, the pointer
// never filled in), so there any event without a camera may be the held
// camera's leaving, and the holder finds out by listing the cameras again.
// Defined once per camera API (vimbacpp/, vmbcpp/).
//
// Thread context: the camera API's discovery thread; no call on the API.

#ifndef KESTRIK_CAPTURE_LISTEVENTS_H
#define KESTRIK_CAPTURE_LISTEVENTS_H

#include "CameraApi.h"

namespace kestrik {

// Whether an event without a camera may mean that any camera left.
bool NoCameraMayBeLeaving(vmb::UpdateTriggerType reason);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_LISTEVENTS_H
