#include "PixelCopy.h"

#include <algorithm>
#include <cstring>

namespace kestrik {

std::size_t HostBytesPerPixel(int32_t pixelType)
{
    switch (pixelType) {
    case kPixelTypeRGBA8:
        return 4;
    case kPixelTypeR8:
        return 1;
    default:
        return 0;
    }
}

void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
}

void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    ExpandRgbToRgbaReference(rgb, rgba, pixels);
}

std::size_t CopyToHost(const uint8_t* image, std::size_t imageSize, void* destination,
                       int32_t pixelType)
{
    auto* out = static_cast<uint8_t*>(destination);
    switch (pixelType) {
    case kPixelTypeR8: {
        const std::size_t bytes = std::min(imageSize, kOutputPixels);
        std::memcpy(out, image, bytes);
        return bytes;
    }
    case kPixelTypeRGBA8: {
        const std::size_t pixels = std::min(imageSize / 3, kOutputPixels);
        ExpandRgbToRgba(image, out, pixels);
        return pixels * 4;
    }
    default:
        return 0;
    }
}

}  // namespace kestrik
