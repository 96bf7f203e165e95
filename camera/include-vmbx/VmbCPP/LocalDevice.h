// The local device of an open camera: the transport layer's side of the
// connection, a feature container of its own (e.g. "GVCPTimeout",
// "GevHeartbeatTimeout", "DeviceTimestampFrequency"). It exists only while
// the camera is open; a feature of it kept past the close refuses its calls.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_LOCALDEVICE_H
#define VMBCPP_LOCALDEVICE_H

#include "VmbCPP/PersistableFeatureContainer.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class LocalDevice : public PersistableFeatureContainer {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit LocalDevice(Impl* pImpl); // takes ownership; made by the runtime only
    IMEXPORT ~LocalDevice() override;

    using FeatureContainer::GetFeatureByName;
    IMEXPORT VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) override;

    using PersistableFeatureContainer::LoadSettings;
    using PersistableFeatureContainer::SaveSettings;
    IMEXPORT VmbErrorType SaveSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;
    IMEXPORT VmbErrorType LoadSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const override;

    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

} // namespace VmbCPP

#endif // VMBCPP_LOCALDEVICE_H
