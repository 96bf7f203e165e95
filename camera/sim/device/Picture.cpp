// The picture a simulated device produces (see Runtime::renderFrame).

#include <algorithm>
#include <cstring>
#include <vector>

#include "SimRuntime.h"

namespace kestrik::sim {

// Mono12Packed takes one and a half bytes a pixel, which no whole number can give, so it answers 0
// and callers must size it with imageBytes.
std::size_t bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Rgb8Packed:
        return 3;
    case PixelFormat::Mono10:
    case PixelFormat::Mono12:
    case PixelFormat::Mono14:
    case PixelFormat::Mono16:
        return 2;
    case PixelFormat::Mono12Packed:
        return 0;
    case PixelFormat::Mono8:
    case PixelFormat::BayerGR8:
    case PixelFormat::BayerRG8:
    case PixelFormat::BayerGB8:
    case PixelFormat::BayerBG8:
        break;
    }
    return 1;
}

// Packed pixels take three bytes a pair, rounded up for an odd count: 3 pixels give (9 + 1) / 2 =
// 5 bytes, just what spreadGrey writes for them. The product is taken in size_t, not in 32 bits.
std::size_t imageBytes(PixelFormat format, uint32_t width, uint32_t height)
{
    const std::size_t pixels = std::size_t{width} * height;
    if (format == PixelFormat::Mono12Packed) {
        return (pixels * 3 + 1) / 2;
    }
    return pixels * bytesPerPixel(format);
}

// The bits that carry the grey value, not the storage: Mono12Packed and Mono12 both answer 12.
// deepGrey and spreadGrey rest on this, so a deeper layout left out here would be drawn as an
// 8-bit one.
uint32_t significantBits(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Mono10:
        return 10;
    case PixelFormat::Mono12:
    case PixelFormat::Mono12Packed:
        return 12;
    case PixelFormat::Mono14:
        return 14;
    case PixelFormat::Mono16:
        return 16;
    case PixelFormat::Rgb8Packed:
    case PixelFormat::Mono8:
    case PixelFormat::BayerGR8:
    case PixelFormat::BayerRG8:
    case PixelFormat::BayerGB8:
    case PixelFormat::BayerBG8:
        break;
    }
    return 8;
}

// Rgb8Packed leaves the switch for the last return. With no default label, a compiler can warn
// when a new layout has no case.
VmbPixelFormatType pixelFormatCode(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Rgb8Packed:
        break;
    case PixelFormat::Mono8:
        return VmbPixelFormatMono8;
    case PixelFormat::BayerGR8:
        return VmbPixelFormatBayerGR8;
    case PixelFormat::BayerRG8:
        return VmbPixelFormatBayerRG8;
    case PixelFormat::BayerGB8:
        return VmbPixelFormatBayerGB8;
    case PixelFormat::BayerBG8:
        return VmbPixelFormatBayerBG8;
    case PixelFormat::Mono10:
        return VmbPixelFormatMono10;
    case PixelFormat::Mono12:
        return VmbPixelFormatMono12;
    case PixelFormat::Mono12Packed:
        return VmbPixelFormatMono12Packed;
    case PixelFormat::Mono14:
        return VmbPixelFormatMono14;
    case PixelFormat::Mono16:
        return VmbPixelFormatMono16;
    }
    return VmbPixelFormatRgb8;
}

namespace {

// The channel (0 R, 1 G, 2 B) a Bayer layout puts at each site of its 2 x 2
// tile, row 0 then row 1; null for a layout that is not a mosaic.
const uint8_t* bayerTile(PixelFormat format)
{
    // Each table is indexed by (y & 1) * 2 + (x & 1), so kGr reads G R on even rows and B G on odd
    // ones.
    static constexpr uint8_t kGr[4] = {1, 0, 2, 1};
    static constexpr uint8_t kRg[4] = {0, 1, 1, 2};
    static constexpr uint8_t kGb[4] = {1, 2, 0, 1};
    static constexpr uint8_t kBg[4] = {2, 1, 1, 0};
    switch (format) {
    case PixelFormat::BayerGR8:
        return kGr;
    case PixelFormat::BayerRG8:
        return kRg;
    case PixelFormat::BayerGB8:
        return kGb;
    case PixelFormat::BayerBG8:
        return kBg;
    case PixelFormat::Rgb8Packed:
    case PixelFormat::Mono8:
    case PixelFormat::Mono10:
    case PixelFormat::Mono12:
    case PixelFormat::Mono12Packed:
    case PixelFormat::Mono14:
    case PixelFormat::Mono16:
        break;
    }
    return nullptr;
}

struct Rgb {
    uint8_t r, g, b;
};

// Colour bars at 75 %, left to right.
constexpr Rgb kBars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0}, {191, 0, 191},
    {191, 0, 0}, {0, 0, 191}, {0, 0, 0}};

// Horizontal bands of brightness, from 1/16 at the top to full at the bottom.
constexpr uint32_t kBands = 16;
// The fixed square near the top-left corner.
constexpr uint32_t kCornerOffset = 8;
constexpr uint32_t kCornerSize = 32;
// The square that moves along the middle band, 8 pixels a frame.
constexpr uint32_t kMarkerSize = 64;

// The upper five bits keep the brightness and the lower three carry the phase: level 191 with
// phase 5 gives 184 + 5 = 189. Bar levels end at 191 at most, so the squares, filled with 255,
// stand out.
uint8_t textured(uint8_t level, uint32_t phase)
{
    return static_cast<uint8_t>((level & 0xF8U) | (phase & 0x07U));
}

// The product is taken in 32 bits before the division: 191 becomes 11 in band 0 and stays 191 in
// band 15.
uint8_t shaded(uint8_t level, uint32_t band)
{
    return static_cast<uint8_t>(uint32_t{level} * (band + 1) / kBands);
}

// The rows of one width and layout: for each band and each of the eight
// texture phases, the row whose pixel x has texture (x + phase) mod 8. Built
// once a thread for the size last drawn.
class RowTemplates {
public:
    // Needs a width above 0, a band below kBands and a phase below 8. The pointer holds until a
    // call with another width or format rebuilds the rows.
    const uint8_t* row(uint32_t width, PixelFormat format, uint32_t band, uint32_t phase)
    {
        if (width != width_ || format != format_ || rows_.empty()) {
            build(width, format);
        }
        return &rows_[(band * 8 + phase) * rowBytes_];
    }

private:
    // Draws all 128 rows at once, so that a frame of the same size costs one copy a row. Only
    // Mono8 and Rgb8Packed may come here; renderFrame turns the other layouts aside first.
    void build(uint32_t width, PixelFormat format)
    {
        width_ = width;
        format_ = format;
        rowBytes_ = std::size_t{width} * bytesPerPixel(format);
        rows_.assign(kBands * 8 * rowBytes_, 0);
        for (uint32_t band = 0; band < kBands; ++band) {
            for (uint32_t phase = 0; phase < 8; ++phase) {
                uint8_t* row = &rows_[(band * 8 + phase) * rowBytes_];
                for (uint32_t x = 0; x < width; ++x) {
                    // Eight equal bars across the width: at 640 pixels, x = 79 is still bar 0 and
                    // x = 80 starts bar 1.
                    const Rgb& bar = kBars[std::min<uint32_t>(
                        7, static_cast<uint32_t>(uint64_t{x} * 8 / width))];
                    const Rgb level{shaded(bar.r, band), shaded(bar.g, band), shaded(bar.b, band)};
                    if (format == PixelFormat::Mono8) {
                        // The weights add up to 256, so the shift keeps a grey as it is: 191 in
                        // all three channels gives 191.
                        const auto luma = static_cast<uint8_t>(
                            (77 * level.r + 150 * level.g + 29 * level.b) >> 8);
                        row[x] = textured(luma, x + phase);
                    } else {
                        uint8_t* pixel = row + std::size_t{3} * x;
                        pixel[0] = textured(level.r, x + phase);
                        pixel[1] = textured(level.g, x + phase);
                        pixel[2] = textured(level.b, x + phase);
                    }
                }
            }
        }
    }

    // The width and format that rows_ was built for; row() compares them to decide on a rebuild.
    uint32_t width_ = 0;
    PixelFormat format_ = PixelFormat::Rgb8Packed;
    std::size_t rowBytes_ = 0;
    std::vector<uint8_t> rows_;
};

void fillSquare(uint8_t* out, std::size_t rowBytes, std::size_t bpp, uint32_t x0, uint32_t y0,
    uint32_t size, uint32_t width, uint32_t height)
{
    // Must come before the subtractions below, which would wrap around for a corner outside the
    // image. A square that is partly inside is cut: at width 20, x0 = 8 leaves 12 pixels.
    if (x0 >= width || y0 >= height) {
        return;
    }
    const uint32_t w = std::min(size, width - x0);
    const uint32_t h = std::min(size, height - y0);
    for (uint32_t y = y0; y < y0 + h; ++y) {
        std::memset(out + y * rowBytes + x0 * bpp, 255, w * bpp);
    }
}

bool deepGrey(PixelFormat format) { return significantBits(format) > 8; }

// A Mono8 image spread over the bits of a deeper grey (see renderFrame).
void spreadGrey(const uint8_t* mono, std::size_t pixels, PixelFormat format, uint8_t* out)
{
    const uint32_t bits = significantBits(format);
    // The top bits of the grey are repeated in the new low bits, so that the full range is
    // reached: for 12 bits, 255 becomes 4080 + 15 = 4095 and 0xBF becomes 0xBFB. Holds for 9 to 16
    // bits.
    const auto value = [&](std::size_t i) {
        const uint32_t m = mono[i];
        return (m << (bits - 8)) | (m >> (16 - bits));
    };
    if (format == PixelFormat::Mono12Packed) {
        std::size_t o = 0;
        for (std::size_t i = 0; i < pixels; i += 2) {
            // Two pixels share the middle byte, the first in its low half: 0xABA and 0x121 are
            // written as AB 1A 12.
            const uint32_t a = value(i);
            out[o++] = static_cast<uint8_t>(a >> 4);
            if (i + 1 < pixels) {
                const uint32_t b = value(i + 1);
                out[o++] = static_cast<uint8_t>((a & 0xFU) | (b & 0xFU) << 4);
                out[o++] = static_cast<uint8_t>(b >> 4);
            } else {
                // An odd last pixel has no partner; the upper half of its second byte stays 0.
                out[o++] = static_cast<uint8_t>(a & 0xFU);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint32_t v = value(i);
        // Low byte first, whatever the host's byte order: 0xBFB is written as FB 0B.
        out[2 * i] = static_cast<uint8_t>(v);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
}

// Writes the low 32 bits, lowest byte first, over the first pixels: frame 258 gives 2, 1, 0, 0. An
// image under four bytes takes only what fits.
void stamp(uint64_t frameNumber, std::size_t bytes, uint8_t* out)
{
    const auto number = static_cast<uint32_t>(frameNumber);
    for (std::size_t i = 0; i < 4 && i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(number >> (8 * i));
    }
}

} // namespace

// Needs the region to lie within the sensor, and room in out for imageBytes of the region.
void Runtime::renderRegion(
    uint64_t frameNumber, const Region& region, PixelFormat format, uint8_t* out)
{
    if (deepGrey(format)) {
        // Kept between calls to spare an allocation a frame, one for each thread. The call below
        // asks for Mono8, which is not deep, so it never comes back to this buffer.
        thread_local std::vector<uint8_t> mono;
        mono.resize(std::size_t{region.width} * region.height);
        renderRegion(frameNumber, region, PixelFormat::Mono8, mono.data());
        spreadGrey(mono.data(), mono.size(), format, out);
        return;
    }
    if (region.offsetX == 0 && region.offsetY == 0 && region.width == region.sensorWidth
        && region.height == region.sensorHeight) {
        renderFrame(frameNumber, region.width, region.height, format, out);
        return;
    }
    // The whole sensor is drawn and the region cut out of it, so the region shows the part of the
    // scene at its offset.
    const std::size_t bpp = bytesPerPixel(format);
    thread_local std::vector<uint8_t> sensor;
    sensor.resize(imageBytes(format, region.sensorWidth, region.sensorHeight));
    renderFrame(frameNumber, region.sensorWidth, region.sensorHeight, format, sensor.data());
    const std::size_t rowBytes = std::size_t{region.width} * bpp;
    for (uint32_t y = 0; y < region.height; ++y) {
        // With a 640 pixel wide sensor in RGB and offsets 100 and 10, the first row starts at (10
        // * 640 + 100) * 3 = 19500.
        const std::size_t from
            = (std::size_t{region.offsetY + y} * region.sensorWidth + region.offsetX) * bpp;
        std::memcpy(out + y * rowBytes, &sensor[from], rowBytes);
    }
    // The cut usually loses the sensor's first bytes, so the number is written again. A mosaic
    // keeps its samples, as renderFrame writes no number onto it either.
    if (bayerTile(format) == nullptr) {
        stamp(frameNumber, rowBytes * region.height, out);
    }
}

// Mono8 and Rgb8Packed are drawn here directly; deeper greys go through renderRegion, which comes
// back with Mono8, and Bayer layouts are sampled from an RGB frame.
void Runtime::renderFrame(
    uint64_t frameNumber, uint32_t width, uint32_t height, PixelFormat format, uint8_t* out)
{
    if (deepGrey(format)) {
        renderRegion(frameNumber, Region{width, height, 0, 0, width, height}, format, out);
        return;
    }
    if (const uint8_t* tile = bayerTile(format)) {
        const std::size_t pixels = std::size_t{width} * height;
        thread_local std::vector<uint8_t> colour;
        colour.resize(pixels * 3);
        renderFrame(frameNumber, width, height, PixelFormat::Rgb8Packed, colour.data());
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = &colour[std::size_t{y} * width * 3];
            uint8_t* row = out + std::size_t{y} * width;
            // Picks the tile's row for this line; the low bit of x then picks the site in it.
            const uint8_t* channel = &tile[(y & 1U) * 2];
            for (uint32_t x = 0; x < width; ++x) {
                row[x] = in[std::size_t{3} * x + channel[x & 1U]];
            }
        }
        return;
    }
    const std::size_t bpp = bytesPerPixel(format);
    const std::size_t rowBytes = std::size_t{width} * bpp;
    // A width of 0 would leave the templates without rows to point into.
    if (rowBytes == 0 || height == 0) {
        return;
    }
    thread_local RowTemplates templates;
    for (uint32_t y = 0; y < height; ++y) {
        const auto band = static_cast<uint32_t>(uint64_t{y} * kBands / height);
        // Together with the template this makes the low bits (x + y + frame) mod 8, so the texture
        // moves by one pixel each frame.
        const auto phase = static_cast<uint32_t>((y + frameNumber) & 7U);
        std::memcpy(out + y * rowBytes, templates.row(width, format, band, phase), rowBytes);
    }
    fillSquare(out, rowBytes, bpp, kCornerOffset, kCornerOffset, kCornerSize, width, height);
    const uint32_t markerW = std::min(kMarkerSize, width);
    const uint32_t markerH = std::min(kMarkerSize, height);
    // The count of places where the marker fits whole, at least 1: at width 640 it is 577, so
    // frame 72 stands at 576 and frame 73 at 584 - 577 = 7. No cutting is needed below.
    const uint32_t travel = width - markerW + 1;
    const auto x0 = static_cast<uint32_t>((frameNumber * 8) % travel);
    const uint32_t y0 = (height - markerH) / 2;
    for (uint32_t y = y0; y < y0 + markerH; ++y) {
        std::memset(out + y * rowBytes + x0 * bpp, 255, markerW * bpp);
    }
    // The frame number, so that a picture tells which frame it came from.
    stamp(frameNumber, rowBytes * height, out);
}

// The inverse of stamp, for Mono8 and Rgb8Packed images of at least four bytes; in other layouts
// the stamped bytes have been sampled or spread. Frame numbers come back modulo 2^32.
uint32_t Runtime::frameNumberOf(const uint8_t* image)
{
    return uint32_t{image[0]} | uint32_t{image[1]} << 8 | uint32_t{image[2]} << 16
        | uint32_t{image[3]} << 24;
}

} // namespace kestrik::sim
