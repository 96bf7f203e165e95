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

    // Opens the device. Does not look at an earlier open: on success the
    // object's handle is overwritten.
    IMEXPORT virtual VmbErrorType Open(VmbAccessModeType accessMode);
    // Ends a running capture (without "AcquisitionStop"), revokes the frames
    // and closes the device. A second Close does nothing and succeeds.
    IMEXPORT virtual VmbErrorType Close();

    // The device's ID, and its serial number.
    IMEXPORT VmbErrorType GetID(std::string& cameraID) const;
    IMEXPORT VmbErrorType GetSerialNumber(std::string& serialNumber) const;
    // The model name and the transport of the device, as listed: they need
    // no open.
    IMEXPORT VmbErrorType GetModel(std::string& model) const;
    IMEXPORT VmbErrorType GetInterfaceType(VmbInterfaceType& interfaceType) const;

    // Loads a settings file into the open camera's features. An empty name
    // gives VmbErrorBadParameter; pSettings null: every feature, the loader's
    // default passes.
    IMEXPORT VmbErrorType LoadCameraSettings(
        std::string fileName, VmbFeaturePersistSettings_t* pSettings = 0) const;

    IMEXPORT VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) override;

    // Reads "PayloadSize", announces bufferCount frames of that size with
    // pObserver registered on each, starts capture, queues them and runs
    // "AcquisitionStart". The API calls pObserver for each filled frame.
    IMEXPORT VmbErrorType StartContinuousImageAcquisition(int bufferCount,
        const IFrameObserverPtr& pObserver,
        FrameAllocationMode allocationMode = FrameAllocation_AnnounceFrame);

    // Runs "AcquisitionStop", ends capture and, if that succeeded, flushes
    // the queue and revokes the frames. Waits for a notification in progress.
    IMEXPORT VmbErrorType StopContinuousImageAcquisition();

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
