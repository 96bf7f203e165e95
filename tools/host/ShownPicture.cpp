#include "tools/host/ShownPicture.h"

#include <cstring>
#include <string>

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
    picture.poisonedBytes = poisonedBytes(block.data(), block.size());
    picture.poisoned = picture.poisonedBytes > 0;
    picture.bytes.resize(block.size());
    const std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel;
    const auto rows = static_cast<std::size_t>(height);
    for (std::size_t r = 0; r < rows && row > 0; ++r) {
        std::memcpy(picture.bytes.data() + r * row, block.data() + (rows - 1 - r) * row, row);
    }
    return picture;
}

std::size_t bytesPerPixel11(TD::OP_PixelFormat format)
{
    switch (format) {
    case TD::OP_PixelFormat::BGRA8Fixed:
    case TD::OP_PixelFormat::RGBA8Fixed:
        return 4;
    case TD::OP_PixelFormat::Mono8Fixed:
        return 1;
    case TD::OP_PixelFormat::Mono16Fixed:
        return 2;
    case TD::OP_PixelFormat::Invalid:
        break;
    }
    return 0;
}

namespace {

OP_CPUMemPixelType neutralType(TD::OP_PixelFormat format)
{
    switch (format) {
    case TD::OP_PixelFormat::Mono8Fixed:
        return OP_CPUMemPixelType::R8Fixed;
    case TD::OP_PixelFormat::Mono16Fixed:
        return OP_CPUMemPixelType::R16Fixed;
    default:
        return OP_CPUMemPixelType::RGBA8Fixed;
    }
}

} // namespace

std::optional<ShownPicture> readUpload(
    const uint8_t* data, uint64_t size, const TD::TOP_UploadInfo& info, std::string& error)
{
    const TD::OP_TextureDesc& desc = info.textureDesc;
    const std::size_t bpp = bytesPerPixel11(desc.pixelFormat);
    if (bpp == 0) {
        error = "uploadBuffer: pixelFormat "
            + std::to_string(static_cast<int32_t>(desc.pixelFormat))
            + " is none the host takes (BGRA8Fixed, RGBA8Fixed, Mono8Fixed, Mono16Fixed)";
        return std::nullopt;
    }
    if (desc.texDim != TD::OP_TexDim::e2D) {
        error = "uploadBuffer: texDim " + std::to_string(static_cast<int32_t>(desc.texDim))
            + " is not e2D";
        return std::nullopt;
    }
    if (desc.depth != 1) {
        error = "uploadBuffer: depth " + std::to_string(desc.depth) + " is not 1";
        return std::nullopt;
    }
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
    if (info.firstPixel != TD::TOP_FirstPixel::BottomLeft
        && info.firstPixel != TD::TOP_FirstPixel::TopLeft) {
        error = "uploadBuffer: firstPixel " + std::to_string(static_cast<int32_t>(info.firstPixel))
            + " is not known";
        return std::nullopt;
    }
    const uint64_t row = static_cast<uint64_t>(desc.width) * bpp;
    const uint64_t bytes = row * desc.height; // no overflow: both factors below 2^35
    if (info.bufferOffset > size || size - info.bufferOffset < bytes) {
        error = "uploadBuffer: the picture needs " + std::to_string(bytes) + " bytes from offset "
            + std::to_string(info.bufferOffset) + "; the buffer has " + std::to_string(size);
        return std::nullopt;
    }
    const uint8_t* first = data + info.bufferOffset;
    ShownPicture picture;
    picture.width = static_cast<int32_t>(desc.width);
    picture.height = static_cast<int32_t>(desc.height);
    picture.pixelType = neutralType(desc.pixelFormat);
    picture.bytesPerPixel = bpp;
    picture.poisonedBytes = poisonedBytes(first, static_cast<std::size_t>(bytes),
        static_cast<std::size_t>(info.bufferOffset % kPoisonPeriod));
    picture.poisoned = picture.poisonedBytes > 0;
    picture.bytes.resize(static_cast<std::size_t>(bytes));
    const auto rows = static_cast<std::size_t>(desc.height);
    const auto rowBytes = static_cast<std::size_t>(row);
    const bool bottomFirst = info.firstPixel == TD::TOP_FirstPixel::BottomLeft;
    for (std::size_t r = 0; r < rows; ++r) {
        const uint8_t* from = first + (bottomFirst ? rows - 1 - r : r) * rowBytes;
        uint8_t* to = picture.bytes.data() + r * rowBytes;
        if (desc.pixelFormat == TD::OP_PixelFormat::BGRA8Fixed) {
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
