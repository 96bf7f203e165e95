// The camera API's pixel-format codes that the operator can show, and the
// layout of the bytes each one means.

#ifndef KESTRIK_CAPTURE_PIXELFORMATS_H
#define KESTRIK_CAPTURE_PIXELFORMATS_H

#include <optional>

#include "CameraApi.h"
#include "PixelLayout.h"

namespace kestrik {

// The layout of a frame reported in format; none for a format the operator
// does not show (a packed or colour layout it has no copy for).
std::optional<PixelLayout> LayoutOfFormat(VmbPixelFormatType format);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_PIXELFORMATS_H
