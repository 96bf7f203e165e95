#include "PixelCopy.h"

#include <algorithm>
#include <cstring>

#include "CpuFeatures.h"
#include "Demosaic.h"

// The vectorised paths: x86-64 with GCC or Clang (functions compiled for their
// instruction set one by one) or with MSVC (intrinsics need no flag there).
// SSE2, with its streaming stores and store fence, is part of x86-64 itself;
// SSSE3 and AVX2 are chosen at run time.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define KESTRIK_HAVE_X86_PATHS 1
#define KESTRIK_TARGET(isa) __attribute__((target(isa)))
#include <immintrin.h>
#elif defined(_MSC_VER) && defined(_M_X64)
#define KESTRIK_HAVE_X86_PATHS 1
#define KESTRIK_TARGET(isa)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kestrik {

std::size_t HostBytesPerPixel(int32_t pixelType)
{
    switch (pixelType) {
    case kPixelTypeRGBA8:
        return 4;
    case kPixelTypeR8:
        return 1;
    default:
        return 0;
    }
}

std::size_t CameraBytesPerPixel(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return 3;
    case PixelLayout::Mono8:
    case PixelLayout::BayerGR8:
    case PixelLayout::BayerRG8:
    case PixelLayout::BayerGB8:
    case PixelLayout::BayerBG8:
        return 1;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return 0; // not shown yet
    }
    return 0;
}

bool Matches(PixelLayout format, int32_t pixelType)
{
    switch (format) {
    case PixelLayout::Rgb8:
    case PixelLayout::BayerGR8:
    case PixelLayout::BayerRG8:
    case PixelLayout::BayerGB8:
    case PixelLayout::BayerBG8:
        return pixelType == kPixelTypeRGBA8;
    case PixelLayout::Mono8:
        return pixelType == kPixelTypeR8;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return false; // not shown yet
    }
    return false;
}

void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
}

namespace {

// How a kernel writes: through the caches, or past them with non-temporal
// stores, which other threads see only after a store fence.
enum class Stores { kCached, kStreaming };

constexpr uint8_t kBlackRgba[4] = {0, 0, 0, 255};

void FillBlackRgbaPlain(uint8_t* rgba, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(rgba + 4 * i, kBlackRgba, sizeof kBlackRgba);
    }
}

// An expansion of one run of pixels that, when ahead is not 0, also brings
// into the caches, a line per 16 pixels, the bytes from rgba + ahead on (the
// host row written next), so that no row starts by waiting for memory: the
// processor's own prefetching runs on past the end of a row, while the next
// row written lies below it.
using RowExpansion
    = void (*)(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, std::ptrdiff_t ahead);

void ExpandRowPlain(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, std::ptrdiff_t)
{
    ExpandRgbToRgbaReference(rgb, rgba, pixels);
}

// The RGBA kernels of one instruction set. The streaming forms leave the
// fence to their caller.
struct RgbaKernels {
    const char* name;
    RowExpansion expand;
    RowExpansion expandStreaming;
};

#ifdef KESTRIK_HAVE_X86_PATHS

bool OnPixelGrid(const uint8_t* rgba) { return reinterpret_cast<std::uintptr_t>(rgba) % 4 == 0; }

// Pixels to write before an RGBA destination on the 4-byte grid reaches an
// alignment-byte boundary, at most pixels.
std::size_t PixelsToBoundary(const uint8_t* rgba, std::size_t alignment, std::size_t pixels)
{
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(rgba) % alignment;
    return std::min(pixels, (alignment - offset) % alignment / 4);
}

template <Stores kStores> void Put16(uint8_t* out, __m128i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), value);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
    }
}

void StoreFence() { _mm_sfence(); }

// Sixteen pixels a step: three 16-byte loads of packed RGB become four stores
// of RGBA, one byte shuffle each, the alpha bytes set by one OR. Reads and
// writes exactly the bytes of those pixels. The stores start at a 16-byte
// boundary when the destination is on the 4-byte grid; off it, they go
// through the caches unaligned whatever was asked.
template <Stores kStores>
KESTRIK_TARGET("ssse3")
void ExpandRgbToRgbaSsse3(
    const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, std::ptrdiff_t ahead)
{
    if (!OnPixelGrid(rgba)) {
        if constexpr (kStores == Stores::kStreaming) {
            ExpandRgbToRgbaSsse3<Stores::kCached>(rgb, rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnPixelGrid(rgba) ? PixelsToBoundary(rgba, 16, pixels) : 0;
    ExpandRgbToRgbaReference(rgb, rgba, i);
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 16 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        if (ahead != 0) {
            _mm_prefetch(reinterpret_cast<const char*>(out + ahead), _MM_HINT_T0);
        }
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i p0 = a; // pixels 0-3 in bytes 0-11
        const __m128i p1 = _mm_alignr_epi8(b, a, 12); // pixels 4-7
        const __m128i p2 = _mm_alignr_epi8(c, b, 8); // pixels 8-11
        const __m128i p3 = _mm_srli_si128(c, 4); // pixels 12-15
        Put16<kStores>(out, _mm_or_si128(_mm_shuffle_epi8(p0, spread), alpha));
        Put16<kStores>(out + 16, _mm_or_si128(_mm_shuffle_epi8(p1, spread), alpha));
        Put16<kStores>(out + 32, _mm_or_si128(_mm_shuffle_epi8(p2, spread), alpha));
        Put16<kStores>(out + 48, _mm_or_si128(_mm_shuffle_epi8(p3, spread), alpha));
    }
    ExpandRgbToRgbaReference(rgb + 3 * i, rgba + 4 * i, pixels - i);
}

// Two unaligned 16-byte loads, one a lane.
KESTRIK_TARGET("avx2") inline __m256i Lanes(const uint8_t* low, const uint8_t* high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

template <Stores kStores> KESTRIK_TARGET("avx2") inline void Put32(uint8_t* out, __m256i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), value);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
    }
}

// Sixteen pixels a step as well, with 32-byte shuffles and stores: each
// 128-bit lane takes four pixels from its own unaligned load. The second load
// of a step reads four bytes past its pixels, so the loop stops while at
// least two pixels more remain; the rest goes the SSSE3 way. The stores start
// at a 32-byte boundary when the destination is on the 4-byte grid.
// The upper halves of the vector registers are cleared before any SSE code
// runs: the compiler does not always do it before a call, and SSE code after
// AVX code with dirty upper halves runs at a fraction of its speed.
template <Stores kStores>
KESTRIK_TARGET("avx2")
void ExpandRgbToRgbaAvx2(
    const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, std::ptrdiff_t ahead)
{
    if (!OnPixelGrid(rgba)) {
        if constexpr (kStores == Stores::kStreaming) {
            ExpandRgbToRgbaAvx2<Stores::kCached>(rgb, rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnPixelGrid(rgba) ? PixelsToBoundary(rgba, 32, pixels) : 0;
    ExpandRgbToRgbaReference(rgb, rgba, i);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
        1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 18 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        if (ahead != 0) {
            _mm_prefetch(reinterpret_cast<const char*>(out + ahead), _MM_HINT_T0);
        }
        const __m256i p01 = Lanes(in, in + 12);
        const __m256i p23 = Lanes(in + 24, in + 36);
        Put32<kStores>(out, _mm256_or_si256(_mm256_shuffle_epi8(p01, spread), alpha));
        Put32<kStores>(out + 32, _mm256_or_si256(_mm256_shuffle_epi8(p23, spread), alpha));
    }
    _mm256_zeroupper();
    ExpandRgbToRgbaSsse3<Stores::kCached>(rgb + 3 * i, rgba + 4 * i, pixels - i, 0);
}

// The public forms: no prefetching; the streaming one fenced.
template <RowExpansion kExpand> void Cached(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    kExpand(rgb, rgba, pixels, 0);
}

template <RowExpansion kExpand>
void StreamingFenced(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    kExpand(rgb, rgba, pixels, 0);
    StoreFence();
}

// Black RGBA pixels, four a store from a 16-byte boundary (on the 4-byte
// grid; off it, through the caches).
template <Stores kStores> void FillBlackRgba(uint8_t* rgba, std::size_t pixels)
{
    if (!OnPixelGrid(rgba)) {
        if constexpr (kStores == Stores::kStreaming) {
            FillBlackRgba<Stores::kCached>(rgba, pixels);
            return;
        }
    }
    std::size_t i = OnPixelGrid(rgba) ? PixelsToBoundary(rgba, 16, pixels) : 0;
    FillBlackRgbaPlain(rgba, i);
    const __m128i black = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 4 <= pixels; i += 4) {
        Put16<kStores>(rgba + 4 * i, black);
    }
    FillBlackRgbaPlain(rgba + 4 * i, pixels - i);
}

std::vector<RgbaKernels> AvailableKernels()
{
    std::vector<RgbaKernels> kernels = {{"plain", ExpandRowPlain, ExpandRowPlain}};
    if (CpuHasSsse3()) {
        kernels.push_back({"ssse3", ExpandRgbToRgbaSsse3<Stores::kCached>,
            ExpandRgbToRgbaSsse3<Stores::kStreaming>});
    }
    if (CpuHasAvx2()) {
        kernels.push_back({"avx2", ExpandRgbToRgbaAvx2<Stores::kCached>,
            ExpandRgbToRgbaAvx2<Stores::kStreaming>});
    }
    return kernels;
}

std::vector<ExpansionPath> PublicPaths()
{
    std::vector<ExpansionPath> paths
        = {{"plain", ExpandRgbToRgbaReference, ExpandRgbToRgbaReference}};
    if (CpuHasSsse3()) {
        paths.push_back({"ssse3", Cached<ExpandRgbToRgbaSsse3<Stores::kCached>>,
            StreamingFenced<ExpandRgbToRgbaSsse3<Stores::kStreaming>>});
    }
    if (CpuHasAvx2()) {
        paths.push_back({"avx2", Cached<ExpandRgbToRgbaAvx2<Stores::kCached>>,
            StreamingFenced<ExpandRgbToRgbaAvx2<Stores::kStreaming>>});
    }
    return paths;
}

#else // no vectorised paths: everything through the caches, nothing to fence

void StoreFence() { }

template <Stores> void FillBlackRgba(uint8_t* rgba, std::size_t pixels)
{
    FillBlackRgbaPlain(rgba, pixels);
}

std::vector<RgbaKernels> AvailableKernels() { return {{"plain", ExpandRowPlain, ExpandRowPlain}}; }

std::vector<ExpansionPath> PublicPaths()
{
    return {{"plain", ExpandRgbToRgbaReference, ExpandRgbToRgbaReference}};
}

#endif

// Chosen once, on first use, for the processor the host runs on.
const RgbaKernels& FastestKernels()
{
    static const RgbaKernels fastest = AvailableKernels().back();
    return fastest;
}

// The part of the host picture the camera image covers, from its top-left
// corner.
struct Covered {
    std::size_t width;
    std::size_t height;
};

// Camera row y goes to host row hostHeight - 1 - y. The camera rows are read
// top first, in the order they lie in memory, so the host rows are written
// downwards; each row fetches the next one ahead. The rows below the picture
// follow as one block. (Measured on a Zen 3 core from warm caches, cold
// caches and a frame just written by another core: of the orders and
// prefetches tried, the fastest, or within a few per cent of it, in each.)
template <Stores kStores>
void WriteRgba(const CameraImage& image, const HostImage& destination, Covered covered)
{
    const RowExpansion expand = kStores == Stores::kStreaming ? FastestKernels().expandStreaming
                                                              : FastestKernels().expand;
    const std::size_t hostWidth = destination.width;
    const std::size_t hostRow = 4 * hostWidth;
    const std::size_t cameraRow = 3 * std::size_t{image.width};
    // Streaming stores load nothing, so there is nothing to fetch for them.
    const std::ptrdiff_t nextRow
        = kStores == Stores::kCached ? -static_cast<std::ptrdiff_t>(hostRow) : 0;
    for (std::size_t y = 0; y < covered.height; ++y) {
        uint8_t* out = destination.bytes + (destination.height - 1 - y) * hostRow;
        expand(
            image.bytes + y * cameraRow, out, covered.width, y + 1 < covered.height ? nextRow : 0);
        FillBlackRgba<kStores>(out + 4 * covered.width, hostWidth - covered.width);
    }
    FillBlackRgba<kStores>(destination.bytes, (destination.height - covered.height) * hostWidth);
}

// A copy, through the caches whatever the size, as memcpy: the block below
// the picture first, then the host rows upwards, camera rows bottom first, so
// that the host buffer is written in the order it lies in memory. (Measured
// as for WriteRgba: for rows this short, the order that keeps the copy within
// a few per cent of one memcpy of the whole buffer in each case.)
void WriteR8(const CameraImage& image, const HostImage& destination, Covered covered)
{
    const std::size_t hostWidth = destination.width;
    const std::size_t cameraRow = image.width;
    const std::size_t uncoveredRows = destination.height - covered.height;
    std::memset(destination.bytes, 0, uncoveredRows * hostWidth);
    for (std::size_t r = uncoveredRows; r < destination.height; ++r) {
        const std::size_t y = destination.height - 1 - r;
        uint8_t* out = destination.bytes + r * hostWidth;
        std::memcpy(out, image.bytes + y * cameraRow, covered.width);
        std::memset(out + covered.width, 0, hostWidth - covered.width);
    }
}

} // namespace

std::vector<ExpansionPath> ExpansionPaths() { return PublicPaths(); }

void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    FastestKernels().expand(rgb, rgba, pixels, 0);
}

void CopyToHost(const CameraImage& image, const HostImage& destination)
{
    if (IsBayer8(image.format)) {
        DemosaicToHost(image, destination);
        return;
    }
    const std::size_t bytes = std::size_t{destination.width} * destination.height
        * HostBytesPerPixel(destination.pixelType);
    if (bytes == 0) {
        return;
    }
    Covered covered{0, 0};
    if (Matches(image.format, destination.pixelType)) {
        covered.width = std::min(image.width, destination.width);
        covered.height = covered.width == 0 ? 0 : std::min(image.height, destination.height);
    }
    if (destination.pixelType == kPixelTypeR8) {
        WriteR8(image, destination, covered);
    } else if (bytes >= kStreamingBytes) {
        WriteRgba<Stores::kStreaming>(image, destination, covered);
        StoreFence();
    } else {
        WriteRgba<Stores::kCached>(image, destination, covered);
    }
}

} // namespace kestrik
