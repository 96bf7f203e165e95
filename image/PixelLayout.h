// The pixel layouts of camera images that the image code reads, named by the
// bytes they hold; the camera side maps its own format codes onto them.

#ifndef KESTRIK_IMAGE_PIXELLAYOUT_H
#define KESTRIK_IMAGE_PIXELLAYOUT_H

#include <cstdint>

namespace kestrik {

enum class PixelLayout : uint8_t {
    Rgb8, // R, G, B: three bytes a pixel
    Mono8, // one byte a pixel
    // 8-bit Bayer mosaics, one byte a pixel, named by the colours of the
    // first two pixels of the first row.
    BayerRG8,
    BayerGR8,
    BayerGB8,
    BayerBG8,
    // Grey in two bytes a pixel, little-endian, the value in the low bits.
    Mono10,
    Mono12,
    Mono14,
    Mono16,
};

} // namespace kestrik

#endif // KESTRIK_IMAGE_PIXELLAYOUT_H
