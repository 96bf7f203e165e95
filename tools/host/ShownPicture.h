// The picture the host shows for an operator: the last block a cook named
// (interface 10), as the host reads it, first row of the block at the
// bottom, or the last buffer uploaded (interface 11), read as its upload
// says. Kept here top row first, as a person sees it, in interface 10's
// pixel-type codes whichever interface uploaded it: interface 11's
// BGRA8Fixed is kept as RGBA8Fixed (bytes in R, G, B, A order), Mono8Fixed
// as R8Fixed, Mono16Fixed as R16Fixed.

#ifndef KESTRIK_TOOLS_HOST_SHOWNPICTURE_H
#define KESTRIK_TOOLS_HOST_SHOWNPICTURE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/v10/CPlusPlus_Common.h"
#include "host/v11/TOP_CPlusPlusBase.h"

namespace kestrik::host {

struct ShownPicture {
    int32_t width = 0; // 0 before the first upload
    int32_t height = 0;
    ::OP_CPUMemPixelType pixelType = ::OP_CPUMemPixelType::RGBA8Fixed;
    std::size_t bytesPerPixel = 0;
    std::vector<uint8_t> bytes; // top row first, unpadded
    // Some of it is bytes the cook that named the block did not write.
    bool poisoned = false;
    // How many: the bytes of the block or the uploaded range that
    // poisonedBytes (Poison.h) takes as unwritten.
    std::size_t poisonedBytes = 0;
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
    ::OP_CPUMemPixelType pixelType, std::size_t bytesPerPixel);

// Reads an uploaded buffer of size bytes at data as the host makes its
// texture: from info.bufferOffset, width * height pixels of the format,
// rows packed, the first row the bottom one (BottomLeft) or the top one
// (TopLeft). Nothing, and error telling why, for a texture the host does
// not make: depth other than 1, texDim other than e2D, a format it does not
// take, width or height 0, colorBufferIndex other than 0, a firstPixel it
// does not know, or a buffer that ends before the picture does. Every
// enumeration is judged by its number, against the host's own (Values11.h).
std::optional<ShownPicture> readUpload(
    const uint8_t* data, uint64_t size, const TD::TOP_UploadInfo& info, std::string& error);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_SHOWNPICTURE_H
