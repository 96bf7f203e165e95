#include "PixelFormats.h"

namespace kestrik {

std::optional<PixelLayout> LayoutOfFormat(VmbPixelFormatType format)
{
    // The camera API's enumeration has many more values: a switch over it
    // names only the ones shown here and defaults for the rest.
    switch (format) {
    case VmbPixelFormatRgb8:
        return PixelLayout::Rgb8;
    case VmbPixelFormatMono8:
        return PixelLayout::Mono8;
    case VmbPixelFormatBayerRG8:
        return PixelLayout::BayerRG8;
    case VmbPixelFormatBayerGR8:
        return PixelLayout::BayerGR8;
    case VmbPixelFormatBayerGB8:
        return PixelLayout::BayerGB8;
    case VmbPixelFormatBayerBG8:
        return PixelLayout::BayerBG8;
    case VmbPixelFormatMono10:
        return PixelLayout::Mono10;
    case VmbPixelFormatMono12:
        return PixelLayout::Mono12;
    case VmbPixelFormatMono14:
        return PixelLayout::Mono14;
    case VmbPixelFormatMono16:
        return PixelLayout::Mono16;
    default:
        return std::nullopt;
    }
}

} // namespace kestrik
