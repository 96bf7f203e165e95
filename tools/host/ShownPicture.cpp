/*
 * Turns what an operator handed over into a ShownPicture with its top row first. An interface 10
 * block is taken as given and flipped; an interface 11 upload must first pass a chain of checks on
 * its description, where the first failure writes error and ends the call without a picture. Both
 * paths count the unwritten bytes on the source, before any row moves, and then copy the pixels
 * into storage of the picture's own. Neither path sets cook, so it is still 0 on return.
 */
#include "tools/host/ShownPicture.h"

#include <cstring>
#include <string>

#include "tools/host/Poison.h"
#include "tools/host/Values11.h"

namespace kestrik::host {

// The block must hold at least width * height * bytesPerPixel bytes, since the row copies are not
// held against its size.
ShownPicture uploadBlock(const std::vector<uint8_t>& block, int32_t width, int32_t height,
    OP_CPUMemPixelType pixelType, std::size_t bytesPerPixel)
{
    ShownPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixelType = pixelType;
    picture.bytesPerPixel = bytesPerPixel;
    // Counted on the block and not on the flipped copy: a pattern byte is known by its offset, and
    // moving rows whose length is no multiple of 16 would shift it out of phase.
    picture.poisonedBytes = poisonedBytes(block.data(), block.size());
    picture.poisoned = picture.poisonedBytes > 0;
    picture.bytes.resize(block.size());
    const std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel;
    const auto rows = static_cast<std::size_t>(height);
    for (std::size_t r = 0; r < rows && row > 0; ++r) {
        // With 3 rows, picture row 0 comes from block row 2, row 1 from row 1 and row 2 from row
        // 0.
        std::memcpy(picture.bytes.data() + r * row, block.data() + (rows - 1 - r) * row, row);
    }
    return picture;
}

namespace {

// The default serves both four-byte formats, because readUpload swaps BGRA's bytes into RGBA
// order. A format the host refuses does not get this far, as its pixel size of 0 has already ended
// the call.
OP_CPUMemPixelType neutralType(int32_t format)
{
    switch (format) {
    case values11::pixelFormat::kMono8Fixed:
        return OP_CPUMemPixelType::R8Fixed;
    case values11::pixelFormat::kMono16Fixed:
        return OP_CPUMemPixelType::R16Fixed;
    default:
        return OP_CPUMemPixelType::RGBA8Fixed;
    }
}

// The number and, for one of the interface's, its name: "1 (e2DArray)".
std::string named(int32_t value, const std::string& name)
{
    return name.empty() ? std::to_string(value) : std::to_string(value) + " (" + name + ")";
}

} // namespace

std::optional<ShownPicture> readUpload(
    const uint8_t* data, uint64_t size, const TD::TOP_UploadInfo& info, std::string& error)
{
    const TD::OP_TextureDesc& desc = info.textureDesc;
    const auto format = static_cast<int32_t>(desc.pixelFormat);
    const auto dimension = static_cast<int32_t>(desc.texDim);
    const auto first = static_cast<int32_t>(info.firstPixel);
    const std::size_t bpp = values11::bytesPerPixel(format);
    // A size of 0 marks a format to refuse: format 2 ends here with "pixelFormat 2 (RGBA32Float)"
    // in the message.
    if (bpp == 0) {
        error = "uploadBuffer: pixelFormat " + named(format, values11::pixelFormatName(format))
            + " is none this host makes textures of (BGRA8Fixed 0, RGBA8Fixed 1, Mono8Fixed 3, "
              "Mono16Fixed 100)";
        return std::nullopt;
    }
    if (dimension != values11::texDim::k2D) {
        error = "uploadBuffer: texDim " + named(dimension, values11::texDimName(dimension))
            + " is not e2D (" + std::to_string(values11::texDim::k2D) + ")";
        return std::nullopt;
    }
    if (desc.depth != 1) {
        error = "uploadBuffer: depth " + std::to_string(desc.depth) + " is not 1";
        return std::nullopt;
    }
    // Without this test an empty picture would need 0 bytes and so pass the buffer check below.
    if (desc.width == 0 || desc.height == 0) {
        error = "uploadBuffer: a texture of " + std::to_string(desc.width) + " x "
            + std::to_string(desc.height) + " pixels";
        return std::nullopt;
    }
    if (info.colorBufferIndex != 0) {
        error = "uploadBuffer: colorBufferIndex " + std::to_string(info.colorBufferIndex)
            + "; the node has colour buffer 0 only";
        return std::nullopt;
    }
    if (first != values11::firstPixel::kBottomLeft && first != values11::firstPixel::kTopLeft) {
        error = "uploadBuffer: firstPixel " + std::to_string(first)
            + " is not known (BottomLeft 0, TopLeft 1)";
        return std::nullopt;
    }
    const uint64_t row = static_cast<uint64_t>(desc.width) * bpp;
    const uint64_t bytes = row * desc.height; // no overflow: both factors below 2^35
    // The offset is compared first so that the subtraction cannot wrap. With size 100 and offset
    // 40, 60 bytes are left, and a picture of 64 is refused.
    if (info.bufferOffset > size || size - info.bufferOffset < bytes) {
        error = "uploadBuffer: the picture needs " + std::to_string(bytes) + " bytes from offset "
            + std::to_string(info.bufferOffset) + "; the buffer has " + std::to_string(size);
        return std::nullopt;
    }
    const uint8_t* start = data + info.bufferOffset;
    ShownPicture picture;
    picture.width = static_cast<int32_t>(desc.width);
    picture.height = static_cast<int32_t>(desc.height);
    picture.pixelType = neutralType(format);
    picture.bytesPerPixel = bpp;
    // The pattern counts from the buffer's start, not the picture's: at offset 20 the first byte
    // is held against kPoison[4].
    picture.poisonedBytes = poisonedBytes(start, static_cast<std::size_t>(bytes),
        static_cast<std::size_t>(info.bufferOffset % kPoisonPeriod));
    picture.poisoned = picture.poisonedBytes > 0;
    picture.bytes.resize(static_cast<std::size_t>(bytes));
    const auto rows = static_cast<std::size_t>(desc.height);
    const auto rowBytes = static_cast<std::size_t>(row);
    const bool bottomFirst = first == values11::firstPixel::kBottomLeft;
    for (std::size_t r = 0; r < rows; ++r) {
        const uint8_t* from = start + (bottomFirst ? rows - 1 - r : r) * rowBytes;
        uint8_t* to = picture.bytes.data() + r * rowBytes;
        // Swaps the first and third byte of each pixel, so B, G, R, A becomes R, G, B, A, the
        // order that neutralType's RGBA8Fixed promises.
        if (format == values11::pixelFormat::kBGRA8Fixed) {
            for (std::size_t x = 0; x < rowBytes; x += 4) {
                to[x] = from[x + 2];
                to[x + 1] = from[x + 1];
                to[x + 2] = from[x];
                to[x + 3] = from[x + 3];
            }
        } else {
            std::memcpy(to, from, rowBytes);
        }
    }
    return picture;
}

} // namespace kestrik::host
