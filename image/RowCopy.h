// The kernels that write one run of host pixels from camera pixels: "RGB8" to
// RGBA or BGRA, "Mono8" as it is, the two-byte grey layouts shifted up to fill 16
// bits; and the black of the host pixels a camera image does not cover. Each
// in the forms this processor offers, through the caches or with streaming
// stores, all byte for byte the same.

#ifndef KESTRIK_IMAGE_ROWCOPY_H
#define KESTRIK_IMAGE_ROWCOPY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PixelLayout.h"
#include "WriteForm.h"

namespace kestrik {

// How far ahead of its own bytes a row kernel fetches into the caches, a
// line per 64 bytes it writes: out, the host bytes that far from those it
// writes (the same part of the host row written some rows later); in, the
// camera bytes that far beyond those it reads. 0: none. The bytes fetched
// must lie in the same host buffer and the same camera image.
struct Ahead {
    std::ptrdiff_t out = 0;
    std::ptrdiff_t in = 0;
};

// Writes pixels host pixels at out from as many camera pixels at in. Reads
// exactly the bytes of those camera pixels and writes exactly those of the
// host pixels; any alignment of either. A streaming form uses non-temporal
// stores wherever out's alignment allows and leaves the store fence to its
// caller.
using RowFunction = void (*)(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead ahead);

// Black host pixels at out (0, 0, 0, 255 in RGBA and BGRA; 0 in grey), fetching the
// host bytes ahead bytes from its own (0: none) as a RowFunction does;
// streaming forms as theirs.
using FillFunction = void (*)(uint8_t* out, std::size_t pixels, std::ptrdiff_t ahead);

// The kernels of one instruction set for one camera layout, indexed by
// Stores.
struct RowKernels {
    const char* isa;
    RowFunction row[2];
    FillFunction fill[2];
    // How far ahead (Ahead::in) a caller fetches the camera bytes for these
    // kernels, whatever the store kind; 0: the processor's own prefetching
    // follows their loads.
    std::ptrdiff_t fetchIn = 0;
};

inline std::size_t StoresIndex(Stores stores) { return stores == Stores::kStreaming ? 1 : 0; }

// The order of the four bytes of a colour host pixel: R, G, B, A or
// B, G, R, A.
enum class ColourOrder { kRgba, kBgra };

// The kernels for a camera layout shown in its host pixel type ("RGB8" in
// the colour order given, "Mono8", "Mono10" to "Mono16", for which the order
// means nothing; nothing for others), the plain loops first, the fastest this
// processor offers last.
std::vector<RowKernels> RowKernelsFor(PixelLayout format, ColourOrder order = ColourOrder::kRgba);

// Makes the streaming stores made so far on this thread visible to others
// that synchronise with it afterwards (nothing to do where there are none).
void StoreFence();

// The "RGB8" expansion in one run of pixels, for any pixel count: the plain
// form, and the fastest form this processor offers (through the caches),
// byte for byte the same.
void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels);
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

#endif // KESTRIK_IMAGE_ROWCOPY_H
