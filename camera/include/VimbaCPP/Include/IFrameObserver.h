// Base of the receivers of a camera's frames.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_IFRAMEOBSERVER_H
#define AVT_VMBAPI_IFRAMEOBSERVER_H

#include "VimbaCPP/Include/Camera.h"
#include "VimbaCPP/Include/Frame.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class IFrameObserver {
public:
    IFrameObserver(const IFrameObserver&) = delete;
    IFrameObserver& operator=(const IFrameObserver&) = delete;

    // Called on the API's acquisition thread for every filled frame. The frame
    // is out of circulation until it is queued again.
    IMEXPORT virtual void FrameReceived(const FramePtr pFrame) = 0;

    IMEXPORT virtual ~IFrameObserver();

protected:
    // The camera whose frames are observed.
    CameraPtr m_pCamera;

    IMEXPORT explicit IFrameObserver(CameraPtr pCamera);
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_IFRAMEOBSERVER_H
