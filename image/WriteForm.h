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

struct WriteForm {
    // "plain", "sse2", "ssse3", "avx2"; names a static string.
    const char* isa;
    Stores stores;
    // Each host row, as it is written, also fetches into the caches the host
    // row written this many rows after it (a line per 64 bytes, interleaved
    // with its own stores); 0: none. Only cached stores fetch.
    uint32_t prefetchRows;
};

// "avx2/cached/prefetch4", "sse2/streaming", "plain/cached".
std::string NameOf(const WriteForm& form);

} // namespace kestrik

#endif // KESTRIK_IMAGE_WRITEFORM_H
