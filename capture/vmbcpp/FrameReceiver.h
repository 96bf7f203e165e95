// The base of the node's frame observer on Vimba X: the API's observer of
// an open camera's first stream, whose frames go back through that stream
// (the base's m_pStream), not the camera.
//
// Ownership: Module() is the base's own pointer; the observer guards it with
// its own lock and lets it go once the API has stopped calling.

#ifndef KESTRIK_CAPTURE_VMBCPP_FRAMERECEIVER_H
#define KESTRIK_CAPTURE_VMBCPP_FRAMERECEIVER_H

#include "CameraApi.h"

namespace kestrik {

class FrameReceiver : virtual public vmb::IFrameObserver {
protected:
    // What frames are queued again through.
    using ModulePtr = vmb::StreamPtr;

    // The camera must be open: its first stream is taken now.
    explicit FrameReceiver(const vmb::CameraPtr& camera)
        : vmb::IFrameObserver(camera)
    { }

    ModulePtr& Module() { return m_pStream; }
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_VMBCPP_FRAMERECEIVER_H
