// A camera of the camera API.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_CAMERA_H
#define AVT_VMBAPI_CAMERA_H

#include "VimbaCPP/Include/FeatureContainer.h"
#include "VimbaCPP/Include/Frame.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class Camera : public FeatureContainer {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Camera(Impl* pImpl); // takes ownership; made by the runtime only
    IMEXPORT ~Camera() override;

    IMEXPORT virtual VmbErrorType Open(VmbAccessModeType accessMode);
    IMEXPORT virtual VmbErrorType Close();

    IMEXPORT VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) override;

    // Announces bufferCount frames, queues them and starts acquisition; the
    // API keeps a copy of pObserver and calls it for each filled frame.
    IMEXPORT VmbErrorType StartContinuousImageAcquisition(int bufferCount,
        const IFrameObserverPtr& pObserver,
        FrameAllocationMode allocationMode = FrameAllocation_AnnounceFrame);

    // Gives a frame back for filling.
    IMEXPORT VmbErrorType QueueFrame(const FramePtr& pFrame);

    IMEXPORT VmbErrorType EndCapture();
    IMEXPORT VmbErrorType FlushQueue();
    IMEXPORT VmbErrorType RevokeAllFrames();

    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_CAMERA_H
