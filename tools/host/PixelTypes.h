// The CPU pixel types the host knows: how many bytes a pixel of each takes in
// its CPU buffers, and their names.

#ifndef KESTRIK_TOOLS_HOST_PIXELTYPES_H
#define KESTRIK_TOOLS_HOST_PIXELTYPES_H

#include <cstddef>

#include "host/v10/CPlusPlus_Common.h"

namespace kestrik::host {

// Bytes per pixel of a pixel-type code; 0 for a code the host does not know.
std::size_t bytesPerPixel(::OP_CPUMemPixelType type);

// The code's name as the host's header spells it; "unknown" for others.
const char* pixelTypeName(::OP_CPUMemPixelType type);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_PIXELTYPES_H
