/*
 * Saves the pictures the host shows as PNG files and checks them against the simulated camera's
 * own frames. cameraStamp undoes the shown picture's channel order and added alpha to regain the
 * four bytes that carry the frame number. frameDifference has the runtime render the frame of that
 * number again and compares it with the picture pixel by pixel. The functions keep no state
 * between calls and take rows as tightly packed, top row first.
 */
#include "tools/run/Pictures.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "camera/sim/control/SimRuntime.h"

namespace kestrik::run {

bool writePng(const std::string& path, const host::ShownPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    switch (picture.pixelType) {
    case OP_CPUMemPixelType::R8Fixed:
        // The last argument is the bytes in a row, with no padding: a picture 1280 wide has rows
        // of 1280 bytes here and of 5120 bytes with four channels.
        return stbi_write_png(path.c_str(), picture.width, picture.height, 1, picture.bytes.data(),
                   picture.width)
            != 0;
    case OP_CPUMemPixelType::RGBA8Fixed:
        return stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.bytes.data(),
                   picture.width * 4)
            != 0;
    case OP_CPUMemPixelType::R16Fixed: {
        // The high byte of each little-endian value: an 8-bit grey PNG.
        std::vector<uint8_t> grey(picture.bytes.size() / 2);
        for (std::size_t i = 0; i < grey.size(); ++i) {
            // The low byte comes first, so the bytes 0x34 0x12 stand for 0x1234 and the grey value
            // kept is 0x12.
            grey[i] = picture.bytes[2 * i + 1];
        }
        return stbi_write_png(
                   path.c_str(), picture.width, picture.height, 1, grey.data(), picture.width)
            != 0;
    }
    case OP_CPUMemPixelType::BGRA8Fixed: {
        // PNG wants red first, and the picture is const, so red and blue are swapped in a copy.
        std::vector<uint8_t> rgba(picture.bytes);
        // Testing i + 3 keeps the swap within whole pixels and ends the loop at once on an empty
        // buffer.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            std::swap(rgba[i], rgba[i + 2]);
        }
        return stbi_write_png(
                   path.c_str(), picture.width, picture.height, 4, rgba.data(), picture.width * 4)
            != 0;
    }
    default:
        return false;
    }
}

std::optional<uint32_t> cameraStamp(const host::ShownPicture& picture)
{
    const std::vector<uint8_t>& b = picture.bytes;
    uint8_t stamp[4];
    switch (picture.pixelType) {
    case OP_CPUMemPixelType::R8Fixed:
        if (picture.width < 4) {
            return std::nullopt;
        }
        stamp[0] = b[0];
        stamp[1] = b[1];
        stamp[2] = b[2];
        stamp[3] = b[3];
        break;
    case OP_CPUMemPixelType::RGBA8Fixed:
        // The camera's fourth byte is pixel 1's red, after pixel 0's alpha.
        if (picture.width < 2) {
            return std::nullopt;
        }
        stamp[0] = b[0];
        stamp[1] = b[1];
        stamp[2] = b[2];
        stamp[3] = b[4];
        break;
    case OP_CPUMemPixelType::BGRA8Fixed:
        if (picture.width < 2) {
            return std::nullopt;
        }
        // Blue comes first here, so pixel 0's red, green and blue are bytes 2, 1 and 0, and pixel
        // 1's red is byte 4 + 2 = 6.
        stamp[0] = b[2];
        stamp[1] = b[1];
        stamp[2] = b[0];
        stamp[3] = b[6];
        break;
    default:
        return std::nullopt;
    }
    return sim::Runtime::frameNumberOf(stamp);
}

std::string frameDifference(
    const host::ShownPicture& picture, uint32_t cameraWidth, uint32_t cameraHeight, bool mono)
{
    const OP_CPUMemPixelType type
        = mono ? OP_CPUMemPixelType::R8Fixed : OP_CPUMemPixelType::RGBA8Fixed;
    if (picture.pixelType != type || picture.width <= 0 || picture.height <= 0) {
        return mono ? "not an R8Fixed picture" : "not an RGBA8Fixed picture";
    }
    const std::optional<uint32_t> frame = cameraStamp(picture);
    if (!frame) {
        return "no frame number in its top-left pixels";
    }
    const sim::PixelFormat format = mono ? sim::PixelFormat::Mono8 : sim::PixelFormat::Rgb8Packed;
    const std::size_t cameraBpp = mono ? 1 : 3;
    const std::size_t bpp = mono ? 1 : 4;
    // The first factor is widened to size_t, so the whole product is computed in that type and not
    // in 32 bits.
    std::vector<uint8_t> image(std::size_t{cameraWidth} * cameraHeight * cameraBpp);
    sim::Runtime::renderFrame(*frame, cameraWidth, cameraHeight, format, image.data());

    const auto width = static_cast<uint32_t>(picture.width);
    const auto height = static_cast<uint32_t>(picture.height);
    std::size_t differing = 0;
    uint32_t firstX = 0;
    uint32_t firstY = 0;
    // Only the first cameraBpp bytes are rewritten for each pixel. In colour that leaves the 255
    // as the expected alpha, inside the camera's image and in the black around it; in mono only
    // the first byte is compared.
    uint8_t expected[4] = {0, 0, 0, 255};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* shown = picture.bytes.data() + (std::size_t{y} * width + x) * bpp;
            if (x < cameraWidth && y < cameraHeight) {
                std::memcpy(
                    expected, &image[(std::size_t{y} * cameraWidth + x) * cameraBpp], cameraBpp);
            } else {
                std::memset(expected, 0, cameraBpp);
            }
            if (std::memcmp(shown, expected, bpp) != 0) {
                // The scan goes row by row from the top, so this keeps the topmost differing
                // pixel, and the leftmost one in its row.
                if (differing == 0) {
                    firstX = x;
                    firstY = y;
                }
                ++differing;
            }
        }
    }
    if (differing == 0) {
        return "";
    }
    char text[160];
    std::snprintf(text, sizeof text,
        "frame %u: %zu of %zu pixels differ, the first at (%u, %u) from the top left", *frame,
        differing, std::size_t{width} * height, firstX, firstY);
    return text;
}

} // namespace kestrik::run
