// Where a frame's image starts (GetImage) and how many bytes it may fill
// from there: what the frame's reported width, height and format must fit
// in.
// Defined once per camera API (vimbacpp/, vmbcpp/).
//
// Thread context: the thread that holds the frame (its notification).

#ifndef KESTRIK_CAPTURE_FRAMEIMAGE_H
#define KESTRIK_CAPTURE_FRAMEIMAGE_H

#include "CameraApi.h"

namespace kestrik {

// False when the frame cannot tell.
bool ImageRoom(vmb::Frame& frame, VmbUchar_t*& image, VmbUint32_t& bytes);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMEIMAGE_H
