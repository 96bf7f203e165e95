#include "PixelCopy.h"

#include <algorithm>
#include <cstring>

// The vectorised paths: x86 with GCC or Clang (functions compiled for their
// instruction set one by one) or with MSVC (intrinsics need no flag there).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KESTRIK_HAVE_SSSE3_PATH 1
#define KESTRIK_TARGET(isa) __attribute__((target(isa)))
#include <immintrin.h>
#elif defined(_MSC_VER) && defined(_M_X64)
#define KESTRIK_HAVE_SSSE3_PATH 1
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

std::size_t CameraBytesPerPixel(VmbPixelFormatType format)
{
    switch (format) {
    case VmbPixelFormatRgb8:
        return 3;
    case VmbPixelFormatMono8:
    case VmbPixelFormatBayerGR8:
    case VmbPixelFormatBayerRG8:
    case VmbPixelFormatBayerGB8:
    case VmbPixelFormatBayerBG8:
        return 1;
    }
    return 0;
}

bool Matches(VmbPixelFormatType format, int32_t pixelType)
{
    switch (format) {
    case VmbPixelFormatRgb8:
    case VmbPixelFormatBayerGR8:
    case VmbPixelFormatBayerRG8:
    case VmbPixelFormatBayerGB8:
    case VmbPixelFormatBayerBG8:
        return pixelType == kPixelTypeRGBA8;
    case VmbPixelFormatMono8:
        return pixelType == kPixelTypeR8;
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

#ifdef KESTRIK_HAVE_SSSE3_PATH

namespace {

// Sixteen pixels a step: three 16-byte loads of packed RGB become four stores
// of RGBA, one byte shuffle each, the alpha bytes set by one OR. Reads and
// writes exactly the bytes of those pixels; the rest goes the plain way.
KESTRIK_TARGET("ssse3")
void ExpandRgbToRgbaSsse3(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_setr_epi8(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    std::size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i p0 = a; // pixels 0-3 in bytes 0-11
        const __m128i p1 = _mm_alignr_epi8(b, a, 12); // pixels 4-7
        const __m128i p2 = _mm_alignr_epi8(c, b, 8); // pixels 8-11
        const __m128i p3 = _mm_srli_si128(c, 4); // pixels 12-15
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(p0, spread), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
            _mm_or_si128(_mm_shuffle_epi8(p1, spread), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
            _mm_or_si128(_mm_shuffle_epi8(p2, spread), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48),
            _mm_or_si128(_mm_shuffle_epi8(p3, spread), alpha));
    }
    ExpandRgbToRgbaReference(rgb + 3 * i, rgba + 4 * i, pixels - i);
}

// Sixteen pixels a step as well, with 32-byte shuffles and stores: each
// 128-bit lane takes four pixels from its own unaligned load. The second load
// of a step reads four bytes past its pixels, so the loop stops while at
// least two pixels more remain.
// Two unaligned 16-byte loads, one a lane.
KESTRIK_TARGET("avx2") inline __m256i Lanes(const uint8_t* low, const uint8_t* high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

KESTRIK_TARGET("avx2")
void ExpandRgbToRgbaAvx2(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
        1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
    std::size_t i = 0;
    for (; i + 18 <= pixels; i += 16) {
        const uint8_t* in = rgb + 3 * i;
        uint8_t* out = rgba + 4 * i;
        const __m256i p01 = Lanes(in, in + 12);
        const __m256i p23 = Lanes(in + 24, in + 36);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
            _mm256_or_si256(_mm256_shuffle_epi8(p01, spread), alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
            _mm256_or_si256(_mm256_shuffle_epi8(p23, spread), alpha));
    }
    ExpandRgbToRgbaSsse3(rgb + 3 * i, rgba + 4 * i, pixels - i);
}

#if defined(_MSC_VER) && !defined(__clang__)

bool CpuHasSsse3()
{
    int regs[4];
    __cpuid(regs, 1);
    return (regs[2] & (1 << 9)) != 0;
}

bool CpuHasAvx2()
{
    int regs[4];
    __cpuid(regs, 0);
    if (regs[0] < 7) {
        return false;
    }
    __cpuid(regs, 1);
    const bool osSavesYmm = (regs[2] & (1 << 27)) != 0 && (_xgetbv(0) & 6) == 6;
    if (!osSavesYmm || (regs[2] & (1 << 28)) == 0) {
        return false;
    }
    __cpuidex(regs, 7, 0);
    return (regs[1] & (1 << 5)) != 0;
}

#else

bool CpuHasSsse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

#endif

} // namespace

std::vector<ExpansionPath> ExpansionPaths()
{
    std::vector<ExpansionPath> paths = {{"plain", ExpandRgbToRgbaReference}};
    if (CpuHasSsse3()) {
        paths.push_back({"ssse3", ExpandRgbToRgbaSsse3});
    }
    if (CpuHasAvx2()) {
        paths.push_back({"avx2", ExpandRgbToRgbaAvx2});
    }
    return paths;
}

#else

std::vector<ExpansionPath> ExpansionPaths() { return {{"plain", ExpandRgbToRgbaReference}}; }

#endif

void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, std::size_t pixels)
{
    // Chosen once, on first use, for the processor the host runs on.
    static const ExpandFunction expand = ExpansionPaths().back().expand;
    expand(rgb, rgba, pixels);
}

void CopyToHost(const CameraImage& image, const HostImage& destination)
{
    const std::size_t hostBpp = HostBytesPerPixel(destination.pixelType);
    const std::size_t hostRow = std::size_t{destination.width} * hostBpp;
    const std::size_t cameraRow = std::size_t{image.width} * CameraBytesPerPixel(image.format);
    const uint32_t width = std::min(image.width, destination.width);
    const uint32_t height = std::min(image.height, destination.height);
    const bool rgba = destination.pixelType == kPixelTypeRGBA8;
    for (uint32_t y = 0; y < destination.height; ++y) {
        // Host row 0 is the bottom of the picture: camera row y goes to the
        // host row counted from the end.
        uint8_t* out = destination.bytes + (destination.height - 1 - y) * hostRow;
        uint32_t covered = 0;
        if (y < height) {
            const uint8_t* in = image.bytes + y * cameraRow;
            if (rgba) {
                ExpandRgbToRgba(in, out, width);
            } else {
                std::memcpy(out, in, width);
            }
            covered = width;
        }
        if (rgba) {
            for (uint32_t x = covered; x < destination.width; ++x) {
                uint8_t* pixel = out + 4 * std::size_t{x};
                pixel[0] = pixel[1] = pixel[2] = 0;
                pixel[3] = 255;
            }
        } else {
            std::memset(out + covered, 0, destination.width - covered);
        }
    }
}

} // namespace kestrik
