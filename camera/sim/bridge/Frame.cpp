// Frames for the Vimba X face: the runtime's Frame objects, made before they
// are announced; the getters the Vimba face has are its, the others (the
// buffer, its size, the offsets) are logged and held in the same way.

#include "bridge/Refs.h"
#include "stream/FrameImpl.h"

namespace kestrik::sim::bridge {

namespace {

const AVT::VmbAPI::Frame::Impl& implOf(const FrameRef& frame) { return *frame.frame->GetImpl(); }

// Called by the getters before they read their field, so a hold happens ahead of the read. The
// text is passed as a callable, which leaves it to logFrame whether the string is built.
void logged(const char* call, const AVT::VmbAPI::Frame::Impl& f)
{
    f.state->logFrame([&] { return std::string(call) + "(" + std::to_string(f.exposure) + ")"; });
    holdIfAsked(&f);
}

} // namespace

// The frame starts with no observer and belongs to no camera; announceFrame or startContinuous
// sets cameraObject later, and startContinuous its observer too. The returned reference shares
// ownership of the runtime's frame, so the buffer pointer is good only while some reference
// remains.
FrameRefPtr newFrame(uint32_t bufferSize, uint32_t alignment)
{
    auto frame = std::make_shared<FrameRef>();
    frame->frame.reset(new AVT::VmbAPI::Frame(new AVT::VmbAPI::Frame::Impl(
        &state(), 0, bufferSize, AVT::VmbAPI::IFrameObserverPtr(), alignment)));
    return frame;
}

unsigned char* getBuffer(const FrameRef& frame)
{
    logged("GetBuffer", implOf(frame));
    return implOf(frame).data;
}

uint32_t getBufferSize(const FrameRef& frame)
{
    logged("GetBufferSize", implOf(frame));
    return implOf(frame).bufferSize;
}

unsigned char* getImage(const FrameRef& frame)
{
    // The result of GetImage is dropped, so a call that fails without setting the pointer shows as
    // null.
    VmbUchar_t* image = nullptr;
    frame.frame->GetImage(image);
    return image;
}

int getStatus(const FrameRef& frame)
{
    // Starts as invalid so that a failed read is not taken for a complete frame.
    VmbFrameStatusType status = VmbFrameStatusInvalid;
    frame.frame->GetReceiveStatus(status);
    return status;
}

uint32_t getPixelFormat(const FrameRef& frame)
{
    // Mono8 is what the caller gets if the call sets nothing.
    VmbPixelFormatType format = VmbPixelFormatMono8;
    frame.frame->GetPixelFormat(format);
    return static_cast<uint32_t>(format);
}

uint32_t getWidth(const FrameRef& frame)
{
    // The size, ID and timestamp getters likewise return 0 when the runtime's call leaves the
    // local untouched.
    VmbUint32_t width = 0;
    frame.frame->GetWidth(width);
    return width;
}

uint32_t getHeight(const FrameRef& frame)
{
    VmbUint32_t height = 0;
    frame.frame->GetHeight(height);
    return height;
}

uint32_t getOffsetX(const FrameRef& frame)
{
    logged("GetOffsetX", implOf(frame));
    return implOf(frame).offsetX;
}

uint32_t getOffsetY(const FrameRef& frame)
{
    logged("GetOffsetY", implOf(frame));
    return implOf(frame).offsetY;
}

uint64_t getFrameID(const FrameRef& frame)
{
    VmbUint64_t id = 0;
    frame.frame->GetFrameID(id);
    return id;
}

uint64_t getTimestamp(const FrameRef& frame)
{
    VmbUint64_t timestamp = 0;
    frame.frame->GetTimestamp(timestamp);
    return timestamp;
}

} // namespace kestrik::sim::bridge
