// CopyToHost, and the copy in every form this processor can run (each
// instruction set, through the caches with and without fetching ahead, with
// streaming stores), against a reference written here from the placement
// rule, over a table of host and camera sizes, every format, both orders of
// the host's rows (interface 10's bottom row first, interface 11's top row
// first), both colour orders (RGBA, BGRA) and buffer addresses, with guard bytes around the host
// buffer and the camera image at the very end of its allocation (so that AddressSanitizer sees any
// read past it); and every form of the row kernels and of the RGB to RGBA expansion against the
// plain loop, byte for byte, at every size and alignment.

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
#include "RowCopy.h"

namespace kestrik::test {
namespace {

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
    HostRows rows = HostRows::BottomFirst;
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

std::size_t CameraBpp(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return 3;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return 2;
    default:
        return 1;
    }
}

std::size_t HostBpp(int32_t pixelType)
{
    switch (pixelType) {
    case kPixelTypeRGBA8:
    case kPixelTypeBGRA8:
        return 4;
    case kPixelTypeR8:
        return 1;
    case kPixelTypeR16:
        return 2;
    default:
        return 0;
    }
}

// The bits a two-byte grey layout holds; 0 for the others.
unsigned DepthOf(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Mono10:
        return 10;
    case PixelLayout::Mono12:
        return 12;
    case PixelLayout::Mono14:
        return 14;
    case PixelLayout::Mono16:
        return 16;
    default:
        return 0;
    }
}

// The host pixel type each camera format is shown in.
int32_t PixelTypeOf(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return kPixelTypeRGBA8;
    case PixelLayout::Mono8:
        return kPixelTypeR8;
    default:
        return kPixelTypeR16;
    }
}

const char* FormatName(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return "Rgb8";
    case PixelLayout::Mono8:
        return "Mono8";
    case PixelLayout::Mono10:
        return "Mono10";
    case PixelLayout::Mono12:
        return "Mono12";
    case PixelLayout::Mono14:
        return "Mono14";
    case PixelLayout::Mono16:
        return "Mono16";
    default:
        return "Bayer";
    }
}

// The host buffer as the rule gives it: the host's first row is the bottom
// of its picture (or its top, when the case says so), the camera's first row
// the top; the camera image sits at the top-left corner, cut where the host
// has no room; black (opaque in RGBA and BGRA) wherever the camera does not
// reach or cannot be shown in the pixel type.
std::vector<uint8_t> ExpectedHostBuffer(const CopyCase& c)
{
    const std::size_t bpp = HostBpp(c.hostPixelType);
    std::vector<uint8_t> expected(std::size_t{c.host.width} * c.host.height * bpp);
    if (bpp == 0) {
        return expected; // a buffer of no bytes
    }
    const unsigned depth = DepthOf(c.cameraFormat);
    const bool bgra = c.hostPixelType == kPixelTypeBGRA8;
    const bool shown
        = (c.cameraFormat == PixelLayout::Rgb8 && (c.hostPixelType == kPixelTypeRGBA8 || bgra))
        || (c.cameraFormat == PixelLayout::Mono8 && c.hostPixelType == kPixelTypeR8)
        || (depth != 0 && c.hostPixelType == kPixelTypeR16);
    for (uint32_t row = 0; row < c.host.height; ++row) {
        // From the top of the picture.
        const uint32_t y = c.rows == HostRows::TopFirst ? row : c.host.height - 1 - row;
        for (uint32_t x = 0; x < c.host.width; ++x) {
            uint8_t* pixel = &expected[(std::size_t{row} * c.host.width + x) * bpp];
            const bool covered = shown && x < c.camera.width && y < c.camera.height;
            if (bpp == 4) {
                // Red first in RGBA, last of the three in BGRA.
                pixel[bgra ? 2 : 0] = covered ? CameraByte(x, y, 0) : 0;
                pixel[1] = covered ? CameraByte(x, y, 1) : 0;
                pixel[bgra ? 0 : 2] = covered ? CameraByte(x, y, 2) : 0;
                pixel[3] = 255;
            } else if (bpp == 2) {
                // The camera's little-endian value moved up by 16 - depth
                // bits, what rises past bit 15 lost.
                const uint32_t raw
                    = covered ? uint32_t{CameraByte(x, y, 0)} + 256U * CameraByte(x, y, 1) : 0;
                const uint32_t value = (raw * (1U << (16 - depth))) % 65536U;
                pixel[0] = static_cast<uint8_t>(value % 256U);
                pixel[1] = static_cast<uint8_t>(value / 256U);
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
            const std::size_t pictureRow
                = c.rows == HostRows::TopFirst ? row : c.host.height - 1 - row;
            std::ostringstream out;
            out << "host row " << row << " (picture row " << pictureRow << "), x "
                << pixel % c.host.width << ", byte " << i % bpp << ": "
                << static_cast<int>(actual[i]) << " instead of " << static_cast<int>(expected[i]);
            return out.str();
        }
    }
    return "none";
}

// One copy into a guarded host buffer, checked against the rule and the
// guards.
void CheckCopyInto(const CopyCase& c, const uint8_t* camera, const std::vector<uint8_t>& expected,
    const std::string& form,
    void (*copy)(const void* context, const CameraImage&, const HostImage&), const void* context)
{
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

    copy(context, CameraImage{camera, c.camera.width, c.camera.height, c.cameraFormat},
        HostImage{host, c.host.width, c.host.height, c.hostPixelType, c.rows});

    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), host))
        << form << ", first difference: " << FirstDifference(c, host, expected);
    std::size_t guardsWritten = 0;
    for (const uint8_t* p = hostStorage.data(); p < host; ++p) {
        guardsWritten += *p != kGuard ? 1 : 0;
    }
    for (const uint8_t* p = host + expected.size(); p < hostStorage.data() + hostStorage.size();
         ++p) {
        guardsWritten += *p != kGuard ? 1 : 0;
    }
    EXPECT_EQ(guardsWritten, 0U) << form << ": bytes written outside the host buffer";
}

// CopyToHost and every form of the copy for the camera's format.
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
    // CopyToHost for a buffer of each use, whose stores it chooses by it.
    for (const HostUse use : {HostUse::kReadRightAfter, HostUse::kHandedOver}) {
        CheckCopyInto(
            c, camera, expected,
            use == HostUse::kHandedOver ? "CopyToHost, handed over"
                                        : "CopyToHost, read right after",
            [](const void* context, const CameraImage& image, const HostImage& host) {
                HostImage used = host;
                used.use = *static_cast<const HostUse*>(context);
                CopyToHost(image, used);
            },
            &use);
    }
    for (const WriteForm& form : CopyForms(c.cameraFormat)) {
        CheckCopyInto(
            c, camera, expected, NameOf(form),
            [](const void* context, const CameraImage& image, const HostImage& host) {
                CopyToHostAs(*static_cast<const WriteForm*>(context), image, host);
            },
            &form);
    }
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
// camera is cut, padded or both, in each direction. Some are as wide as a
// camera (a top-first copy of those is one run of pixels), one is exactly
// its size (as interface 11 asks for it).
const Size kHostSizes[]
    = {{640, 512}, {1280, 1024}, {2560, 2048}, {1000, 700}, {999, 1201}, {1601, 333}};
const Size kCameraSizes[] = {{640, 480}, {1280, 1024}, {1936, 1216}, {1000, 1001}};

// CopyToHost itself writes host buffers read right after the copy both
// through the caches and past them: only the largest reaches the size from
// which its stores stream.
static_assert(std::size_t{2560} * 2048 * 2 >= kStreamingBytes
    && std::size_t{999} * 1201 * 4 < kStreamingBytes);

// A camera format in a host pixel type it is shown in.
struct Shown {
    PixelLayout format;
    int32_t pixelType;
};

const Shown kShown[] = {
    {PixelLayout::Rgb8, kPixelTypeRGBA8},
    {PixelLayout::Rgb8, kPixelTypeBGRA8},
    {PixelLayout::Mono8, kPixelTypeR8},
    {PixelLayout::Mono10, kPixelTypeR16},
    {PixelLayout::Mono12, kPixelTypeR16},
    {PixelLayout::Mono14, kPixelTypeR16},
    {PixelLayout::Mono16, kPixelTypeR16},
};

const char* RowsName(HostRows rows)
{
    return rows == HostRows::TopFirst ? "TopFirst" : "BottomFirst";
}

using TableCase = std::tuple<Shown, HostRows, Size, Size, Placement>;

class PlacementTableTest : public ::testing::TestWithParam<TableCase> { };

TEST_P(PlacementTableTest, EveryHostPixelFollowsTheRuleAndNothingOutsideIsWritten)
{
    const auto [shown, rows, host, camera, placement] = GetParam();
    CheckCopy(CopyCase{shown.format, camera, shown.pixelType, host, placement, rows});
}

std::string TableCaseName(const ::testing::TestParamInfo<TableCase>& info)
{
    const auto [shown, rows, host, camera, placement] = info.param;
    return std::string(FormatName(shown.format))
        + (shown.pixelType == kPixelTypeBGRA8 ? "ToBgra" : "") + "_" + RowsName(rows) + "_Host"
        + SizeName(host) + "_Camera" + SizeName(camera) + "_" + PlacementName(placement);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlacementTableTest,
    ::testing::Combine(::testing::ValuesIn(kShown),
        ::testing::Values(HostRows::BottomFirst, HostRows::TopFirst),
        ::testing::ValuesIn(kHostSizes), ::testing::ValuesIn(kCameraSizes),
        ::testing::Values(Placement::kAligned, Placement::kFourBytesOff, Placement::kOneByteOff)),
    TableCaseName);

// Interface 11's own: the host buffer exactly the camera image's size, top
// row first, at the sizes of cameras users have and at odd ones (every
// kernel's remainder at the end of the one run), in every placement.
const Size kSameSizes[] = {{1936, 1216}, {5, 3}, {1, 1}, {77, 13}, {1023, 7}, {4096, 3}};

using SameSizeCase = std::tuple<Shown, Size, Placement>;

class TopFirstSameSizeTest : public ::testing::TestWithParam<SameSizeCase> { };

TEST_P(TopFirstSameSizeTest, EveryHostPixelFollowsTheRuleAndNothingOutsideIsWritten)
{
    const auto [shown, size, placement] = GetParam();
    CheckCopy(CopyCase{shown.format, size, shown.pixelType, size, placement, HostRows::TopFirst});
}

std::string SameSizeCaseName(const ::testing::TestParamInfo<SameSizeCase>& info)
{
    const auto [shown, size, placement] = info.param;
    return std::string(FormatName(shown.format))
        + (shown.pixelType == kPixelTypeBGRA8 ? "ToBgra" : "") + "_" + SizeName(size) + "_"
        + PlacementName(placement);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TopFirstSameSizeTest,
    ::testing::Combine(::testing::ValuesIn(kShown), ::testing::ValuesIn(kSameSizes),
        ::testing::Values(Placement::kAligned, Placement::kFourBytesOff, Placement::kOneByteOff)),
    SameSizeCaseName);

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
            {PixelLayout::Rgb8, {64, 64}, 2, {64, 64}, Placement::kAligned}},
        EdgeCase{"TopFirstPixelTypeNeverAnnouncedIsLeftAlone",
            {PixelLayout::Mono8, {64, 64}, 2, {64, 64}, Placement::kOneByteOff,
                HostRows::TopFirst}},
        EdgeCase{"TopFirstEmptyCameraImageLeavesBgraBlack",
            {PixelLayout::Rgb8, {0, 0}, kPixelTypeBGRA8, {33, 7}, Placement::kFourBytesOff,
                HostRows::TopFirst}},
        EdgeCase{"TopFirstCameraWithoutRowsLeavesR16Black",
            {PixelLayout::Mono12, {9, 0}, kPixelTypeR16, {33, 7}, Placement::kOneByteOff,
                HostRows::TopFirst}},
        EdgeCase{"TopFirstOneColumnCameraInAWideHost",
            {PixelLayout::Rgb8, {1, 40}, kPixelTypeBGRA8, {77, 20}, Placement::kOneByteOff,
                HostRows::TopFirst}},
        EdgeCase{"TopFirstOneRowHostOfAWideCamera",
            {PixelLayout::Mono8, {300, 3}, kPixelTypeR8, {257, 1}, Placement::kOneByteOff,
                HostRows::TopFirst}},
        EdgeCase{"TopFirstWideCameraCutInALargeHost",
            {PixelLayout::Rgb8, {2600, 2100}, kPixelTypeBGRA8, {2560, 2048},
                Placement::kFourBytesOff, HostRows::TopFirst}},
        EdgeCase{"TopFirstTwoByteGreyWideCameraCutInALargeHost",
            {PixelLayout::Mono14, {2600, 2100}, kPixelTypeR16, {2560, 2048}, Placement::kOneByteOff,
                HostRows::TopFirst}},
        EdgeCase{"MonoImageInABgraBufferLeavesItBlack",
            {PixelLayout::Mono8, {64, 64}, kPixelTypeBGRA8, {64, 64}, Placement::kAligned,
                HostRows::TopFirst}},
        EdgeCase{"TwoByteGreyImageInABgraBufferLeavesItBlack",
            {PixelLayout::Mono16, {64, 64}, kPixelTypeBGRA8, {64, 64}, Placement::kOneByteOff}},
        EdgeCase{"RgbImageInAnR8TopFirstBufferLeavesItBlack",
            {PixelLayout::Rgb8, {64, 64}, kPixelTypeR8, {64, 64}, Placement::kAligned,
                HostRows::TopFirst}},
        EdgeCase{"TwoByteGreyOnePixelEach",
            {PixelLayout::Mono12, {1, 1}, kPixelTypeR16, {1, 1}, Placement::kOneByteOff}},
        EdgeCase{"TwoByteGreyCameraWithoutRowsLeavesR16Black",
            {PixelLayout::Mono10, {9, 0}, kPixelTypeR16, {33, 7}, Placement::kOneByteOff}},
        EdgeCase{"TwoByteGreyOneRowHostOfAWideCamera",
            {PixelLayout::Mono14, {300, 3}, kPixelTypeR16, {257, 1}, Placement::kOneByteOff}},
        EdgeCase{"TwoByteGreyWideCameraCutInALargeHost",
            {PixelLayout::Mono16, {2600, 2100}, kPixelTypeR16, {2560, 2048},
                Placement::kFourBytesOff}},
        EdgeCase{"Mono8ImageInAnR16BufferLeavesItBlack",
            {PixelLayout::Mono8, {64, 64}, kPixelTypeR16, {64, 64}, Placement::kAligned}},
        EdgeCase{"TwoByteGreyImageInAnR8BufferLeavesItBlack",
            {PixelLayout::Mono16, {64, 64}, kPixelTypeR8, {64, 64}, Placement::kAligned}},
        EdgeCase{"TwoByteGreyImageInAnRgbaBufferLeavesItBlack",
            {PixelLayout::Mono10, {64, 64}, kPixelTypeRGBA8, {64, 64}, Placement::kFourBytesOff}},
        EdgeCase{"RgbImageInAnR16BufferLeavesItBlack",
            {PixelLayout::Rgb8, {64, 64}, kPixelTypeR16, {64, 64}, Placement::kOneByteOff}},
        EdgeCase{"BayerImageInAnR8BufferLeavesItBlack",
            {PixelLayout::BayerRG8, {64, 64}, kPixelTypeR8, {64, 64}, Placement::kAligned}}),
    EdgeCaseName);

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

// The row kernels of every format (colour in both orders), both kinds of
// store, with and without fetching ahead, against the plain ones, and their
// black fills likewise: every pixel count across a few vector steps, every
// source offset within a vector and every destination offset to a 32-byte
// boundary and off it. (The plain ones are checked against the reference of
// this file by the placement table.)
class RowKernelTest : public ::testing::TestWithParam<std::tuple<PixelLayout, ColourOrder>> { };

TEST_P(RowKernelTest, EveryKernelMatchesThePlainOneAtEverySizeAndAlignment)
{
    const auto [format, order] = GetParam();
    const std::size_t in = CameraBpp(format);
    const std::size_t out = HostBpp(PixelTypeOf(format));
    const std::vector<RowKernels> kernels = RowKernelsFor(format, order);
    ASSERT_FALSE(kernels.empty());
    ASSERT_STREQ(kernels.front().isa, "plain");
    const RowKernels& plain = kernels.front();
    constexpr std::size_t kMaxPixels = 80;
    constexpr std::size_t kMaxOutOffset = 35;
    // Room before the destination for the rows a kernel fetches ahead.
    constexpr std::size_t kAheadBytes = 4 * kMaxPixels + 64;
    std::vector<uint8_t> fast(kAheadBytes + 64 + out * kMaxPixels + kMaxOutOffset + 64);
    std::vector<uint8_t> reference(fast.size());
    const std::size_t base = kAheadBytes
        + (64 - reinterpret_cast<std::uintptr_t>(fast.data() + kAheadBytes) % 64) % 64;
    for (const RowKernels& k : kernels) {
        for (const Stores stores : {Stores::kCached, Stores::kStreaming}) {
            for (const bool fetching : {false, true}) {
                // What a kernel fetches ahead lies in the destination's
                // buffer, before it (the placement table has it fetch the
                // camera image ahead as well).
                Ahead ahead;
                if (fetching) {
                    ahead.out = -static_cast<std::ptrdiff_t>(kAheadBytes);
                }
                SCOPED_TRACE(std::string(k.isa)
                    + (stores == Stores::kStreaming ? " streaming" : " cached")
                    + (fetching ? " fetching ahead" : ""));
                const std::size_t s = StoresIndex(stores);
                for (std::size_t pixels = 0; pixels <= kMaxPixels; ++pixels) {
                    for (std::size_t inOffset = 0; inOffset < 16; ++inOffset) {
                        // The pixels end where the source's allocation ends.
                        std::vector<uint8_t> source(inOffset + in * pixels);
                        for (std::size_t i = 0; i < source.size(); ++i) {
                            source[i] = static_cast<uint8_t>(7 + i * 13 + i / 7);
                        }
                        for (std::size_t outOffset = 0; outOffset <= kMaxOutOffset; ++outOffset) {
                            std::fill(fast.begin(), fast.end(), kGuard);
                            std::fill(reference.begin(), reference.end(), kGuard);
                            uint8_t* const to = fast.data() + base + outOffset;
                            k.row[s](source.data() + inOffset, to, pixels, ahead);
                            plain.row[0](source.data() + inOffset,
                                reference.data() + base + outOffset, pixels, {});
                            ASSERT_EQ(fast, reference)
                                << pixels << " pixels, offsets " << inOffset << "/" << outOffset;
                            if (inOffset == 0) {
                                k.fill[s](to, pixels, ahead.out);
                                plain.fill[0](reference.data() + base + outOffset, pixels, 0);
                                ASSERT_EQ(fast, reference)
                                    << "black: " << pixels << " pixels, offset " << outOffset;
                            }
                        }
                    }
                }
                StoreFence();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RowKernelTest,
    ::testing::Values(std::tuple{PixelLayout::Rgb8, ColourOrder::kRgba},
        std::tuple{PixelLayout::Rgb8, ColourOrder::kBgra},
        std::tuple{PixelLayout::Mono8, ColourOrder::kRgba},
        std::tuple{PixelLayout::Mono10, ColourOrder::kRgba},
        std::tuple{PixelLayout::Mono12, ColourOrder::kRgba},
        std::tuple{PixelLayout::Mono14, ColourOrder::kRgba},
        std::tuple{PixelLayout::Mono16, ColourOrder::kRgba}),
    [](const ::testing::TestParamInfo<std::tuple<PixelLayout, ColourOrder>>& caseInfo) {
        return std::string(FormatName(std::get<0>(caseInfo.param)))
            + (std::get<1>(caseInfo.param) == ColourOrder::kBgra ? "ToBgra" : "");
    });

// The pixel types a camera format is shown in (colour in both orders), and
// no other: the cook shows a frame only when they match.
TEST(PixelCopyTest, EachFormatMatchesItsOwnPixelTypesOnly)
{
    const PixelLayout formats[] = {PixelLayout::Rgb8, PixelLayout::Mono8, PixelLayout::BayerRG8,
        PixelLayout::BayerGR8, PixelLayout::BayerGB8, PixelLayout::BayerBG8, PixelLayout::Mono10,
        PixelLayout::Mono12, PixelLayout::Mono14, PixelLayout::Mono16};
    const int32_t types[]
        = {kPixelTypeBGRA8, kPixelTypeRGBA8, 2, kPixelTypeR8, 4, 99, kPixelTypeR16, 101, -1};
    for (const PixelLayout format : formats) {
        for (const int32_t type : types) {
            const bool own = format == PixelLayout::Mono8 ? type == kPixelTypeR8
                : DepthOf(format) != 0                    ? type == kPixelTypeR16
                                       : type == kPixelTypeRGBA8 || type == kPixelTypeBGRA8;
            EXPECT_EQ(Matches(format, type), own)
                << FormatName(format) << " " << static_cast<int>(format) << " in type " << type;
        }
    }
    EXPECT_EQ(HostBytesPerPixel(kPixelTypeBGRA8), 4U);
    EXPECT_EQ(HostBytesPerPixel(kPixelTypeRGBA8), 4U);
    EXPECT_EQ(HostBytesPerPixel(kPixelTypeR8), 1U);
    EXPECT_EQ(HostBytesPerPixel(kPixelTypeR16), 2U);
    EXPECT_EQ(HostBytesPerPixel(2), 0U);
    EXPECT_EQ(CameraBytesPerPixel(PixelLayout::Mono10), 2U);
    EXPECT_EQ(CameraBytesPerPixel(PixelLayout::Mono16), 2U);
}

// A worked example of the shift, by hand: 0x0ABC in "Mono12" is 0xABC0; the
// bits above a format's depth are dropped, not carried.
TEST(PixelCopyTest, TwoByteGreyIsShiftedUpToSixteenBitsAsWorkedOutByHand)
{
    struct Case {
        PixelLayout format;
        uint8_t low;
        uint8_t high;
        uint8_t shownLow;
        uint8_t shownHigh;
    };
    const Case cases[] = {
        {PixelLayout::Mono10, 0xFF, 0x03, 0xC0, 0xFF}, // 0x03FF << 6
        {PixelLayout::Mono10, 0x01, 0xFC, 0x40, 0x00}, // 0xFC01 << 6, upper bits dropped
        {PixelLayout::Mono12, 0xBC, 0x0A, 0xC0, 0xAB}, // 0x0ABC << 4
        {PixelLayout::Mono14, 0x34, 0x12, 0xD0, 0x48}, // 0x1234 << 2
        {PixelLayout::Mono16, 0x34, 0x12, 0x34, 0x12}, // as it is
    };
    for (const Case& c : cases) {
        const uint8_t camera[2] = {c.low, c.high};
        for (const WriteForm& form : CopyForms(c.format)) {
            uint8_t host[2] = {0x55, 0x55};
            CopyToHostAs(
                form, CameraImage{camera, 1, 1, c.format}, HostImage{host, 1, 1, kPixelTypeR16});
            EXPECT_EQ(host[0], c.shownLow) << FormatName(c.format) << " " << NameOf(form);
            EXPECT_EQ(host[1], c.shownHigh) << FormatName(c.format) << " " << NameOf(form);
        }
    }
}

// The form CopyToHost chooses is one of those the table checks, for either
// use of the host buffer. A buffer handed over to another thread is written
// past the caches at every size wherever the processor has streaming stores
// (not by the demosaic, whose form does not depend on the use); one read
// right after the copy through them below kStreamingBytes.
TEST(PixelCopyTest, ChosenFormIsOneOfTheFormsCheckedAndStreamsWhatIsHandedOver)
{
    for (const PixelLayout format :
        {PixelLayout::Rgb8, PixelLayout::Mono8, PixelLayout::Mono12, PixelLayout::BayerRG8}) {
        const std::vector<WriteForm> forms = CopyForms(format);
        const bool streams = std::any_of(forms.begin(), forms.end(),
            [](const WriteForm& form) { return form.stores == Stores::kStreaming; });
        for (const std::size_t bytes :
            {std::size_t{4} << 10, std::size_t{5} << 20, std::size_t{21} << 20}) {
            for (const HostUse use :
                {HostUse::kReadRightAfter, HostUse::kHandedOver, HostUse::kKeptAfterCopy}) {
                const WriteForm chosenForm = ChosenCopyForm(format, bytes, use);
                const std::string chosen = NameOf(chosenForm);
                const char* const useName = use == HostUse::kHandedOver ? "handed over"
                    : use == HostUse::kKeptAfterCopy                    ? "kept after a copy"
                                                                        : "read right after";
                const std::string what = std::string(FormatName(format)) + ", "
                    + std::to_string(bytes) + " bytes, " + useName + ": " + chosen;
                bool listed = false;
                for (const WriteForm& form : forms) {
                    listed = listed || NameOf(form) == chosen;
                }
                EXPECT_TRUE(listed) << what;
                if (IsBayer8(format)) {
                    EXPECT_EQ(chosen, NameOf(ChosenDemosaicForm(bytes))) << what;
                } else if (streams) {
                    const bool streamed = use == HostUse::kHandedOver || bytes >= kStreamingBytes;
                    EXPECT_EQ(chosenForm.stores == Stores::kStreaming, streamed) << what;
                }
            }
        }
    }
}

// A worked example of interface 11's layout, by hand: a 2 x 2 "RGB8" image
// in a BGRA8 buffer whose first row is the top of the picture, in every form.
TEST(PixelCopyTest, RgbInATopFirstBgraBufferIsAsWorkedOutByHand)
{
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> expected
        = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};
    for (const WriteForm& form : CopyForms(PixelLayout::Rgb8)) {
        std::vector<uint8_t> host(16, 0x55);
        CopyToHostAs(form, CameraImage{rgb, 2, 2, PixelLayout::Rgb8},
            HostImage{host.data(), 2, 2, kPixelTypeBGRA8, HostRows::TopFirst});
        EXPECT_EQ(host, expected) << NameOf(form);
    }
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
// write the same bytes, in both host layouts and in every form. The image
// ends at its allocation's end, for ASan.
class PixelCopyBayerTest : public ::testing::TestWithParam<std::tuple<int32_t, HostRows>> { };

TEST_P(PixelCopyBayerTest, CopyOfABayerImageIsItsDemosaic)
{
    const auto [pixelType, rows] = GetParam();
    constexpr uint32_t kWidth = 37;
    constexpr uint32_t kHeight = 21;
    std::vector<uint8_t> raw(std::size_t{kWidth} * kHeight);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    const CameraImage image{raw.data(), kWidth, kHeight, PixelLayout::BayerGB8};
    std::vector<uint8_t> demosaiced(std::size_t{40} * 24 * 4, 0x33);
    DemosaicToHost(image, HostImage{demosaiced.data(), 40, 24, pixelType, rows});
    std::vector<uint8_t> copied(demosaiced.size(), 0xCC);
    CopyToHost(image, HostImage{copied.data(), 40, 24, pixelType, rows});
    EXPECT_EQ(copied, demosaiced);
    for (const WriteForm& form : CopyForms(image.format)) {
        std::fill(copied.begin(), copied.end(), uint8_t{0xCC});
        CopyToHostAs(form, image, HostImage{copied.data(), 40, 24, pixelType, rows});
        EXPECT_EQ(copied, demosaiced) << NameOf(form);
    }
}

INSTANTIATE_TEST_SUITE_P(HostLayouts, PixelCopyBayerTest,
    ::testing::Combine(::testing::Values(kPixelTypeRGBA8, kPixelTypeBGRA8),
        ::testing::Values(HostRows::BottomFirst, HostRows::TopFirst)),
    [](const ::testing::TestParamInfo<std::tuple<int32_t, HostRows>>& caseInfo) {
        return std::string(std::get<0>(caseInfo.param) == kPixelTypeBGRA8 ? "Bgra" : "Rgba") + "_"
            + (std::get<1>(caseInfo.param) == HostRows::TopFirst ? "TopFirst" : "BottomFirst");
    });

} // namespace
} // namespace kestrik::test
