// The copy of one camera image into the host's CPU buffer.

#ifndef KESTRIK_IMAGE_PIXELCOPY_H
#define KESTRIK_IMAGE_PIXELCOPY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Images.h"
#include "WriteForm.h"

namespace kestrik {

// The output size the operator asks the host for; the host may choose
// another, and the copy follows what it chose.
inline constexpr std::size_t kOutputWidth = 1280;
inline constexpr std::size_t kOutputHeight = 1024;

// A host buffer read right after the copy (HostUse::kReadRightAfter) of at
// least this many bytes is written with streaming stores by the copies (not
// by the demosaic); a smaller one through the caches, each row fetching the
// host row written two rows after it. Chosen on the time of the copy
// followed by the host's read of the whole buffer, from warm and from cold
// caches (bench/CopyBench.cpp, "EndToEnd"): at 1280 x 1024 (1.3 to 5.2 MB)
// the streaming stores tie from cold caches and lose by half from warm ones,
// where the host's read then finds nothing cached; at 2560 x 2048 (10.5 and
// 21 MB, more than the last-level cache keeps for the copy and the read)
// they win from both. Between those sizes nothing was measured. A buffer
// handed over (HostUse::kHandedOver), fresh from the host, is written with
// streaming stores at every size: none of its lines are cached, and stores
// through the caches would fetch each first. One the copier kept from an
// earlier copy (HostUse::kKeptAfterCopy) is written as one read right after.
inline constexpr std::size_t kStreamingBytes = std::size_t{8} << 20;

// Whether a camera format is shown in a host pixel type: "RGB8" and the
// 8-bit Bayer formats as RGBA8 (1) or BGRA8 (0), "Mono8" as R8 (3), "Mono10",
// "Mono12", "Mono14" and "Mono16" as R16 (100).
bool Matches(PixelLayout format, int32_t pixelType);

// Writes every pixel of destination from image, which must match its pixel
// type: the camera's top row becomes the top of the picture the host shows
// (the host buffer's last row when its rows are BottomFirst, its first when
// TopFirst), anchored at the top-left corner; camera pixels the host picture
// cannot hold are cut, host pixels the camera picture does not cover are
// black (alpha 255). An "RGB8" pixel is written as R, G, B, 255 in RGBA8 and
// as B, G, R, 255 in BGRA8, a "Mono8" byte as it is,
// a two-byte grey value shifted up to fill 16 bits ("Mono10" by 6, "Mono12"
// by 4, "Mono14" by 2; bits above the format's depth are dropped), an 8-bit
// Bayer image demosaiced (see DemosaicToHost). In a TopFirst buffer exactly
// as wide as the camera image, the copy is one pass through both in memory
// order ("Mono8": the bytes as they are, as memcpy would copy them).
// An image that does not match the pixel type leaves the whole buffer black;
// a pixel type the plug-in never announces leaves it untouched.
// Never touches a byte outside destination, and never reads a byte outside
// image, whatever either size or address; no alignment is needed.
// The stores are chosen for destination.use (see ChosenCopyForm).
// Any thread; the bytes written are visible to another thread that
// synchronises with this one afterwards: a copy with streaming stores ends
// with a store fence, before it returns.
void CopyToHost(const CameraImage& image, const HostImage& destination);

// The same in a given form, one of CopyForms(image.format); the bytes written
// are the same in every form, for either row order and colour order.
void CopyToHostAs(const WriteForm& form, const CameraImage& image, const HostImage& destination);

// Every form this processor can run for a camera format: the plain loops
// first, then each instruction set's kernels through the caches, in camera
// order without fetching ahead and fetching one, two or four rows ahead, in
// host order without and with fetching two rows ahead, and with streaming
// stores; the ones CopyToHost chooses among them. (Into a TopFirst buffer
// both images are gone through in memory order whatever the form's row
// order, and only the camera bytes are fetched ahead, by the kernels that
// want it.)
std::vector<WriteForm> CopyForms(PixelLayout format);

// The form CopyToHost uses for a camera format and a host buffer of that many
// bytes used so, on this processor: the fastest instruction set's kernels;
// for a buffer read right after the copy, through the caches below
// kStreamingBytes and with streaming stores from there; for a buffer handed
// over, with streaming stores at every size (they load no host line before
// writing it, and what cached stores would leave in the caches is not what
// the upload's later read on another thread finds there). The demosaic's
// form is the same for both uses (ChosenDemosaicForm).
WriteForm ChosenCopyForm(PixelLayout format, std::size_t hostBytes, HostUse use);

} // namespace kestrik

#endif // KESTRIK_IMAGE_PIXELCOPY_H
