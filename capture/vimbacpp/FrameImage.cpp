#include "FrameImage.h"

namespace kestrik {

bool ImageRoom(vmb::Frame& frame, VmbUchar_t*& image, VmbUint32_t& bytes)
{
    // The image's own size, as the transport layer wrote it.
    return frame.GetImageSize(bytes) == VmbErrorSuccess && frame.GetImage(image) == VmbErrorSuccess
        && image != nullptr;
}

} // namespace kestrik
