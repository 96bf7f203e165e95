// The copy of one camera image into the host's CPU buffer.

#ifndef KESTRIK_IMAGE_PIXELCOPY_H
#define KESTRIK_IMAGE_PIXELCOPY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Images.h"

namespace kestrik {

// The output size the operator asks the host for; the host may choose
// another, and the copy follows what it chose.
inline constexpr std::size_t kOutputWidth = 1280;
inline constexpr std::size_t kOutputHeight = 1024;

// Whether a camera format is shown in a host pixel type: "RGB8" and the
// 8-bit Bayer formats as RGBA8 (1), "Mono8" as R8 (3).
bool Matches(PixelLayout format, int32_t pixelType);

// RGBA host buffers of at least this many bytes are written with
// non-temporal (streaming) stores on x86-64: together with the image they are
// made from, they exceed what the last-level cache of current x86 processors
// keeps for one core, so loading each line before writing it would only cost.
// Smaller ones are written through the caches, where streaming stores lose
// more when the buffer would have stayed cached than they save when it was
// cold. R8 buffers are always copied through the caches, as memcpy does.
inline constexpr std::size_t kStreamingBytes = std::size_t{8} << 20;

// Writes every pixel of destination from image, which must match its pixel
// type: the camera's top row becomes the top of the picture the host shows,
// anchored at the top-left corner; camera pixels the host picture cannot hold
// are cut, host pixels the camera picture does not cover are black (alpha
// 255). An "RGB8" pixel is written as R, G, B, 255, a "Mono8" byte as it is,
// an 8-bit Bayer image demosaiced (see DemosaicToHost).
// An image that does not match the pixel type leaves the whole buffer black;
// a pixel type the plug-in never announces leaves it untouched.
// Never touches a byte outside destination, and never reads a byte outside
// image, whatever either size or address; no alignment is needed.
// Any thread; the bytes written are visible to another thread that
// synchronises with this one afterwards (the streaming stores are fenced).
void CopyToHost(const CameraImage& image, const HostImage& destination);

// The plain form of the "RGB8" expansion, for any pixel count.
void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);
// The fastest form this processor offers, through the caches; byte for byte
// the same.
void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);

using ExpandFunction = void (*)(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);
struct ExpansionPath {
    const char* name;
    // Stores through the caches.
    ExpandFunction expand;
    // Non-temporal stores wherever the destination's alignment allows them,
    // fenced before returning; the same bytes.
    ExpandFunction expandStreaming;
};
// Every form of the expansion this processor can run, the plain one first and
// the fastest last.
std::vector<ExpansionPath> ExpansionPaths();

} // namespace kestrik

#endif // KESTRIK_IMAGE_PIXELCOPY_H
