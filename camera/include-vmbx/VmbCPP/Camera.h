// A camera of Vimba X: the remote device's features, its streams and local
// device while it is open, and the capture calls of its first stream.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_CAMERA_H
#define VMBCPP_CAMERA_H

#include "VmbCPP/Frame.h"
#include "VmbCPP/ICapturingModule.h"
#include "VmbCPP/LocalDevice.h"
#include "VmbCPP/PersistableFeatureContainer.h"
#include "VmbCPP/Stream.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class Camera : public PersistableFeatureContainer, public ICapturingModule {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Camera(Impl* pImpl); // takes ownership; made by the runtime only
    IMEXPORT ~Camera() override;

    // Opens the device and makes one Stream per stream handle and the local
    // device. A camera open already, in this or another process, gives
    // VmbErrorInUse.
    IMEXPORT virtual VmbErrorType Open(VmbAccessModeType accessMode);
    // Closes the streams, then the camera, then releases the local device,
    // whose features kept past it refuse their calls.
    IMEXPORT virtual VmbErrorType Close();

    // The device's ID, serial number and model name, and the transport layer
    // it is reached through, as listed: they need no open.
    IMEXPORT VmbErrorType GetID(std::string& cameraID) const;
    IMEXPORT VmbErrorType GetSerialNumber(std::string& serialNumber) const;
    IMEXPORT VmbErrorType GetModel(std::string& model) const;
    IMEXPORT VmbErrorType GetInterfaceType(VmbTransportLayerType& interfaceType) const;

    // The open camera's streams (the first is the one the capture calls
    // use) and its local device; they fail while the camera is closed.
    IMEXPORT VmbErrorType GetStreams(StreamPtrVector& streams);
    IMEXPORT VmbErrorType GetLocalDevice(LocalDevicePtr& localDevice);

    // The remote device's features.
    using FeatureContainer::GetFeatureByName;
    IMEXPORT VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) override;

    // Settings files of the remote device, and of the other modules the
    // settings' modulePersistFlags name.
    using PersistableFeatureContainer::LoadSettings;
    using PersistableFeatureContainer::SaveSettings;
    IMEXPORT VmbErrorType SaveSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;
    IMEXPORT VmbErrorType LoadSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;

    // Takes the payload size from the runtime (not the "PayloadSize"
    // feature), reads the first stream's "StreamBufferAlignment" and
    // "StreamAnnounceBufferMinimum", raises bufferCount to that minimum,
    // announces that many frames with pObserver registered on each, starts
    // capture, queues them and runs "AcquisitionStart". The API calls
    // pObserver for each filled frame.
    IMEXPORT VmbErrorType StartContinuousImageAcquisition(int bufferCount,
        const IFrameObserverPtr& pObserver,
        FrameAllocationMode allocationMode = FrameAllocation_AnnounceFrame);

    // Runs "AcquisitionStop", ends capture and, if that succeeded, flushes
    // the queue and revokes the frames. Waits for a notification in
    // progress.
    IMEXPORT VmbErrorType StopContinuousImageAcquisition();

    // The first stream's capture calls.
    IMEXPORT VmbErrorType AnnounceFrame(const FramePtr& pFrame) override;
    IMEXPORT VmbErrorType RevokeFrame(const FramePtr& pFrame) override;
    IMEXPORT VmbErrorType QueueFrame(const FramePtr& pFrame) override;
    IMEXPORT VmbErrorType FlushQueue() override;
    IMEXPORT VmbErrorType StartCapture() override;
    IMEXPORT VmbErrorType EndCapture() override;

    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

} // namespace VmbCPP

#endif // VMBCPP_CAMERA_H
