// Vimba X's LocalDevice over the simulated runtime: the transport layer's
// features of the open camera ("DeviceTimestampFrequency", "GVCPTimeout",
// "GevHeartbeatTimeout"). One kept past its camera's Close finds nothing:
// the camera is closed.

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;
using vmbx::result;

namespace VmbCPP {

LocalDevice::LocalDevice(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

LocalDevice::~LocalDevice() { delete m_pImpl; }

VmbErrorType LocalDevice::GetFeatureByName(const char* pName, FeaturePtr& pFeature)
{
    vmbx::bridge::FeatureRefPtr feature;
    const VmbErrorType found = result(vmbx::bridge::getFeature(
        *m_pImpl->camera, vmbx::bridge::Module::LocalDevice, pName, feature));
    if (found == VmbErrorSuccess) {
        SP_SET(pFeature, new Feature(new Feature::Impl{feature}));
    }
    return found;
}

VmbErrorType LocalDevice::SaveSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::saveSettings(
        m_pImpl->camera, vmbx::bridge::Module::LocalDevice, filePath, pSettings);
}

VmbErrorType LocalDevice::LoadSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::loadSettings(
        m_pImpl->camera, vmbx::bridge::Module::LocalDevice, filePath, pSettings);
}

} // namespace VmbCPP
