#include "RowCopy.h"

#include <algorithm>
#include <cstring>

#include "CpuFeatures.h"

// The vectorised kernels: x86-64 with GCC or Clang (functions compiled for
// their instruction set one by one) or with MSVC (intrinsics need no flag
// there). SSE2, with its streaming stores and store fence, is part of x86-64
// itself; SSSE3, AVX2 and AVX-512 are chosen at run time.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define KESTRIK_HAVE_X86_PATHS 1
#define KESTRIK_TARGET(isa) __attribute__((target(isa)))
#define KESTRIK_NOINLINE __attribute__((noinline))
#include <immintrin.h>
#elif defined(_MSC_VER) && defined(_M_X64)
#define KESTRIK_HAVE_X86_PATHS 1
#define KESTRIK_TARGET(isa)
#define KESTRIK_NOINLINE __declspec(noinline)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kestrik {

namespace {

// The host byte of a pixel that takes its red camera byte (blue takes 2 - it).
constexpr std::size_t RedByteOf(ColourOrder order) { return order == ColourOrder::kRgba ? 0 : 2; }

// The "RGB8" expansion as its definition: R, G, B to R, G, B, 255 or
// B, G, R, 255.
template <ColourOrder kOrder>
void ExpandRgbPlain(const uint8_t* rgb, uint8_t* out, std::size_t pixels)
{
    constexpr std::size_t kRed = RedByteOf(kOrder);
    for (std::size_t i = 0; i < pixels; ++i) {
        out[4 * i + kRed] = rgb[3 * i];
        out[4 * i + 1] = rgb[3 * i + 1];
        out[4 * i + (2 - kRed)] = rgb[3 * i + 2];
        out[4 * i + 3] = 255;
    }
}

} // namespace

void ExpandRgbToRgbaReference(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    ExpandRgbPlain<ColourOrder::kRgba>(rgb, rgba, pixels);
}

namespace {

constexpr uint8_t kBlackRgba[4] = {0, 0, 0, 255};

// The two-byte grey layouts: how far a value is shifted up to fill 16 bits.
constexpr unsigned ShiftOf(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Mono10:
        return 6;
    case PixelLayout::Mono12:
        return 4;
    case PixelLayout::Mono14:
        return 2;
    default:
        return 0;
    }
}

// The plain loops: the definitions the vectorised kernels reproduce. They
// fetch nothing ahead.

template <ColourOrder kOrder>
void ExpandRowPlain(const uint8_t* rgb, uint8_t* out, std::size_t pixels, Ahead)
{
    ExpandRgbPlain<kOrder>(rgb, out, pixels);
}

void CopyGreyPlain(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead = {})
{
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = in[i];
    }
}

// Little-endian on both sides, whatever the processor's own order; bits
// shifted past the 16th are dropped.
template <unsigned kShift>
void ShiftGreyPlain(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead = {})
{
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned value = (unsigned{in[2 * i]} | unsigned{in[2 * i + 1]} << 8) << kShift;
        out[2 * i] = static_cast<uint8_t>(value);
        out[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
}

void FillBlackRgbaPlain(uint8_t* rgba, std::size_t pixels, std::ptrdiff_t = 0)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(rgba + 4 * i, kBlackRgba, sizeof kBlackRgba);
    }
}

template <std::size_t kBytesPerPixel>
void FillZeroPlain(uint8_t* out, std::size_t pixels, std::ptrdiff_t = 0)
{
    for (std::size_t i = 0; i < kBytesPerPixel * pixels; ++i) {
        out[i] = 0;
    }
}

#ifdef KESTRIK_HAVE_X86_PATHS

bool OnGrid(const uint8_t* p, std::size_t grid)
{
    return reinterpret_cast<std::uintptr_t>(p) % grid == 0;
}

// Bytes before p reaches an alignment-byte boundary, at most bytes.
std::size_t BytesToBoundary(const uint8_t* p, std::size_t alignment, std::size_t bytes)
{
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(p) % alignment;
    return std::min(bytes, (alignment - offset) % alignment);
}

// Pixels of size bytes to write before a destination on their grid reaches
// an alignment-byte boundary, at most pixels.
std::size_t PixelsToBoundary(
    const uint8_t* p, std::size_t size, std::size_t alignment, std::size_t pixels)
{
    return std::min(pixels, BytesToBoundary(p, alignment, alignment) / size);
}

inline void FetchAhead(const uint8_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// One line of each side, as far ahead as asked.
inline void Fetch(const uint8_t* in, const uint8_t* out, Ahead ahead)
{
    if (ahead.out != 0) {
        FetchAhead(out + ahead.out);
    }
    if (ahead.in != 0) {
        FetchAhead(in + ahead.in);
    }
}

template <Stores kStores> void Put16(uint8_t* out, __m128i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), value);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
    }
}

inline __m128i Get16(const uint8_t* in)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

template <Stores kStores> KESTRIK_TARGET("avx2") inline void Put32(uint8_t* out, __m256i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), value);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
    }
}

KESTRIK_TARGET("avx2") inline __m256i Get32(const uint8_t* in)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// ---- "RGB8" to RGBA or BGRA

// The byte shuffles and permutes of the expansion: host byte 4p + c takes
// camera byte 3p + c (RGBA) or 3p + 2 - c (BGRA) for c below 3, with p
// counted from the start of each lane of lanePixels pixels; the alpha bytes
// take alpha (-1: a shuffle's zero; any index where an OR sets them).
template <std::size_t kBytes> struct SpreadTable {
    alignas(64) int8_t index[kBytes];
};

template <std::size_t kBytes>
constexpr SpreadTable<kBytes> MakeSpread(ColourOrder order, std::size_t lanePixels, int8_t alpha)
{
    SpreadTable<kBytes> table{};
    for (std::size_t i = 0; i < kBytes; ++i) {
        const std::size_t pixel = i / 4 % lanePixels;
        const std::size_t channel = i % 4;
        const std::size_t from = RedByteOf(order) == 0 ? channel : 2 - channel;
        table.index[i] = channel == 3 ? alpha : static_cast<int8_t>(3 * pixel + from);
    }
    return table;
}

template <ColourOrder kOrder>
inline constexpr SpreadTable<32> kSpreadLanes = MakeSpread<32>(kOrder, 4, -1);
template <ColourOrder kOrder>
inline constexpr SpreadTable<64> kSpreadWhole = MakeSpread<64>(kOrder, 16, 0);

// Sixteen pixels a step: three 16-byte loads of packed RGB become four stores
// of RGBA or BGRA, one byte shuffle each, the alpha bytes set by one OR. The
// stores start at a 16-byte boundary when the destination is on the 4-byte
// grid; off it, they go through the caches unaligned whatever was asked.
template <ColourOrder kOrder, Stores kStores>
KESTRIK_TARGET("ssse3")
void ExpandRgbSsse3(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, Ahead ahead)
{
    if (!OnGrid(rgba, 4)) {
        if constexpr (kStores == Stores::kStreaming) {
            ExpandRgbSsse3<kOrder, Stores::kCached>(rgb, rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(rgba, 4) ? PixelsToBoundary(rgba, 4, 16, pixels) : 0;
    ExpandRgbPlain<kOrder>(rgb, rgba, i);
    const __m128i spread
        = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpreadLanes<kOrder>.index));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 16 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        Fetch(in, out, ahead);
        const __m128i a = Get16(in);
        const __m128i b = Get16(in + 16);
        const __m128i c = Get16(in + 32);
        const __m128i p0 = a; // pixels 0-3 in bytes 0-11
        const __m128i p1 = _mm_alignr_epi8(b, a, 12); // pixels 4-7
        const __m128i p2 = _mm_alignr_epi8(c, b, 8); // pixels 8-11
        const __m128i p3 = _mm_srli_si128(c, 4); // pixels 12-15
        Put16<kStores>(out, _mm_or_si128(_mm_shuffle_epi8(p0, spread), alpha));
        Put16<kStores>(out + 16, _mm_or_si128(_mm_shuffle_epi8(p1, spread), alpha));
        Put16<kStores>(out + 32, _mm_or_si128(_mm_shuffle_epi8(p2, spread), alpha));
        Put16<kStores>(out + 48, _mm_or_si128(_mm_shuffle_epi8(p3, spread), alpha));
    }
    ExpandRgbPlain<kOrder>(rgb + 3 * i, rgba + 4 * i, pixels - i);
}

// Two unaligned 16-byte loads, one a lane.
KESTRIK_TARGET("avx2") inline __m256i Lanes(const uint8_t* low, const uint8_t* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Get16(low)), Get16(high), 1);
}

// Sixteen pixels a step as well, with 32-byte shuffles and stores: each
// 128-bit lane takes four pixels from its own unaligned load. The second load
// of a step reads four bytes past its pixels, so the loop stops while at
// least two pixels more remain; the rest goes the SSSE3 way. The stores start
// at a 32-byte boundary when the destination is on the 4-byte grid.
// The upper halves of the vector registers are cleared before any SSE code
// runs: the compiler does not always do it before a call, and SSE code after
// AVX code with dirty upper halves runs at a fraction of its speed.
template <ColourOrder kOrder, Stores kStores>
KESTRIK_TARGET("avx2")
KESTRIK_NOINLINE
    void ExpandRgbAvx2(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, Ahead ahead)
{
    if (!OnGrid(rgba, 4)) {
        if constexpr (kStores == Stores::kStreaming) {
            ExpandRgbAvx2<kOrder, Stores::kCached>(rgb, rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(rgba, 4) ? PixelsToBoundary(rgba, 4, 32, pixels) : 0;
    ExpandRgbPlain<kOrder>(rgb, rgba, i);
    const __m256i spread
        = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpreadLanes<kOrder>.index));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 18 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        Fetch(in, out, ahead);
        const __m256i p01 = Lanes(in, in + 12);
        const __m256i p23 = Lanes(in + 24, in + 36);
        Put32<kStores>(out, _mm256_or_si256(_mm256_shuffle_epi8(p01, spread), alpha));
        Put32<kStores>(out + 32, _mm256_or_si256(_mm256_shuffle_epi8(p23, spread), alpha));
    }
    _mm256_zeroupper();
    ExpandRgbSsse3<kOrder, Stores::kCached>(rgb + 3 * i, rgba + 4 * i, pixels - i, {});
}

template <Stores kStores>
KESTRIK_TARGET("avx512f,avx512bw")
inline void Put64(uint8_t* out, __m512i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out), value);
    } else {
        _mm512_storeu_si512(out, value);
    }
}

// The plain expansion, kept out of the AVX-512 form (see there).
template <ColourOrder kOrder>
KESTRIK_NOINLINE void ExpandRgbPlainApart(const uint8_t* rgb, uint8_t* out, std::size_t pixels)
{
    ExpandRgbPlain<kOrder>(rgb, out, pixels);
}

// How far ahead the camera bytes are fetched for the AVX-512 form below.
constexpr std::ptrdiff_t kAvx512Ahead = 2048;

// 48 bytes from in into the low three 16-byte lanes (the fourth is never
// permuted from, and left as it comes).
KESTRIK_TARGET("avx512f") inline __m512i Get48(const uint8_t* in)
{
    return _mm512_inserti32x4(_mm512_castsi256_si512(Get32(in)), Get16(in + 32), 2);
}

// Thirty-two pixels a step: two loads of 48 bytes (exactly the pixels'
// bytes, a 32-byte and a 16-byte load each), each spread over 64 bytes by
// one byte permute across the whole register (the two-table form, both
// tables the same register: the one-table intrinsic trips GCC's
// uninitialised-value warning), the alpha bytes set by one OR,
// two 64-byte stores, from a 64-byte boundary when the destination is on the
// 4-byte grid. Half the instructions of the AVX2 form a pixel, which tells
// from warm caches, where the copy is not waiting for memory. The rest goes
// the AVX2 way.
// No mask registers: an exception handler that lets the program go on (a
// host's page guard on a fresh buffer, its first write to each page) need
// not give them back as they were, and Wine does not; masks kept across a
// faulting store would then write only some of the bytes of every pixel
// after it. For the same reason the scalar parts (the pixels before the
// first 64-byte boundary, the AVX2 way of the rest) are calls that are never
// inlined here: compiled for AVX-512, GCC moves bytes through the mask
// registers. The camera bytes are fetched ahead as for the masked loads this
// form had before (kAvx512Ahead).
template <ColourOrder kOrder, Stores kStores>
KESTRIK_TARGET("avx512f,avx512bw,avx512vbmi")
void ExpandRgbAvx512(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels, Ahead ahead)
{
    if (!OnGrid(rgba, 4)) {
        if constexpr (kStores == Stores::kStreaming) {
            ExpandRgbAvx512<kOrder, Stores::kCached>(rgb, rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(rgba, 4) ? PixelsToBoundary(rgba, 4, 64, pixels) : 0;
    ExpandRgbPlainApart<kOrder>(rgb, rgba, i);
    // The alpha bytes take any camera byte; the OR sets them.
    const __m512i spread = _mm512_load_si512(kSpreadWhole<kOrder>.index);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 32 <= pixels; i += 32) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        Fetch(in, out, ahead);
        Fetch(in + 64, out + 64, ahead);
        const __m512i a = Get48(in);
        const __m512i b = Get48(in + 48);
        Put64<kStores>(out, _mm512_or_si512(_mm512_permutex2var_epi8(a, spread, a), alpha));
        Put64<kStores>(out + 64, _mm512_or_si512(_mm512_permutex2var_epi8(b, spread, b), alpha));
    }
    _mm256_zeroupper();
    if (i < pixels) {
        ExpandRgbAvx2<kOrder, kStores>(rgb + 3 * i, rgba + 4 * i, pixels - i, {});
    }
}

// Black RGBA or BGRA pixels, four a store from a 16-byte boundary (on the 4-byte
// grid; off it, through the caches).
template <Stores kStores>
void FillBlackRgba(uint8_t* rgba, std::size_t pixels, std::ptrdiff_t ahead)
{
    if (!OnGrid(rgba, 4)) {
        if constexpr (kStores == Stores::kStreaming) {
            FillBlackRgba<Stores::kCached>(rgba, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(rgba, 4) ? PixelsToBoundary(rgba, 4, 16, pixels) : 0;
    FillBlackRgbaPlain(rgba, i);
    const __m128i black = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 16 <= pixels; i += 16) {
        uint8_t* out = rgba + 4 * i;
        if (ahead != 0) {
            FetchAhead(out + ahead);
        }
        Put16<kStores>(out, black);
        Put16<kStores>(out + 16, black);
        Put16<kStores>(out + 32, black);
        Put16<kStores>(out + 48, black);
    }
    for (; i + 4 <= pixels; i += 4) {
        Put16<kStores>(rgba + 4 * i, black);
    }
    FillBlackRgbaPlain(rgba + 4 * i, pixels - i);
}

// ---- Grey

// Zero bytes from a 16-byte boundary on, whatever the pixel size.
template <std::size_t kBytesPerPixel, Stores kStores>
void FillZero(uint8_t* out, std::size_t pixels, std::ptrdiff_t ahead)
{
    const std::size_t bytes = kBytesPerPixel * pixels;
    std::size_t i = BytesToBoundary(out, 16, bytes);
    FillZeroPlain<1>(out, i);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= bytes; i += 64) {
        if (ahead != 0) {
            FetchAhead(out + i + ahead);
        }
        Put16<kStores>(out + i, zero);
        Put16<kStores>(out + i + 16, zero);
        Put16<kStores>(out + i + 32, zero);
        Put16<kStores>(out + i + 48, zero);
    }
    for (; i + 16 <= bytes; i += 16) {
        Put16<kStores>(out + i, zero);
    }
    FillZeroPlain<1>(out + i, bytes - i);
}

// "Mono8": 64 bytes a step, the stores from a 16-byte boundary on.
template <Stores kStores>
void CopyGreySse2(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead ahead)
{
    std::size_t i = BytesToBoundary(out, 16, pixels);
    CopyGreyPlain(in, out, i);
    for (; i + 64 <= pixels; i += 64) {
        Fetch(in + i, out + i, ahead);
        const __m128i a = Get16(in + i);
        const __m128i b = Get16(in + i + 16);
        const __m128i c = Get16(in + i + 32);
        const __m128i d = Get16(in + i + 48);
        Put16<kStores>(out + i, a);
        Put16<kStores>(out + i + 16, b);
        Put16<kStores>(out + i + 32, c);
        Put16<kStores>(out + i + 48, d);
    }
    for (; i + 16 <= pixels; i += 16) {
        Put16<kStores>(out + i, Get16(in + i));
    }
    CopyGreyPlain(in + i, out + i, pixels - i);
}

// The same in 32-byte moves from a 32-byte boundary.
template <Stores kStores>
KESTRIK_TARGET("avx2")
void CopyGreyAvx2(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead ahead)
{
    std::size_t i = BytesToBoundary(out, 32, pixels);
    CopyGreyPlain(in, out, i);
    for (; i + 64 <= pixels; i += 64) {
        Fetch(in + i, out + i, ahead);
        const __m256i a = Get32(in + i);
        const __m256i b = Get32(in + i + 32);
        Put32<kStores>(out + i, a);
        Put32<kStores>(out + i + 32, b);
    }
    for (; i + 32 <= pixels; i += 32) {
        Put32<kStores>(out + i, Get32(in + i));
    }
    _mm256_zeroupper();
    CopyGreyPlain(in + i, out + i, pixels - i);
}

// Two-byte grey: 32 pixels a step, each 16-bit lane shifted up; the stores
// from a 16-byte boundary when the destination is on the 2-byte grid, else
// unaligned through the caches whatever was asked.
template <unsigned kShift, Stores kStores>
void ShiftGreySse2(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead ahead)
{
    if (!OnGrid(out, 2)) {
        if constexpr (kStores == Stores::kStreaming) {
            ShiftGreySse2<kShift, Stores::kCached>(in, out, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(out, 2) ? PixelsToBoundary(out, 2, 16, pixels) : 0;
    ShiftGreyPlain<kShift>(in, out, i);
    for (; i + 32 <= pixels; i += 32) {
        const uint8_t* from = in + 2 * i;
        uint8_t* to = out + 2 * i;
        Fetch(from, to, ahead);
        const __m128i a = _mm_slli_epi16(Get16(from), kShift);
        const __m128i b = _mm_slli_epi16(Get16(from + 16), kShift);
        const __m128i c = _mm_slli_epi16(Get16(from + 32), kShift);
        const __m128i d = _mm_slli_epi16(Get16(from + 48), kShift);
        Put16<kStores>(to, a);
        Put16<kStores>(to + 16, b);
        Put16<kStores>(to + 32, c);
        Put16<kStores>(to + 48, d);
    }
    for (; i + 8 <= pixels; i += 8) {
        Put16<kStores>(out + 2 * i, _mm_slli_epi16(Get16(in + 2 * i), kShift));
    }
    ShiftGreyPlain<kShift>(in + 2 * i, out + 2 * i, pixels - i);
}

// The same in 32-byte moves from a 32-byte boundary.
template <unsigned kShift, Stores kStores>
KESTRIK_TARGET("avx2")
void ShiftGreyAvx2(const uint8_t* in, uint8_t* out, std::size_t pixels, Ahead ahead)
{
    if (!OnGrid(out, 2)) {
        if constexpr (kStores == Stores::kStreaming) {
            ShiftGreyAvx2<kShift, Stores::kCached>(in, out, pixels, ahead);
            return;
        }
    }
    std::size_t i = OnGrid(out, 2) ? PixelsToBoundary(out, 2, 32, pixels) : 0;
    ShiftGreyPlain<kShift>(in, out, i);
    for (; i + 32 <= pixels; i += 32) {
        const uint8_t* from = in + 2 * i;
        uint8_t* to = out + 2 * i;
        Fetch(from, to, ahead);
        const __m256i a = _mm256_slli_epi16(Get32(from), kShift);
        const __m256i b = _mm256_slli_epi16(Get32(from + 32), kShift);
        Put32<kStores>(to, a);
        Put32<kStores>(to + 32, b);
    }
    for (; i + 16 <= pixels; i += 16) {
        Put32<kStores>(out + 2 * i, _mm256_slli_epi16(Get32(in + 2 * i), kShift));
    }
    _mm256_zeroupper();
    ShiftGreyPlain<kShift>(in + 2 * i, out + 2 * i, pixels - i);
}

#endif // KESTRIK_HAVE_X86_PATHS

template <unsigned kShift> std::vector<RowKernels> ShiftKernels()
{
    std::vector<RowKernels> kernels = {{"plain", {ShiftGreyPlain<kShift>, ShiftGreyPlain<kShift>},
        {FillZeroPlain<2>, FillZeroPlain<2>}}};
#ifdef KESTRIK_HAVE_X86_PATHS
    if (CpuHasSse2()) {
        kernels.push_back({"sse2",
            {ShiftGreySse2<kShift, Stores::kCached>, ShiftGreySse2<kShift, Stores::kStreaming>},
            {FillZero<2, Stores::kCached>, FillZero<2, Stores::kStreaming>}});
    }
    if (CpuHasAvx2()) {
        kernels.push_back({"avx2",
            {ShiftGreyAvx2<kShift, Stores::kCached>, ShiftGreyAvx2<kShift, Stores::kStreaming>},
            {FillZero<2, Stores::kCached>, FillZero<2, Stores::kStreaming>}});
    }

#endif
    return kernels;
}

// Black is 0, 0, 0, 255 in both colour orders.
template <ColourOrder kOrder> std::vector<RowKernels> ColourKernels()
{
    std::vector<RowKernels> kernels = {{"plain", {ExpandRowPlain<kOrder>, ExpandRowPlain<kOrder>},
        {FillBlackRgbaPlain, FillBlackRgbaPlain}}};
#ifdef KESTRIK_HAVE_X86_PATHS
    if (CpuHasSsse3()) {
        kernels.push_back({"ssse3",
            {ExpandRgbSsse3<kOrder, Stores::kCached>, ExpandRgbSsse3<kOrder, Stores::kStreaming>},
            {FillBlackRgba<Stores::kCached>, FillBlackRgba<Stores::kStreaming>}});
    }
    if (CpuHasAvx2()) {
        kernels.push_back({"avx2",
            {ExpandRgbAvx2<kOrder, Stores::kCached>, ExpandRgbAvx2<kOrder, Stores::kStreaming>},
            {FillBlackRgba<Stores::kCached>, FillBlackRgba<Stores::kStreaming>}});
    }
    if (CpuHasAvx2() && CpuHasAvx512Vbmi()) {
        kernels.push_back({"avx512",
            {ExpandRgbAvx512<kOrder, Stores::kCached>, ExpandRgbAvx512<kOrder, Stores::kStreaming>},
            {FillBlackRgba<Stores::kCached>, FillBlackRgba<Stores::kStreaming>}, kAvx512Ahead});
    }
#endif
    return kernels;
}

std::vector<RowKernels> GreyKernels()
{
    std::vector<RowKernels> kernels
        = {{"plain", {CopyGreyPlain, CopyGreyPlain}, {FillZeroPlain<1>, FillZeroPlain<1>}}};
#ifdef KESTRIK_HAVE_X86_PATHS
    if (CpuHasSse2()) {
        kernels.push_back(
            {"sse2", {CopyGreySse2<Stores::kCached>, CopyGreySse2<Stores::kStreaming>},
                {FillZero<1, Stores::kCached>, FillZero<1, Stores::kStreaming>}});
    }
    if (CpuHasAvx2()) {
        kernels.push_back(
            {"avx2", {CopyGreyAvx2<Stores::kCached>, CopyGreyAvx2<Stores::kStreaming>},
                {FillZero<1, Stores::kCached>, FillZero<1, Stores::kStreaming>}});
    }

#endif
    return kernels;
}

// The one-run expansion's public forms: no fetching ahead; the streaming one
// fenced.
template <RowFunction kExpand> void Cached(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    kExpand(rgb, rgba, pixels, {});
}

template <RowFunction kExpand>
void StreamingFenced(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    kExpand(rgb, rgba, pixels, {});
    StoreFence();
}

} // namespace

std::vector<RowKernels> RowKernelsFor(PixelLayout format, ColourOrder order)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return order == ColourOrder::kBgra ? ColourKernels<ColourOrder::kBgra>()
                                           : ColourKernels<ColourOrder::kRgba>();
    case PixelLayout::Mono8:
        return GreyKernels();
    case PixelLayout::Mono10:
        return ShiftKernels<ShiftOf(PixelLayout::Mono10)>();
    case PixelLayout::Mono12:
        return ShiftKernels<ShiftOf(PixelLayout::Mono12)>();
    case PixelLayout::Mono14:
        return ShiftKernels<ShiftOf(PixelLayout::Mono14)>();
    case PixelLayout::Mono16:
        return ShiftKernels<ShiftOf(PixelLayout::Mono16)>();
    default:
        return {};
    }
}

void StoreFence()
{
#ifdef KESTRIK_HAVE_X86_PATHS
    _mm_sfence();
#endif
}

std::vector<ExpansionPath> ExpansionPaths()
{
    std::vector<ExpansionPath> paths
        = {{"plain", ExpandRgbToRgbaReference, ExpandRgbToRgbaReference}};
#ifdef KESTRIK_HAVE_X86_PATHS
    if (CpuHasSsse3()) {
        paths.push_back({"ssse3", Cached<ExpandRgbSsse3<ColourOrder::kRgba, Stores::kCached>>,
            StreamingFenced<ExpandRgbSsse3<ColourOrder::kRgba, Stores::kStreaming>>});
    }
    if (CpuHasAvx2()) {
        paths.push_back({"avx2", Cached<ExpandRgbAvx2<ColourOrder::kRgba, Stores::kCached>>,
            StreamingFenced<ExpandRgbAvx2<ColourOrder::kRgba, Stores::kStreaming>>});
    }
    if (CpuHasAvx2() && CpuHasAvx512Vbmi()) {
        paths.push_back({"avx512", Cached<ExpandRgbAvx512<ColourOrder::kRgba, Stores::kCached>>,
            StreamingFenced<ExpandRgbAvx512<ColourOrder::kRgba, Stores::kStreaming>>});
    }
#endif
    return paths;
}

void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    // Chosen once, on first use, for the processor the host runs on.
    static const RowFunction fastest = ColourKernels<ColourOrder::kRgba>().back().row[0];
    fastest(rgb, rgba, pixels, {});
}

} // namespace kestrik
