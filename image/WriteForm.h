// How the image code writes a host buffer: the instruction set of its
// kernels, the kind of store, and how far ahead it fetches the rows it is
// about to write. Every form of a copy writes the same bytes; they differ
// only in speed, which depends on the processor and on what the caches hold.

#ifndef KESTRIK_IMAGE_WRITEFORM_H
#define KESTRIK_IMAGE_WRITEFORM_H

#include <cstdint>
#include <string>

namespace kestrik {

// Through the caches (each line written is loaded first unless the caches
// hold it), or past them with non-temporal stores, which load nothing, leave
// nothing cached, and are seen by other threads only after a store fence.
enum class Stores { kCached, kStreaming };

// The order of the rows. The host's first row is the bottom of the picture,
// the camera's the top, so only one of the two images can be gone through in
// the order it lies in memory, which the processor's own prefetching
// follows; the other is gone through a row at a time against it.
enum class RowOrder {
    // The camera image in memory order; the host buffer from its last row to
    // its first.
    kCameraRows,
    // The host buffer in memory order; the camera image from its last row.
    kHostRows,
};

struct WriteForm {
    // "plain", "sse2", "ssse3", "avx2", "avx512"; names a static string.
    const char* isa;
    Stores stores;
    // Each row, as it is written, also fetches into the caches the row of
    // the image gone through against its memory order (the host row in
    // camera order, the camera row in host order) that comes this many rows
    // after it, a line per 64 bytes, interleaved with its own stores; 0:
    // none. Streaming forms fetch only camera rows.
    uint32_t prefetchRows;
    RowOrder order = RowOrder::kCameraRows;
};

// "avx2/cached/prefetch4", "avx2/cached/host-order/prefetch2",
// "sse2/streaming", "plain/cached".
std::string NameOf(const WriteForm& form);

} // namespace kestrik

#endif // KESTRIK_IMAGE_WRITEFORM_H
