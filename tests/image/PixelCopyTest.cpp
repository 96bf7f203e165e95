// CopyToHost against a reference written here from the placement rule, over a
// table of host and camera sizes, both formats and buffer addresses, with
// guard bytes around the host buffer and the camera image at the very end of
// its allocation (so that AddressSanitizer sees any read past it); and every
// form of the RGB to RGBA expansion against the plain loop, byte for byte, at
// every size and alignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Demosaic.h"
#include "PixelCopy.h"

namespace kestrik::test {
namespace {

enum class Format { kRgb8, kMono8 };

// Where the host buffer starts: on a 64-byte boundary, on the 4-byte grid
// but off every vector boundary, or at an odd address (which no vector store
// can be aligned to). The camera image starts 16-byte aligned or, off the
// boundary, one byte later.
enum class Placement { kAligned, kFourBytesOff, kOneByteOff };

struct Size {
    uint32_t width;
    uint32_t height;
};

struct CopyCase {
    PixelLayout cameraFormat;
    Size camera;
    int32_t hostPixelType;
    Size host;
    Placement placement;
};

constexpr std::size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0x5A;
// What the host buffer holds before the copy: neither black nor opaque, so
// a pixel left unwritten shows.
constexpr uint8_t kStale = 0xA5;

// A camera byte that differs from its neighbours in every direction and
// channel, so that a shifted, flipped or swapped copy shows.
uint8_t CameraByte(uint32_t x, uint32_t y, uint32_t channel)
{
    uint32_t h = x * 0x9E3779B1U ^ (y + 1) * 0x85EBCA77U ^ (channel + 1) * 0xC2B2AE3DU;
    h ^= h >> 15;
    h *= 0x2C1B3C6DU;
    h ^= h >> 13;
    return static_cast<uint8_t>(h);
}

std::size_t CameraBpp(PixelLayout format) { return format == PixelLayout::Rgb8 ? 3 : 1; }

std::size_t HostBpp(int32_t pixelType)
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

// The host buffer as the rule gives it: the host's first row is the bottom
// of its picture, the camera's first row the top; the camera image sits at
// the top-left corner, cut where the host has no room; black (opaque in RGBA)
// wherever the camera does not reach or cannot be shown in the pixel type.
std::vector<uint8_t> ExpectedHostBuffer(const CopyCase& c)
{
    const std::size_t bpp = HostBpp(c.hostPixelType);
    std::vector<uint8_t> expected(std::size_t{c.host.width} * c.host.height * bpp);
    if (bpp == 0) {
        return expected; // a buffer of no bytes
    }
    const bool shown = (c.cameraFormat == PixelLayout::Rgb8 && c.hostPixelType == kPixelTypeRGBA8)
        || (c.cameraFormat == PixelLayout::Mono8 && c.hostPixelType == kPixelTypeR8);
    for (uint32_t row = 0; row < c.host.height; ++row) {
        const uint32_t y = c.host.height - 1 - row; // from the top of the picture
        for (uint32_t x = 0; x < c.host.width; ++x) {
            uint8_t* pixel = &expected[(std::size_t{row} * c.host.width + x) * bpp];
            const bool covered = shown && x < c.camera.width && y < c.camera.height;
            if (bpp == 4) {
                pixel[0] = covered ? CameraByte(x, y, 0) : 0;
                pixel[1] = covered ? CameraByte(x, y, 1) : 0;
                pixel[2] = covered ? CameraByte(x, y, 2) : 0;
                pixel[3] = 255;
            } else {
                pixel[0] = covered ? CameraByte(x, y, 0) : 0;
            }
        }
    }
    return expected;
}

// Where the first difference lies, in the host's rows and the camera's.
std::string FirstDifference(
    const CopyCase& c, const uint8_t* actual, const std::vector<uint8_t>& expected)
{
    const std::size_t bpp = HostBpp(c.hostPixelType);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            const std::size_t pixel = i / bpp;
            const std::size_t row = pixel / c.host.width;
            std::ostringstream out;
            out << "host row " << row << " (picture row " << c.host.height - 1 - row << "), x "
                << pixel % c.host.width << ", byte " << i % bpp << ": "
                << static_cast<int>(actual[i]) << " instead of " << static_cast<int>(expected[i]);
            return out.str();
        }
    }
    return "none";
}

void CheckCopy(const CopyCase& c)
{
    // The camera image ends where its allocation ends.
    const std::size_t cameraBytes
        = std::size_t{c.camera.width} * c.camera.height * CameraBpp(c.cameraFormat);
    const std::size_t cameraOffset = c.placement == Placement::kAligned ? 0 : 1;
    std::vector<uint8_t> cameraStorage(cameraOffset + cameraBytes);
    uint8_t* camera = cameraStorage.data() + cameraOffset;
    const std::size_t cameraBpp = CameraBpp(c.cameraFormat);
    for (uint32_t y = 0; y < c.camera.height; ++y) {
        for (uint32_t x = 0; x < c.camera.width; ++x) {
            for (std::size_t ch = 0; ch < cameraBpp; ++ch) {
                camera[(std::size_t{y} * c.camera.width + x) * cameraBpp + ch]
                    = CameraByte(x, y, static_cast<uint32_t>(ch));
            }
        }
    }

    const std::vector<uint8_t> expected = ExpectedHostBuffer(c);
    const std::size_t hostOffset = c.placement == Placement::kAligned ? 0
        : c.placement == Placement::kFourBytesOff                     ? 4
                                                                      : 1;
    std::vector<uint8_t> hostStorage(64 + kGuardBytes + hostOffset + expected.size() + kGuardBytes);
    const std::size_t toBoundary
        = (64 - reinterpret_cast<std::uintptr_t>(hostStorage.data()) % 64) % 64;
    uint8_t* const guardedStart = hostStorage.data() + toBoundary;
    uint8_t* const host = guardedStart + kGuardBytes + hostOffset;
    std::memset(hostStorage.data(), kGuard, hostStorage.size());
    std::memset(host, kStale, expected.size());

    CopyToHost(CameraImage{camera, c.camera.width, c.camera.height, c.cameraFormat},
        HostImage{host, c.host.width, c.host.height, c.hostPixelType});

    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), host))
        << "first difference: " << FirstDifference(c, host, expected);
    std::size_t guardsWritten = 0;
    for (const uint8_t* p = hostStorage.data(); p < host; ++p) {
        guardsWritten += *p != kGuard ? 1 : 0;
    }
    for (const uint8_t* p = host + expected.size(); p < hostStorage.data() + hostStorage.size();
         ++p) {
        guardsWritten += *p != kGuard ? 1 : 0;
    }
    EXPECT_EQ(guardsWritten, 0U) << "bytes written outside the host buffer";
}

const char* PlacementName(Placement placement)
{
    switch (placement) {
    case Placement::kAligned:
        return "Aligned";
    case Placement::kFourBytesOff:
        return "FourBytesOff";
    case Placement::kOneByteOff:
        return "OneByteOff";
    }
    return "";
}

std::string SizeName(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Host sizes: the requested one, smaller, larger, and odd ones, one narrower
// and taller than some cameras, one wider and shorter; so that every
// camera is cut, padded or both, in each direction.
const Size kHostSizes[]
    = {{640, 512}, {1280, 1024}, {2560, 2048}, {1000, 700}, {999, 1201}, {1601, 333}};
const Size kCameraSizes[] = {{640, 480}, {1280, 1024}, {1936, 1216}, {1000, 1001}};

// The table writes RGBA host buffers both through the caches and past them:
// only the largest reaches the size from which stores stream.
static_assert(std::size_t{2560} * 2048 * 4 >= kStreamingBytes
    && std::size_t{999} * 1201 * 4 < kStreamingBytes);

using TableCase = std::tuple<Format, Size, Size, Placement>;

class PlacementTableTest : public ::testing::TestWithParam<TableCase> { };

TEST_P(PlacementTableTest, EveryHostPixelFollowsTheRuleAndNothingOutsideIsWritten)
{
    const auto [format, host, camera, placement] = GetParam();
    const bool rgb = format == Format::kRgb8;
    CheckCopy(CopyCase{rgb ? PixelLayout::Rgb8 : PixelLayout::Mono8, camera,
        rgb ? kPixelTypeRGBA8 : kPixelTypeR8, host, placement});
}

std::string TableCaseName(const ::testing::TestParamInfo<TableCase>& info)
{
    const auto [format, host, camera, placement] = info.param;
    return std::string(format == Format::kRgb8 ? "Rgb8" : "Mono8") + "_Host" + SizeName(host)
        + "_Camera" + SizeName(camera) + "_" + PlacementName(placement);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlacementTableTest,
    ::testing::Combine(::testing::Values(Format::kRgb8, Format::kMono8),
        ::testing::ValuesIn(kHostSizes), ::testing::ValuesIn(kCameraSizes),
        ::testing::Values(Placement::kAligned, Placement::kFourBytesOff, Placement::kOneByteOff)),
    TableCaseName);

// Degenerate sizes, a camera wider than the largest host (cut at the right
// edge while the stores stream), and images the pixel type cannot show.
struct EdgeCase {
    const char* name;
    CopyCase copy;
};

std::string EdgeCaseName(const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; }

class PlacementEdgeTest : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(PlacementEdgeTest, HostBufferFollowsTheRule) { CheckCopy(GetParam().copy); }

INSTANTIATE_TEST_SUITE_P(Edges, PlacementEdgeTest,
    ::testing::Values(
        EdgeCase{"EmptyCameraImageLeavesRgbaBlack",
            {PixelLayout::Rgb8, {0, 0}, kPixelTypeRGBA8, {33, 7}, Placement::kAligned}},
        EdgeCase{"CameraWithoutColumnsLeavesR8Black",
            {PixelLayout::Mono8, {0, 5}, kPixelTypeR8, {33, 7}, Placement::kAligned}},
        EdgeCase{"CameraWithoutRowsLeavesRgbaBlack",
            {PixelLayout::Rgb8, {9, 0}, kPixelTypeRGBA8, {33, 7}, Placement::kOneByteOff}},
        EdgeCase{"HostWithoutColumnsIsLeftAlone",
            {PixelLayout::Rgb8, {16, 16}, kPixelTypeRGBA8, {0, 16}, Placement::kAligned}},
        EdgeCase{"HostWithoutRowsIsLeftAlone",
            {PixelLayout::Mono8, {16, 16}, kPixelTypeR8, {16, 0}, Placement::kAligned}},
        EdgeCase{"OnePixelEach",
            {PixelLayout::Rgb8, {1, 1}, kPixelTypeRGBA8, {1, 1}, Placement::kOneByteOff}},
        EdgeCase{"OneColumnCameraInAWideHost",
            {PixelLayout::Rgb8, {1, 40}, kPixelTypeRGBA8, {77, 20}, Placement::kFourBytesOff}},
        EdgeCase{"OneRowHostOfAWideCamera",
            {PixelLayout::Mono8, {300, 3}, kPixelTypeR8, {257, 1}, Placement::kOneByteOff}},
        EdgeCase{"WideCameraCutInALargeHost",
            {PixelLayout::Rgb8, {2600, 2100}, kPixelTypeRGBA8, {2560, 2048},
                Placement::kFourBytesOff}},
        EdgeCase{"RgbImageInAnR8BufferLeavesItBlack",
            {PixelLayout::Rgb8, {64, 64}, kPixelTypeR8, {64, 64}, Placement::kAligned}},
        EdgeCase{"MonoImageInAnRgbaBufferLeavesItBlack",
            {PixelLayout::Mono8, {64, 64}, kPixelTypeRGBA8, {64, 64}, Placement::kAligned}},
        EdgeCase{"PixelTypeNeverAnnouncedIsLeftAlone",
            {PixelLayout::Rgb8, {64, 64}, 0, {64, 64}, Placement::kAligned}}),
    EdgeCaseName);

enum class Stores { kCached, kStreaming };

TEST(PixelCopyTest, EveryExpansionPathMatchesThePlainLoopAtEverySizeAndAlignment)
{
    constexpr std::size_t kMaxPixels = 80;
    constexpr std::size_t kMaxOutOffset = 35; // every 4-byte step to a 32-byte boundary, and off it
    for (const ExpansionPath& path : ExpansionPaths()) {
        for (const Stores stores : {Stores::kCached, Stores::kStreaming}) {
            SCOPED_TRACE(
                std::string(path.name) + (stores == Stores::kStreaming ? " streaming" : " cached"));
            const ExpandFunction expand
                = stores == Stores::kStreaming ? path.expandStreaming : path.expand;
            for (std::size_t pixels = 0; pixels <= kMaxPixels; ++pixels) {
                for (std::size_t inOffset = 0; inOffset < 16; ++inOffset) {
                    // The pixels end where the source's allocation ends.
                    std::vector<uint8_t> source(inOffset + 3 * pixels);
                    for (std::size_t i = 0; i < source.size(); ++i) {
                        source[i] = static_cast<uint8_t>(7 + i * 13);
                    }
                    for (std::size_t outOffset = 0; outOffset <= kMaxOutOffset; ++outOffset) {
                        std::vector<uint8_t> fast(4 * kMaxPixels + 128, kGuard);
                        std::vector<uint8_t> plain(fast.size(), kGuard);
                        const std::size_t base
                            = (64 - reinterpret_cast<std::uintptr_t>(fast.data()) % 64) % 64;
                        expand(source.data() + inOffset, fast.data() + base + outOffset, pixels);
                        ExpandRgbToRgbaReference(
                            source.data() + inOffset, plain.data() + base + outOffset, pixels);
                        ASSERT_EQ(fast, plain)
                            << pixels << " pixels, offsets " << inOffset << "/" << outOffset;
                    }
                }
            }
        }
    }
    // The chosen path is the fastest one.
    std::vector<uint8_t> source(3 * kMaxPixels);
    std::iota(source.begin(), source.end(), uint8_t{7});
    std::vector<uint8_t> chosen(4 * kMaxPixels);
    std::vector<uint8_t> plain(chosen.size());
    ExpandRgbToRgba(source.data(), chosen.data(), kMaxPixels);
    ExpandRgbToRgbaReference(source.data(), plain.data(), kMaxPixels);
    EXPECT_EQ(chosen, plain);
}

TEST(PixelCopyTest, PlainLoopWritesRgbThenOpaqueAlpha)
{
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    uint8_t rgba[8] = {};
    ExpandRgbToRgbaReference(rgb, rgba, 2);
    EXPECT_EQ(
        std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// A Bayer image given to the copy is demosaiced, not read as RGB (which would
// read three bytes a pixel from an image of one): the copy and the demosaic
// write the same bytes. The image ends at its allocation's end, for ASan.
TEST(PixelCopyBayerTest, CopyOfABayerImageIsItsDemosaic)
{
    constexpr uint32_t kWidth = 37;
    constexpr uint32_t kHeight = 21;
    std::vector<uint8_t> raw(std::size_t{kWidth} * kHeight);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    const CameraImage image{raw.data(), kWidth, kHeight, PixelLayout::BayerGB8};
    std::vector<uint8_t> copied(std::size_t{40} * 24 * 4, 0xCC);
    std::vector<uint8_t> demosaiced(copied.size(), 0x33);
    CopyToHost(image, HostImage{copied.data(), 40, 24, kPixelTypeRGBA8});
    DemosaicToHost(image, HostImage{demosaiced.data(), 40, 24, kPixelTypeRGBA8});
    EXPECT_EQ(copied, demosaiced);
}

} // namespace
} // namespace kestrik::test
