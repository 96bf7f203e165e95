// Vimba X's Frame over the simulated runtime: a frame of the runtime made at
// construction (its buffer, aligned as asked), announced to a stream later.
// Both allocation modes give a buffer of the frame's own. Every getter
// succeeds; the runtime logs each call as the Vimba face's.

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;

namespace VmbCPP {

Frame::Frame(VmbInt64_t bufferSize, FrameAllocationMode allocationMode, VmbUint32_t bufferAlignment)
    : m_pImpl(new Impl{vmbx::bridge::newFrame(
                           static_cast<uint32_t>(bufferSize > 0 ? bufferSize : 0), bufferAlignment),
        allocationMode})
{ }

Frame::~Frame() { delete m_pImpl; }

VmbErrorType Frame::GetBuffer(VmbUchar_t*& pBuffer)
{
    pBuffer = vmbx::bridge::getBuffer(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetBufferSize(VmbUint32_t& bufferSize) const
{
    bufferSize = vmbx::bridge::getBufferSize(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetImage(VmbUchar_t*& pBuffer)
{
    pBuffer = vmbx::bridge::getImage(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetReceiveStatus(VmbFrameStatusType& status) const
{
    status = static_cast<VmbFrameStatusType>(vmbx::bridge::getStatus(*m_pImpl->frame));
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetPixelFormat(VmbPixelFormatType& pixelFormat) const
{
    pixelFormat = static_cast<VmbPixelFormatType>(vmbx::bridge::getPixelFormat(*m_pImpl->frame));
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetWidth(VmbUint32_t& width) const
{
    width = vmbx::bridge::getWidth(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetHeight(VmbUint32_t& height) const
{
    height = vmbx::bridge::getHeight(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetOffsetX(VmbUint32_t& offsetX) const
{
    offsetX = vmbx::bridge::getOffsetX(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetOffsetY(VmbUint32_t& offsetY) const
{
    offsetY = vmbx::bridge::getOffsetY(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetFrameID(VmbUint64_t& frameID) const
{
    frameID = vmbx::bridge::getFrameID(*m_pImpl->frame);
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetTimestamp(VmbUint64_t& timestamp) const
{
    timestamp = vmbx::bridge::getTimestamp(*m_pImpl->frame);
    return VmbErrorSuccess;
}

} // namespace VmbCPP
