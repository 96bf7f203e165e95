// The two sides of the copy a cook makes: a camera image as the frame reports
// it, and the host's CPU buffer as the host chose it.
//
// Rows: a camera image starts with its top row (the GenICam convention); the
// host reads its buffer's first row as the bottom row of the picture it
// shows, or, where it is told so (interface 11's TopLeft first pixel), as the
// top row. Both are unpadded: row r of an image of width w and b bytes a
// pixel starts at b * w * r.

#ifndef KESTRIK_IMAGE_IMAGES_H
#define KESTRIK_IMAGE_IMAGES_H

#include <cstddef>
#include <cstdint>

#include "PixelLayout.h"

namespace kestrik {

// Pixel-type codes announced to the host, with the layouts they mean there.
inline constexpr int32_t kPixelTypeBGRA8 = 0; // B, G, R, A
inline constexpr int32_t kPixelTypeRGBA8 = 1; // R, G, B, A
inline constexpr int32_t kPixelTypeR8 = 3; // one byte a pixel
inline constexpr int32_t kPixelTypeR16 = 100; // two bytes a pixel, little-endian

// Bytes per pixel of the host layout of a pixel-type code; 0 for codes the
// plug-in never announces.
std::size_t HostBytesPerPixel(int32_t pixelType);

// Bytes per pixel of a camera format the plug-in can show; 0 for others.
std::size_t CameraBytesPerPixel(PixelLayout format);

// A camera image, borrowed: at least width * height * CameraBytesPerPixel(format)
// readable bytes, top row first.
struct CameraImage {
    const uint8_t* bytes;
    uint32_t width;
    uint32_t height;
    PixelLayout format;
};

// Which row of the picture the host reads first from its buffer.
enum class HostRows {
    BottomFirst, // interface 10's CPU buffer
    TopFirst, // interface 11's upload with its first pixel at the top left
};

// What the host does with its buffer once the copy has written it, which
// decides whether the copy's stores go through the caches (see
// ChosenCopyForm).
enum class HostUse {
    // Read once, as soon as the copy returns, on the thread that copied:
    // interface 10's CPU block, which the host uploads when execute returns.
    // What the copy leaves cached serves that read.
    kReadRightAfter,
    // Handed over to another thread and read once, later, by its upload:
    // interface 11's buffer from createOutputBuffer, written on the copier's
    // thread and uploaded by a later cook. Nothing the copy leaves cached
    // serves that read.
    kHandedOver,
    // Interface 11's buffer again, but one the copier kept for reuse and
    // has not handed over since, most often written by an earlier copy whose
    // frame was dropped unshown: what that copy left in the caches serves
    // this one, as for a buffer read right after.
    kKeptAfterCopy,
};

// The host's buffer, borrowed: exactly width * height * HostBytesPerPixel(pixelType)
// writable bytes, its rows in the order rows says, used as use says.
struct HostImage {
    uint8_t* bytes;
    uint32_t width;
    uint32_t height;
    int32_t pixelType;
    HostRows rows = HostRows::BottomFirst;
    HostUse use = HostUse::kReadRightAfter;
};

} // namespace kestrik

#endif // KESTRIK_IMAGE_IMAGES_H
