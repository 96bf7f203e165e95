// The picture the host shows for an operator: the last block a cook named,
// as the host reads it, first row of the block at the bottom. Kept here top
// row first, as a person sees it.

#ifndef KESTRIK_TOOLS_HOST_SHOWNPICTURE_H
#define KESTRIK_TOOLS_HOST_SHOWNPICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/v10/CPlusPlus_Common.h"

namespace kestrik::host {

struct ShownPicture {
    int32_t width = 0; // 0 before the first upload
    int32_t height = 0;
    OP_CPUMemPixelType pixelType = OP_CPUMemPixelType::RGBA8Fixed;
    std::size_t bytesPerPixel = 0;
    std::vector<uint8_t> bytes; // top row first, unpadded
    // Some of it is bytes the cook that named the block did not write.
    bool poisoned = false;
    uint64_t cook = 0; // the number of the cook that uploaded it, from 1

    // The bytes of pixel (x, y), y counted from the top.
    const uint8_t* pixel(int32_t x, int32_t y) const
    {
        return bytes.data()
            + bytesPerPixel
            * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                + static_cast<std::size_t>(x));
    }
};

// Reads a block as the host uploads it: its first row is the picture's
// bottom row.
ShownPicture uploadBlock(const std::vector<uint8_t>& block, int32_t width, int32_t height,
    OP_CPUMemPixelType pixelType, std::size_t bytesPerPixel);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_SHOWNPICTURE_H
