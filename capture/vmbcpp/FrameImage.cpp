#include "FrameImage.h"

namespace kestrik {

bool ImageRoom(vmb::Frame& frame, VmbUchar_t*& image, VmbUint32_t& bytes)
{
    // Vimba X reports no image size: the buffer may hold chunk data after
    // the image, so the room is what the buffer holds from the image's start
    // on, and the image's width, height and format say how much of it is
    // the image.
    VmbUchar_t* buffer = nullptr;
    VmbUint32_t size = 0;
    if (frame.GetBuffer(buffer) != VmbErrorSuccess || frame.GetImage(image) != VmbErrorSuccess
        || frame.GetBufferSize(size) != VmbErrorSuccess || buffer == nullptr || image == nullptr
        || image < buffer || static_cast<uint64_t>(image - buffer) > size) {
        return false;
    }
    bytes = size - static_cast<VmbUint32_t>(image - buffer);
    return true;
}

} // namespace kestrik
