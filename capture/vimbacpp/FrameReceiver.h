// The base of the node's frame observer on Vimba: the API's observer of one
// camera, whose frames go back through that camera (the base's m_pCamera).
//
// Ownership: Module() is the base's own pointer; the observer guards it with
// its own lock and lets it go once the API has stopped calling.

#ifndef KESTRIK_CAPTURE_VIMBACPP_FRAMERECEIVER_H
#define KESTRIK_CAPTURE_VIMBACPP_FRAMERECEIVER_H

#include "CameraApi.h"

namespace kestrik {

class FrameReceiver : virtual public vmb::IFrameObserver {
protected:
    // What frames are queued again through.
    using ModulePtr = vmb::CameraPtr;

    explicit FrameReceiver(const vmb::CameraPtr& camera)
        : vmb::IFrameObserver(camera)
    { }

    ModulePtr& Module() { return m_pCamera; }
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_VIMBACPP_FRAMERECEIVER_H
