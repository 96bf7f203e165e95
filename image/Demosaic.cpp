#include "Demosaic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "CpuFeatures.h"

// The vectorised forms: x86 with GCC or Clang (functions compiled for their
// instruction set one by one) or with MSVC (intrinsics need no flag there).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KESTRIK_DEMOSAIC_SIMD 1
#define KESTRIK_DEMOSAIC_TARGET(isa) __attribute__((target(isa)))
#include <immintrin.h>
#elif defined(_MSC_VER) && defined(_M_X64)
#define KESTRIK_DEMOSAIC_SIMD 1
#define KESTRIK_DEMOSAIC_TARGET(isa)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kestrik {

namespace {

// Where a layout puts its red site in each 2 x 2 cell; the blue site is the
// opposite corner, green the other two.
struct BayerSites {
    uint32_t redX;
    uint32_t redY;
};

std::optional<BayerSites> SitesOf(PixelLayout format)
{
    switch (format) {
    case PixelLayout::BayerRG8:
        return BayerSites{0, 0};
    case PixelLayout::BayerGR8:
        return BayerSites{1, 0};
    case PixelLayout::BayerGB8:
        return BayerSites{0, 1};
    case PixelLayout::BayerBG8:
        return BayerSites{1, 1};
    default:
        return std::nullopt;
    }
}

// One camera row and what its pixels are interpolated from. above and below
// are the neighbouring rows after the mirror at the image's top and bottom
// (row 1 for row -1, row h - 2 for row h); both are null in an image one row
// high. A row holds green and one other colour, red or blue ("its own"); the
// rows next to it hold green and the remaining one. A host pixel holds red
// and blue in its first and third bytes, in the order of its pixel type.
struct RowView {
    const uint8_t* above;
    const uint8_t* row;
    const uint8_t* below;
    uint32_t width;
    uint32_t siteParity; // x & 1 of the row's red or blue sites
    // The row's own colour goes in a pixel's third byte, the remaining one in
    // its first: a blue row in RGBA, a red row in BGRA.
    bool ownThird;
    // Not 0: the vectorised blocks also fetch into the caches, a line per 64
    // bytes they write, the host bytes that far from theirs (the host row
    // written some rows later).
    std::ptrdiff_t ahead;
};

RowView ViewOf(const CameraImage& image, BayerSites layout, uint32_t y, bool bgra)
{
    const std::size_t width = image.width;
    const uint8_t* row = image.bytes + width * y;
    const bool tall = image.height > 1;
    const bool redRow = (y & 1) == layout.redY;
    return RowView{
        y > 0 ? row - width : (tall ? row + width : nullptr),
        row,
        y + 1 < image.height ? row + width : (tall ? row - width : nullptr),
        image.width,
        redRow ? layout.redX : layout.redX ^ 1,
        redRow == bgra,
        0,
    };
}

inline uint8_t Mean2(unsigned a, unsigned b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

inline uint8_t Mean4(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return static_cast<uint8_t>((a + b + c + d + 2) >> 2);
}

// Pixel x of a row, any x below the width, any image size; the definition
// the vectorised forms reproduce. Writes R, G, B, 255 (or B, G, R, 255) at
// rgba.
void PixelAt(const RowView& view, uint32_t x, uint8_t* rgba)
{
    const uint8_t* row = view.row;
    const bool wide = view.width > 1;
    const bool tall = view.above != nullptr;
    // Mirrored columns; read only when the image is wide.
    const uint32_t left = x > 0 ? x - 1 : 1;
    const uint32_t right = x + 1 < view.width ? x + 1 : x - 1;
    uint8_t own;
    uint8_t green;
    uint8_t other;
    if ((x & 1) == view.siteParity) {
        own = row[x];
        if (wide && tall) {
            green = Mean4(row[left], row[right], view.above[x], view.below[x]);
            other = Mean4(view.above[left], view.above[right], view.below[left], view.below[right]);
        } else {
            green = wide ? Mean2(row[left], row[right])
                         : (tall ? Mean2(view.above[x], view.below[x]) : 0);
            other = 0;
        }
    } else {
        own = wide ? Mean2(row[left], row[right]) : 0;
        green = row[x];
        other = tall ? Mean2(view.above[x], view.below[x]) : 0;
    }
    rgba[0] = view.ownThird ? other : own;
    rgba[1] = green;
    rgba[2] = view.ownThird ? own : other;
    rgba[3] = 255;
}

// Fills pixels [begin, k) of a row for the largest k <= end its blocks reach
// and returns k. Called only for an image at least three pixels wide and two
// high, with 1 <= begin and end <= width - 1, so that every neighbour is
// inside the image.
using InteriorFunction
    = uint32_t (*)(const RowView& view, uint32_t begin, uint32_t end, uint8_t* rgbaRow);

// The first count pixels of a camera row (count at most its width, above 0).
void DemosaicRow(const RowView& view, uint32_t count, uint8_t* rgbaRow, InteriorFunction interior)
{
    uint32_t x = 0;
    if (interior != nullptr && view.width > 2 && view.above != nullptr) {
        PixelAt(view, 0, rgbaRow);
        x = interior(view, 1, std::min(count, view.width - 1), rgbaRow);
    }
    for (; x < count; ++x) {
        PixelAt(view, x, rgbaRow + 4 * std::size_t{x});
    }
}

void FillBlack(uint8_t* rgba, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
        rgba[4 * i + 3] = 255;
    }
}

// Camera rows are read top first; host rows are written downwards in a
// BottomFirst buffer, upwards (in memory order, as the camera rows) in a
// TopFirst one. Each row fetches, when prefetchRows is not 0, the host row
// written prefetchRows rows after it.
void Demosaic(const CameraImage& image, const HostImage& destination, InteriorFunction interior,
    uint32_t prefetchRows = 0)
{
    const bool bgra = destination.pixelType == kPixelTypeBGRA8;
    if (destination.pixelType != kPixelTypeRGBA8 && !bgra) {
        return;
    }
    const bool topFirst = destination.rows == HostRows::TopFirst;
    const std::optional<BayerSites> layout = SitesOf(image.format);
    const uint32_t width = layout ? std::min(image.width, destination.width) : 0;
    const uint32_t height = layout ? std::min(image.height, destination.height) : 0;
    const std::size_t hostRow = std::size_t{destination.width} * 4;
    for (uint32_t y = 0; y < destination.height; ++y) {
        // Host row 0 is the bottom of the picture, or its top.
        uint8_t* out = destination.bytes + (topFirst ? y : destination.height - 1 - y) * hostRow;
        uint32_t covered = 0;
        if (y < height && width > 0) {
            RowView view = ViewOf(image, *layout, y, bgra);
            if (prefetchRows != 0 && y + prefetchRows < height) {
                const auto rowsAhead = static_cast<std::ptrdiff_t>(prefetchRows * hostRow);
                view.ahead = topFirst ? rowsAhead : -rowsAhead;
            }
            DemosaicRow(view, width, out, interior);
            covered = width;
        }
        FillBlack(out + 4 * std::size_t{covered}, destination.width - covered);
    }
}

#ifdef KESTRIK_DEMOSAIC_SIMD

// The vectorised forms work on blocks of a row's interior. An edge block
// computes, for every pixel, both the means a red or blue site wants and
// those a green site wants, and keeps by a mask the ones its own site wants;
// it reads only the columns next to its pixels. The mean of four is exact:
// the mean of the two pair means (each rounded up, as the averaging
// instruction does), less one exactly when a pair sum was odd and the two
// pair means differ in parity. Blocks may overlap: a pixel written twice gets
// the same bytes both times.

// The mean of four from the pair means p and q of (a, b) and (c, d) and the
// pairs' parities a ^ b and c ^ d.
KESTRIK_DEMOSAIC_TARGET("sse2")
inline __m128i Mean4Sse2(__m128i p, __m128i q, __m128i oddP, __m128i oddQ)
{
    const __m128i lowBit = _mm_and_si128(_mm_or_si128(oddP, oddQ), _mm_xor_si128(p, q));
    return _mm_sub_epi8(_mm_avg_epu8(p, q), _mm_and_si128(lowBit, _mm_set1_epi8(1)));
}

inline void FetchAhead(const uint8_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

KESTRIK_DEMOSAIC_TARGET("sse2") inline __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// b where mask is set, else a.
KESTRIK_DEMOSAIC_TARGET("sse2") inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a));
}

// The mask of a row's red or blue sites in a block starting at x.
KESTRIK_DEMOSAIC_TARGET("sse2") inline __m128i SitesSse2(const RowView& view, uint32_t x)
{
    return _mm_set1_epi16(static_cast<short>((x & 1) == view.siteParity ? 0x00FF : 0xFF00));
}

// Sixteen pixels from x, reading columns x - 1 to x + 16.
KESTRIK_DEMOSAIC_TARGET("sse2")
void EdgeBlockSse2(const RowView& view, uint32_t x, uint8_t* rgbaRow)
{
    const __m128i sites = SitesSse2(view, x);
    const uint8_t* row = view.row + x;
    const uint8_t* above = view.above + x;
    const uint8_t* below = view.below + x;
    const __m128i left = Load16(row - 1);
    const __m128i centre = Load16(row);
    const __m128i right = Load16(row + 1);
    const __m128i up = Load16(above);
    const __m128i down = Load16(below);
    const __m128i upLeft = Load16(above - 1);
    const __m128i upRight = Load16(above + 1);
    const __m128i downLeft = Load16(below - 1);
    const __m128i downRight = Load16(below + 1);

    const __m128i sides = _mm_avg_epu8(left, right);
    const __m128i vertical = _mm_avg_epu8(up, down);
    const __m128i cross
        = Mean4Sse2(sides, vertical, _mm_xor_si128(left, right), _mm_xor_si128(up, down));
    const __m128i diagonal
        = Mean4Sse2(_mm_avg_epu8(upLeft, upRight), _mm_avg_epu8(downLeft, downRight),
            _mm_xor_si128(upLeft, upRight), _mm_xor_si128(downLeft, downRight));

    const __m128i own = Select(sites, sides, centre);
    const __m128i green = Select(sites, centre, cross);
    const __m128i other = Select(sites, vertical, diagonal);
    const __m128i first = view.ownThird ? other : own;
    const __m128i third = view.ownThird ? own : other;

    const __m128i alpha = _mm_set1_epi8(-1);
    const __m128i rgLow = _mm_unpacklo_epi8(first, green);
    const __m128i rgHigh = _mm_unpackhi_epi8(first, green);
    const __m128i baLow = _mm_unpacklo_epi8(third, alpha);
    const __m128i baHigh = _mm_unpackhi_epi8(third, alpha);
    __m128i* out = reinterpret_cast<__m128i*>(rgbaRow + 4 * std::size_t{x});
    _mm_storeu_si128(out, _mm_unpacklo_epi16(rgLow, baLow));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(rgLow, baLow));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(rgHigh, baHigh));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(rgHigh, baHigh));
}

// Sixteen pixels a step, the last step ending at end; fewer than sixteen go
// the plain way.
KESTRIK_DEMOSAIC_TARGET("sse2")
uint32_t InteriorSse2(const RowView& view, uint32_t begin, uint32_t end, uint8_t* rgbaRow)
{
    if (end - begin < 16) {
        return begin;
    }
    uint32_t x = begin;
    for (; x + 16 <= end; x += 16) {
        if (view.ahead != 0) {
            FetchAhead(rgbaRow + 4 * std::size_t{x} + view.ahead);
        }
        EdgeBlockSse2(view, x, rgbaRow);
    }
    if (x < end) {
        EdgeBlockSse2(view, end - 16, rgbaRow);
    }
    return end;
}

KESTRIK_DEMOSAIC_TARGET("avx2")
inline __m256i Mean4Avx2(__m256i p, __m256i q, __m256i oddP, __m256i oddQ)
{
    const __m256i lowBit = _mm256_and_si256(_mm256_or_si256(oddP, oddQ), _mm256_xor_si256(p, q));
    return _mm256_sub_epi8(_mm256_avg_epu8(p, q), _mm256_and_si256(lowBit, _mm256_set1_epi8(1)));
}

KESTRIK_DEMOSAIC_TARGET("avx2") inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Stores 32 pixels from their channels. The 256-bit interleaves work within
// 128-bit lanes, so they leave pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27
// and 12-15 | 28-31; four lane exchanges put them in order (cheaper here than
// reordering the three channels beforehand).
template <Stores kStores>
KESTRIK_DEMOSAIC_TARGET("avx2")
inline void Put32(__m256i* out, __m256i value)
{
    if constexpr (kStores == Stores::kStreaming) {
        _mm256_stream_si256(out, value);
    } else {
        _mm256_storeu_si256(out, value);
    }
}

// kStreaming: non-temporal stores, rgba on a 32-byte boundary.
template <Stores kStores = Stores::kCached>
KESTRIK_DEMOSAIC_TARGET("avx2")
inline void StoreAvx2(__m256i first, __m256i green, __m256i third, uint8_t* rgba)
{
    const __m256i alpha = _mm256_set1_epi8(-1);
    const __m256i rgLow = _mm256_unpacklo_epi8(first, green);
    const __m256i rgHigh = _mm256_unpackhi_epi8(first, green);
    const __m256i baLow = _mm256_unpacklo_epi8(third, alpha);
    const __m256i baHigh = _mm256_unpackhi_epi8(third, alpha);
    const __m256i p0 = _mm256_unpacklo_epi16(rgLow, baLow);
    const __m256i p1 = _mm256_unpackhi_epi16(rgLow, baLow);
    const __m256i p2 = _mm256_unpacklo_epi16(rgHigh, baHigh);
    const __m256i p3 = _mm256_unpackhi_epi16(rgHigh, baHigh);
    __m256i* out = reinterpret_cast<__m256i*>(rgba);
    Put32<kStores>(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    Put32<kStores>(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    Put32<kStores>(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    Put32<kStores>(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}

// Thirty-two pixels from x, reading columns x - 1 to x + 32.
KESTRIK_DEMOSAIC_TARGET("avx2")
void EdgeBlockAvx2(const RowView& view, uint32_t x, uint8_t* rgbaRow)
{
    const __m256i sites
        = _mm256_set1_epi16(static_cast<short>((x & 1) == view.siteParity ? 0x00FF : 0xFF00));
    const uint8_t* row = view.row + x;
    const uint8_t* above = view.above + x;
    const uint8_t* below = view.below + x;
    const __m256i left = Load32(row - 1);
    const __m256i centre = Load32(row);
    const __m256i right = Load32(row + 1);
    const __m256i up = Load32(above);
    const __m256i down = Load32(below);
    const __m256i upLeft = Load32(above - 1);
    const __m256i upRight = Load32(above + 1);
    const __m256i downLeft = Load32(below - 1);
    const __m256i downRight = Load32(below + 1);

    const __m256i sides = _mm256_avg_epu8(left, right);
    const __m256i vertical = _mm256_avg_epu8(up, down);
    const __m256i cross
        = Mean4Avx2(sides, vertical, _mm256_xor_si256(left, right), _mm256_xor_si256(up, down));
    const __m256i diagonal
        = Mean4Avx2(_mm256_avg_epu8(upLeft, upRight), _mm256_avg_epu8(downLeft, downRight),
            _mm256_xor_si256(upLeft, upRight), _mm256_xor_si256(downLeft, downRight));

    const __m256i own = _mm256_blendv_epi8(sides, centre, sites);
    const __m256i green = _mm256_blendv_epi8(centre, cross, sites);
    const __m256i other = _mm256_blendv_epi8(vertical, diagonal, sites);
    StoreAvx2(view.ownThird ? other : own, green, view.ownThird ? own : other,
        rgbaRow + 4 * std::size_t{x});
}

// Thirty-two pixels from the pointers' column, with about two thirds of the
// edge block's work: one exact mean of four gives, in the lanes of the red or
// blue sites, their cross mean and, in the green lane beside each site, that
// site's diagonal mean (its inputs are loaded one column shifted), which a
// 16-bit shift then moves onto the site. kSitesEven: the sites are at even
// offsets and each one's diagonal is computed in the lane after it, reading
// columns -2 to 32; else they are at odd offsets, the diagonal in the lane
// before, reading columns -1 to 33.
template <bool kOwnThird, bool kSitesEven, Stores kStores>
KESTRIK_DEMOSAIC_TARGET("avx2")
inline void InnerBlockAvx2(
    const uint8_t* row, const uint8_t* above, const uint8_t* below, uint8_t* rgba)
{
    const __m256i sites = _mm256_set1_epi16(static_cast<short>(kSitesEven ? 0x00FF : 0xFF00));
    const __m256i left = Load32(row - 1);
    const __m256i centre = Load32(row);
    const __m256i right = Load32(row + 1);
    const __m256i up = Load32(above);
    const __m256i down = Load32(below);
    __m256i a;
    __m256i b;
    __m256i c;
    __m256i d;
    if (kSitesEven) {
        a = _mm256_blendv_epi8(Load32(above - 2), left, sites);
        b = _mm256_blendv_epi8(up, right, sites);
        c = _mm256_blendv_epi8(Load32(below - 2), up, sites);
        d = down;
    } else {
        a = _mm256_blendv_epi8(up, left, sites);
        b = _mm256_blendv_epi8(Load32(above + 2), right, sites);
        c = down;
        d = _mm256_blendv_epi8(Load32(below + 2), up, sites);
    }
    const __m256i both = Mean4Avx2(_mm256_avg_epu8(a, b), _mm256_avg_epu8(c, d),
        _mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
    const __m256i diagonal = kSitesEven ? _mm256_srli_epi16(both, 8) : _mm256_slli_epi16(both, 8);

    const __m256i own = _mm256_blendv_epi8(_mm256_avg_epu8(left, right), centre, sites);
    const __m256i green = _mm256_blendv_epi8(centre, both, sites);
    const __m256i other = _mm256_blendv_epi8(_mm256_avg_epu8(up, down), diagonal, sites);
    StoreAvx2<kStores>(kOwnThird ? other : own, green, kOwnThird ? own : other, rgba);
}

// Inner blocks from x (at least 2) while they read nothing past column end.
// kStreaming: their output starts on a 32-byte boundary.
template <bool kOwnThird, bool kSitesEven, Stores kStores>
KESTRIK_DEMOSAIC_TARGET("avx2")
uint32_t InnerBlocksAvx2(const RowView& view, uint32_t x, uint32_t end, uint8_t* rgbaRow)
{
    const uint8_t* const row = view.row;
    const uint8_t* const above = view.above;
    const uint8_t* const below = view.below;
    const std::ptrdiff_t ahead = view.ahead;
    for (; x + 33 <= end; x += 32) {
        uint8_t* out = rgbaRow + 4 * std::size_t{x};
        if (ahead != 0) {
            FetchAhead(out + ahead);
            FetchAhead(out + ahead + 64);
        }
        InnerBlockAvx2<kOwnThird, kSitesEven, kStores>(row + x, above + x, below + x, out);
    }
    return x;
}

template <Stores kStores>
KESTRIK_DEMOSAIC_TARGET("avx2")
uint32_t InnerRunAvx2(const RowView& view, uint32_t x, uint32_t end, uint8_t* rgbaRow)
{
    const bool sitesEven = (x & 1) == view.siteParity;
    if (view.ownThird) {
        return sitesEven ? InnerBlocksAvx2<true, true, kStores>(view, x, end, rgbaRow)
                         : InnerBlocksAvx2<true, false, kStores>(view, x, end, rgbaRow);
    }
    return sitesEven ? InnerBlocksAvx2<false, true, kStores>(view, x, end, rgbaRow)
                     : InnerBlocksAvx2<false, false, kStores>(view, x, end, rgbaRow);
}

// With streaming stores: the edge blocks and the streaming blocks never
// write into the same cache line (a line half written through the caches and
// half past them costs the processor a flush each time, slower than writing
// it all through the caches). The streaming blocks start at the first
// 64-byte boundary after the first edge block's pixels, the gap to it filled
// by another edge block, and stop while at least 33 pixels remain, which
// edge blocks write from the boundary they stop at. False when the row is
// too short or off the 4-byte grid for that; nothing is written then.
KESTRIK_DEMOSAIC_TARGET("avx2")
bool StreamingInteriorAvx2(const RowView& view, uint32_t begin, uint32_t end, uint8_t* rgbaRow)
{
    const auto row = reinterpret_cast<std::uintptr_t>(rgbaRow);
    if (row % 4 != 0) {
        return false;
    }
    uint32_t x = begin + 32;
    x += static_cast<uint32_t>((64 - (row + 4 * std::size_t{x}) % 64) % 64 / 4);
    if (x + 32 + 33 > end) {
        return false;
    }
    EdgeBlockAvx2(view, begin, rgbaRow);
    EdgeBlockAvx2(view, x - 32, rgbaRow);
    x = InnerRunAvx2<Stores::kStreaming>(view, x, end - 32, rgbaRow);
    for (; x + 32 <= end; x += 32) {
        EdgeBlockAvx2(view, x, rgbaRow);
    }
    if (x < end) {
        EdgeBlockAvx2(view, end - 32, rgbaRow);
    }
    return true;
}

// An edge block at each end and inner blocks between them, those starting
// where the output is 32-byte aligned; fewer than 32 pixels go to the
// sixteen-pixel form. kStreaming: as StreamingInteriorAvx2 where the row
// allows it, else through the caches.
template <Stores kStores>
KESTRIK_DEMOSAIC_TARGET("avx2")
uint32_t InteriorAvx2(const RowView& view, uint32_t begin, uint32_t end, uint8_t* rgbaRow)
{
    if (end - begin < 32) {
        return InteriorSse2(view, begin, end, rgbaRow);
    }
    if (kStores == Stores::kStreaming && StreamingInteriorAvx2(view, begin, end, rgbaRow)) {
        return end;
    }
    EdgeBlockAvx2(view, begin, rgbaRow);
    uint32_t x = begin + 1;
    const auto address = reinterpret_cast<std::uintptr_t>(rgbaRow + 4 * std::size_t{x});
    if (address % 4 == 0) {
        x += static_cast<uint32_t>((32 - address % 32) % 32 / 4);
    }
    x = InnerRunAvx2<Stores::kCached>(view, x, end, rgbaRow);
    EdgeBlockAvx2(view, end - 32, rgbaRow);
    return end;
}

#endif // KESTRIK_DEMOSAIC_SIMD

} // namespace

bool IsBayer8(PixelLayout format) { return SitesOf(format).has_value(); }

// How many host rows ahead the demosaic fetches the rows it is about to write
// (one, two and four measured alike). Through the caches at every size: the
// streaming stores lose with the host's read after them from warm caches at
// 1280 x 1024 and tie at 2560 x 2048, where the demosaic's arithmetic, not
// memory, sets the pace.
constexpr uint32_t kDemosaicPrefetchRows = 2;

std::vector<WriteForm> DemosaicForms()
{
    std::vector<WriteForm> forms = {{"plain", Stores::kCached, 0}};
#ifdef KESTRIK_DEMOSAIC_SIMD
    if (CpuHasSse2()) {
        forms.push_back({"sse2", Stores::kCached, 0});
        forms.push_back({"sse2", Stores::kCached, kDemosaicPrefetchRows});
        if (CpuHasAvx2()) {
            forms.push_back({"avx2", Stores::kCached, 0});
            for (const uint32_t rows : {1U, kDemosaicPrefetchRows, 4U}) {
                forms.push_back({"avx2", Stores::kCached, rows});
            }
            forms.push_back({"avx2", Stores::kStreaming, 0});
        }
    }
#endif
    return forms;
}

WriteForm ChosenDemosaicForm(std::size_t)
{
    // Chosen once, on first use, for the processor the host runs on.
    static const WriteForm fastest = [] {
        const std::vector<WriteForm> forms = DemosaicForms();
        const char* isa = forms.back().isa;
        return WriteForm{
            isa, Stores::kCached, std::strcmp(isa, "plain") == 0 ? 0 : kDemosaicPrefetchRows};
    }();
    return fastest;
}

void DemosaicToHostAs(const WriteForm& form, const CameraImage& image, const HostImage& destination)
{
#ifdef KESTRIK_DEMOSAIC_SIMD
    const uint32_t rows = form.stores == Stores::kCached ? form.prefetchRows : 0;
    if (std::strcmp(form.isa, "avx2") == 0 && CpuHasAvx2()) {
        if (form.stores == Stores::kStreaming) {
            Demosaic(image, destination, InteriorAvx2<Stores::kStreaming>);
            _mm_sfence();
        } else {
            Demosaic(image, destination, InteriorAvx2<Stores::kCached>, rows);
        }
        return;
    }
    if (std::strcmp(form.isa, "sse2") == 0 && CpuHasSse2()) {
        Demosaic(image, destination, InteriorSse2, rows);
        return;
    }
#endif
    (void)form;
    Demosaic(image, destination, nullptr);
}

void DemosaicToHost(const CameraImage& image, const HostImage& destination)
{
    DemosaicToHostAs(ChosenDemosaicForm(std::size_t{destination.width} * destination.height * 4),
        image, destination);
}

} // namespace kestrik
