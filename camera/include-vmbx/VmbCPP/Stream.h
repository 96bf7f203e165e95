// A stream of an open camera: a feature container (the stream module's
// features: "GVSPAdjustPacketSize", "GVSPPacketSize",
// "StreamBufferAlignment", "StreamAnnounceBufferMinimum") and the module
// that captures frames. Made by Camera::Open, one per stream handle, and
// closed before the camera.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_STREAM_H
#define VMBCPP_STREAM_H

#include "VmbCPP/Frame.h"
#include "VmbCPP/ICapturingModule.h"
#include "VmbCPP/PersistableFeatureContainer.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class Stream : public PersistableFeatureContainer, public ICapturingModule {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Stream(Impl* pImpl); // takes ownership; made by the runtime only
    IMEXPORT ~Stream() override;

    using FeatureContainer::GetFeatureByName;
    IMEXPORT VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) override;

    using PersistableFeatureContainer::LoadSettings;
    using PersistableFeatureContainer::SaveSettings;
    IMEXPORT VmbErrorType SaveSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;
    IMEXPORT VmbErrorType LoadSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;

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

#endif // VMBCPP_STREAM_H
