/*
 * Turns a block whose rows run from the bottom up into a picture stored from the top down, and
 * records whether the block still holds the poison pattern. The cook number is left at 0 for the
 * caller to set.
 */
#include "tools/host/ShownPicture.h"

#include <cstring>

#include "tools/host/Poison.h"

namespace kestrik::host {

ShownPicture uploadBlock(const std::vector<uint8_t>& block, int32_t width, int32_t height,
    OP_CPUMemPixelType pixelType, std::size_t bytesPerPixel)
{
    ShownPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixelType = pixelType;
    picture.bytesPerPixel = bytesPerPixel;
    picture.poisoned = containsPoison(block.data(), block.size());
    picture.bytes.resize(block.size());
    const std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel;
    const auto rows = static_cast<std::size_t>(height);
    // With 3 rows, row 0 comes from block row 2. The block must hold at least rows * row bytes.
    for (std::size_t r = 0; r < rows && row > 0; ++r) {
        std::memcpy(picture.bytes.data() + r * row, block.data() + (rows - 1 - r) * row, row);
    }
    return picture;
}

} // namespace kestrik::host
