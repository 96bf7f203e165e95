/*
 * Turns the picture the host shows into an 8-bit PNG through stb, and reads back the frame number
 * the simulated camera left in its first pixels. Both functions switch on the pixel type, which
 * fixes how many bytes a pixel takes and in which order; a type without a case gives false or
 * nothing. Neither changes the picture: conversions work on a copy.
 */
#include "tools/run/Pictures.h"

#include <stb/stb_image_write.h>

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
        // The last argument is the row length in bytes, so rows must follow one another without
        // padding. stb returns 0 on failure.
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
            // The value 0x1234 is stored as 34 12, so its odd byte gives grey 0x12.
            grey[i] = picture.bytes[2 * i + 1];
        }
        return stbi_write_png(
                   path.c_str(), picture.width, picture.height, 1, grey.data(), picture.width)
            != 0;
    }
    case OP_CPUMemPixelType::BGRA8Fixed: {
        std::vector<uint8_t> rgba(picture.bytes);
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // PNG wants red first; green and alpha are already in place.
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
        // Pixel 0 is B G R A in bytes 0 to 3 and pixel 1's red is byte 6, so the camera's order R,
        // G, B, R reads 2, 1, 0, 6.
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

} // namespace kestrik::run
