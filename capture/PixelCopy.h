// The copy of one camera image into the host's CPU buffer.

#ifndef KESTRIK_CAPTURE_PIXELCOPY_H
#define KESTRIK_CAPTURE_PIXELCOPY_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrik {

// The output image, whatever size the camera's images have.
inline constexpr std::size_t kOutputWidth = 1280;
inline constexpr std::size_t kOutputHeight = 1024;
inline constexpr std::size_t kOutputPixels = kOutputWidth * kOutputHeight;

// Pixel-type codes announced to the host, with the layouts they mean there.
inline constexpr int32_t kPixelTypeRGBA8 = 1; // R, G, B, A: from "RGB8Packed"
inline constexpr int32_t kPixelTypeR8 = 3; // one byte a pixel: from "Mono8"

// Bytes per pixel of the host layout of a pixel-type code; 0 for codes the
// plug-in never announces.
std::size_t HostBytesPerPixel(int32_t pixelType);

// Writes an image of imageSize bytes in the camera's format that belongs to
// pixelType ("RGB8Packed" for 1, "Mono8" for 3) into destination, in the host
// layout of pixelType: a "Mono8" byte as it is, an "RGB8Packed" pixel as
// R, G, B, 255. destination holds kOutputPixels pixels of that layout; an
// image with more pixels is cut at that many, one with fewer fills what it
// has. Returns the number of bytes written.
std::size_t CopyToHost(
    const uint8_t* image, std::size_t imageSize, void* destination, int32_t pixelType);

// The plain form of the "RGB8Packed" expansion, for any pixel count.
void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);
// The fastest form this processor offers; byte for byte the same.
void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);

using ExpandFunction = void (*)(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);
struct ExpansionPath {
    const char* name;
    ExpandFunction expand;
};
// Every form of the expansion this processor can run, the plain one first and
// the fastest last.
std::vector<ExpansionPath> ExpansionPaths();

} // namespace kestrik

#endif // KESTRIK_CAPTURE_PIXELCOPY_H
