#include "FrameImage.h"

namespace kestrik {

bool ImageRoom(vmb::Frame& frame, VmbUint32_t& bytes)
{
    // The image's own size, as the transport layer wrote it.
    return frame.GetImageSize(bytes) == VmbErrorSuccess;
}

} // namespace kestrik
