#include "FrameObserver.h"

#include "PixelCopy.h"

namespace kestrik {

using AVT::VmbAPI::FramePtr;

FrameObserver::FrameObserver(const AVT::VmbAPI::CameraPtr& camera)
    : IFrameObserver(camera)
{ }

FrameObserver::~FrameObserver() = default;

void FrameObserver::FrameReceived(const FramePtr pFrame)
{
    VmbFrameStatusType status = VmbFrameStatusInvalid;
    const VmbErrorType statusResult = pFrame->GetReceiveStatus(status);

    bool accepted = false;
    if (!framePending.load(std::memory_order_acquire) && statusResult == VmbErrorSuccess
        && status == VmbFrameStatusComplete) {
        pFrame->GetImageSize(imageSize);
        VmbUchar_t* image = nullptr;
        accepted = pFrame->GetImage(image) == VmbErrorSuccess && image != nullptr;
    }

    if (accepted) {
        framePending.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(framesLock);
        frames.push_back(pFrame);
    } else {
        SP_ACCESS(m_pCamera)->QueueFrame(pFrame);
    }
}

void FrameObserver::DeliverFrame(void* destination, int32_t pixelType)
{
    if (!framePending.load(std::memory_order_acquire)) {
        return;
    }
    FramePtr frame;
    {
        std::lock_guard<std::mutex> lock(framesLock);
        if (frames.empty()) {
            return; // marked pending, not yet appended: the next cook takes it
        }
        frame = frames.front();
        frames.pop_front();
    }

    VmbUchar_t* image = nullptr;
    if (frame->GetImage(image) == VmbErrorSuccess && image != nullptr) {
        // Stand-in until frames report their own geometry: a 1280-wide image.
        const VmbPixelFormatType format
            = pixelType == kPixelTypeR8 ? VmbPixelFormatMono8 : VmbPixelFormatRgb8;
        const auto rows = static_cast<uint32_t>(
            imageSize / (kOutputWidth * CameraBytesPerPixel(format)));
        CopyToHost(CameraImage{image, static_cast<uint32_t>(kOutputWidth), rows, format},
            HostImage{static_cast<uint8_t*>(destination), static_cast<uint32_t>(kOutputWidth),
                static_cast<uint32_t>(kOutputHeight), pixelType});
    }
    SP_ACCESS(m_pCamera)->QueueFrame(frame);
    framePending.store(false, std::memory_order_release);
}

} // namespace kestrik
