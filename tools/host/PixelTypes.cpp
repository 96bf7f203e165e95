/*
 * Maps a pixel-type code to the size of one pixel and to a printable name, through two separate
 * switches over the same thirteen codes. A new code has to go into both, or it would have a size
 * but print as "unknown", or a name but a size of 0.
 */
#include "tools/host/PixelTypes.h"

namespace kestrik::host {

std::size_t bytesPerPixel(OP_CPUMemPixelType type)
{
    // The size is channels times bytes per channel: RGBA16Float takes 4 x 2 = 8, RG32Float 2 x 4 =
    // 8.
    switch (type) {
    case OP_CPUMemPixelType::R8Fixed:
        return 1;
    case OP_CPUMemPixelType::RG8Fixed:
    case OP_CPUMemPixelType::R16Fixed:
    case OP_CPUMemPixelType::R16Float:
        return 2;
    case OP_CPUMemPixelType::BGRA8Fixed:
    case OP_CPUMemPixelType::RGBA8Fixed:
    case OP_CPUMemPixelType::R32Float:
    case OP_CPUMemPixelType::RG16Fixed:
    case OP_CPUMemPixelType::RG16Float:
        return 4;
    case OP_CPUMemPixelType::RG32Float:
    case OP_CPUMemPixelType::RGBA16Fixed:
    case OP_CPUMemPixelType::RGBA16Float:
        return 8;
    case OP_CPUMemPixelType::RGBA32Float:
        return 16;
    }
    // No known type takes 0 bytes, so a caller can tell this result from a real size.
    return 0;
}

const char* pixelTypeName(OP_CPUMemPixelType type)
{
    switch (type) {
    case OP_CPUMemPixelType::BGRA8Fixed:
        return "BGRA8Fixed";
    case OP_CPUMemPixelType::RGBA8Fixed:
        return "RGBA8Fixed";
    case OP_CPUMemPixelType::RGBA32Float:
        return "RGBA32Float";
    case OP_CPUMemPixelType::R8Fixed:
        return "R8Fixed";
    case OP_CPUMemPixelType::RG8Fixed:
        return "RG8Fixed";
    case OP_CPUMemPixelType::R32Float:
        return "R32Float";
    case OP_CPUMemPixelType::RG32Float:
        return "RG32Float";
    case OP_CPUMemPixelType::R16Fixed:
        return "R16Fixed";
    case OP_CPUMemPixelType::RG16Fixed:
        return "RG16Fixed";
    case OP_CPUMemPixelType::RGBA16Fixed:
        return "RGBA16Fixed";
    case OP_CPUMemPixelType::R16Float:
        return "R16Float";
    case OP_CPUMemPixelType::RG16Float:
        return "RG16Float";
    case OP_CPUMemPixelType::RGBA16Float:
        return "RGBA16Float";
    }
    return "unknown";
}

} // namespace kestrik::host
