// Base of the receivers of a stream's frames.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_IFRAMEOBSERVER_H
#define VMBCPP_IFRAMEOBSERVER_H

#include "VmbCPP/Camera.h"
#include "VmbCPP/Frame.h"
#include "VmbCPP/Stream.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class IFrameObserver {
public:
    IFrameObserver(const IFrameObserver&) = delete;
    IFrameObserver& operator=(const IFrameObserver&) = delete;

    // Called on the API's acquisition thread for every filled frame. The
    // frame is out of circulation until it is queued again, through the
    // stream (m_pStream).
    IMEXPORT virtual void FrameReceived(const FramePtr pFrame) = 0;

    IMEXPORT virtual ~IFrameObserver();

protected:
    // The stream whose frames are observed.
    StreamPtr m_pStream;

    // An observer of the camera's first stream (which must be open), or of
    // the stream named; there is no observer of nothing.
    IMEXPORT explicit IFrameObserver(CameraPtr pCamera);
    IMEXPORT IFrameObserver(CameraPtr pCamera, StreamPtr pStream);
    IFrameObserver() = delete;
};

} // namespace VmbCPP

#endif // VMBCPP_IFRAMEOBSERVER_H
