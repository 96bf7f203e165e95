// The camera API's Frame, and how the C layer writes one.
//
// Every getter succeeds and reports what the C layer wrote, whatever the
// frame's status; GetImage gives the buffer's start even for a frame never
// filled. The vendor's C layer is silent on what it writes into a frame it
// did not receive completely; the runtime writes the first half of the
// image bytes that fit, leaves the rest of the buffer as it was, and sets
// the fields as the fault says (stale by default), so that only the status
// tells a complete frame.

#include "stream/FrameImpl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kestrik::sim {

void fillFrame(AVT::VmbAPI::Frame::Impl& f, uint64_t frameNumber, const Runtime::Region& view,
    PixelFormat format, const FrameFault& fault, uint64_t timestamp, uint32_t chunkBytes)
{
    f.exposure = frameNumber;
    f.frameID = frameNumber;
    const uint32_t width = view.width;
    const uint32_t height = view.height;
    const bool complete = fault.status == VmbFrameStatusComplete;
    const std::size_t needed = imageBytes(format, width, height);
    std::size_t written = std::min<std::size_t>(needed, f.bufferSize);
    if (!complete) {
        written /= 2;
    }
    if (complete && needed <= f.bufferSize) {
        Runtime::renderRegion(frameNumber, view, format, f.data);
        std::memset(
            f.data + needed, kChunkByte, std::min<std::size_t>(chunkBytes, f.bufferSize - needed));
    } else {
        thread_local std::vector<uint8_t> scratch;
        scratch.resize(needed);
        Runtime::renderRegion(frameNumber, view, format, scratch.data());
        std::memcpy(f.data, scratch.data(), written);
    }
    f.status = fault.status;
    if (complete) {
        f.width = width;
        f.height = height;
        f.offsetX = view.offsetX;
        f.offsetY = view.offsetY;
        f.imageSize = static_cast<VmbUint32_t>(written);
        f.pixelFormat = pixelFormatCode(format);
        f.timestamp = timestamp;
    } else if (fault.incompleteFields == IncompleteFields::Garbage) {
        f.width = 65535;
        f.height = 65535;
        f.imageSize = f.bufferSize + 65536; // past the buffer's end
    }
}

void holdIfAsked(const AVT::VmbAPI::Frame::Impl* frame, bool imageQuery)
{
    NotificationContext* context = currentNotification;
    if (context == nullptr || context->frame != frame) {
        return;
    }
    const bool holdHere = context->holdIn == HoldPoint::InFrameQuery
        || (context->holdIn == HoldPoint::InImageQuery && imageQuery);
    if (!holdHere) {
        return;
    }
    context->holdIn = HoldPoint::BeforeNotification;
    std::unique_lock<std::mutex> lock(frame->state->mutex);
    frame->state->holdAt(context->ticket, lock);
}

} // namespace kestrik::sim

namespace AVT {
namespace VmbAPI {

using kestrik::sim::holdIfAsked;

namespace {

std::string entry(const char* call, const Frame::Impl* frame)
{
    return std::string(call) + "(" + std::to_string(frame->exposure) + ")";
}

} // namespace

Frame::Frame(Impl* pImpl)
    : m_pImpl(pImpl)
{
    ++kestrik::sim::State::liveFrames;
}

Frame::~Frame()
{
    delete m_pImpl;
    --kestrik::sim::State::liveFrames;
}

VmbErrorType Frame::GetImage(VmbUchar_t*& pBuffer)
{
    m_pImpl->state->logFrame([this] { return entry("GetImage", m_pImpl); });
    holdIfAsked(m_pImpl, true);
    pBuffer = m_pImpl->data;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetImageSize(VmbUint32_t& imageSize) const
{
    m_pImpl->state->logFrame([this] { return entry("GetImageSize", m_pImpl); });
    holdIfAsked(m_pImpl);
    imageSize = m_pImpl->imageSize;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetReceiveStatus(VmbFrameStatusType& status) const
{
    m_pImpl->state->logFrame([this] { return entry("GetReceiveStatus", m_pImpl); });
    holdIfAsked(m_pImpl);
    status = m_pImpl->status;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetPixelFormat(VmbPixelFormatType& pixelFormat) const
{
    m_pImpl->state->logFrame([this] { return entry("GetPixelFormat", m_pImpl); });
    holdIfAsked(m_pImpl);
    pixelFormat = m_pImpl->pixelFormat;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetWidth(VmbUint32_t& width) const
{
    m_pImpl->state->logFrame([this] { return entry("GetWidth", m_pImpl); });
    holdIfAsked(m_pImpl);
    width = m_pImpl->width;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetHeight(VmbUint32_t& height) const
{
    m_pImpl->state->logFrame([this] { return entry("GetHeight", m_pImpl); });
    holdIfAsked(m_pImpl);
    height = m_pImpl->height;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetFrameID(VmbUint64_t& frameID) const
{
    m_pImpl->state->logFrame([this] { return entry("GetFrameID", m_pImpl); });
    holdIfAsked(m_pImpl);
    frameID = m_pImpl->frameID;
    return VmbErrorSuccess;
}

VmbErrorType Frame::GetTimestamp(VmbUint64_t& timestamp) const
{
    m_pImpl->state->logFrame([this] { return entry("GetTimestamp", m_pImpl); });
    holdIfAsked(m_pImpl);
    timestamp = m_pImpl->timestamp;
    return VmbErrorSuccess;
}

} // namespace VmbAPI
} // namespace AVT
