// Vimba X's Stream over the simulated runtime: the stream module's features,
// its settings, and the capture calls (the runtime's single stream of the
// camera). A Stream kept past its camera's Close answers as the closed
// camera's handle does.

#include <utility>

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;
using vmbx::result;

namespace VmbCPP {

Stream::Stream(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

Stream::~Stream() { delete m_pImpl; }

VmbErrorType Stream::GetFeatureByName(const char* pName, FeaturePtr& pFeature)
{
    vmbx::bridge::FeatureRefPtr feature;
    const VmbErrorType found = result(
        vmbx::bridge::getFeature(*m_pImpl->camera, vmbx::bridge::Module::Stream, pName, feature));
    if (found == VmbErrorSuccess) {
        SP_SET(pFeature, new Feature(new Feature::Impl{feature}));
    }
    return found;
}

VmbErrorType Stream::SaveSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::saveSettings(m_pImpl->camera, vmbx::bridge::Module::Stream, filePath, pSettings);
}

VmbErrorType Stream::LoadSettings(
    const VmbFilePathChar_t* filePath, VmbFeaturePersistSettings_t* pSettings) const
{
    return vmbx::loadSettings(m_pImpl->camera, vmbx::bridge::Module::Stream, filePath, pSettings);
}

VmbErrorType Stream::AnnounceFrame(const FramePtr& pFrame)
{
    if (SP_ISNULL(pFrame)) {
        return result(vmbx::bridge::announceFrame(*m_pImpl->camera, nullptr, nullptr));
    }
    // While announced the runtime's frame holds the face's, for its
    // notifications; revoking lets go of it.
    return result(vmbx::bridge::announceFrame(
        *m_pImpl->camera, pFrame->GetImpl()->frame, std::make_shared<vmbx::FrameBox>(pFrame)));
}

VmbErrorType Stream::RevokeFrame(const FramePtr& pFrame)
{
    return result(vmbx::bridge::revokeFrame(
        *m_pImpl->camera, SP_ISNULL(pFrame) ? nullptr : pFrame->GetImpl()->frame));
}

VmbErrorType Stream::QueueFrame(const FramePtr& pFrame)
{
    return result(vmbx::bridge::queueFrame(
        *m_pImpl->camera, SP_ISNULL(pFrame) ? nullptr : pFrame->GetImpl()->frame));
}

VmbErrorType Stream::FlushQueue() { return result(vmbx::bridge::flushQueue(*m_pImpl->camera)); }

VmbErrorType Stream::StartCapture() { return result(vmbx::bridge::startCapture(*m_pImpl->camera)); }

VmbErrorType Stream::EndCapture() { return result(vmbx::bridge::endCapture(*m_pImpl->camera)); }

} // namespace VmbCPP
