// The Bayer demosaic into the host buffer: every form of it against a plain
// reference written here from the layouts' names (bilinear, rows and columns
// mirrored at the camera image's edges, a direction an image has no room in
// left out), placed as the host shows it, in every host layout (RGBA or BGRA,
// bottom row or top row first), with guard bytes around the host buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Demosaic.h"

namespace kestrik::test {
namespace {

enum class Layout { GR8, RG8, GB8, BG8 };

struct LayoutCase {
    Layout layout;
    PixelLayout format;
    const char* name; // the colours of the first two pixels of the first row
};

const LayoutCase kLayouts[] = {
    {Layout::GR8, PixelLayout::BayerGR8, "GR"},
    {Layout::RG8, PixelLayout::BayerRG8, "RG"},
    {Layout::GB8, PixelLayout::BayerGB8, "GB"},
    {Layout::BG8, PixelLayout::BayerBG8, "BG"},
};

const LayoutCase& CaseOf(Layout layout) { return kLayouts[static_cast<int>(layout)]; }

std::string NameOf(Layout layout) { return std::string("Bayer") + CaseOf(layout).name + "8"; }

// 0 red, 1 green, 2 blue: the channel a site's colour lands in.
int ChannelAt(Layout layout, long x, long y)
{
    const std::string name = CaseOf(layout).name;
    char colour = name[static_cast<std::size_t>(x % 2)];
    if (y % 2 == 1) {
        // The second row has green under red or blue and the remaining
        // colour under green.
        const char notGreen = name[0] == 'G' ? name[1] : name[0];
        colour = colour != 'G' ? 'G' : (notGreen == 'R' ? 'B' : 'R');
    }
    return colour == 'R' ? 0 : (colour == 'G' ? 1 : 2);
}

struct Camera {
    Layout layout;
    long width;
    long height;
    std::vector<uint8_t> bytes;

    uint8_t at(long x, long y) const { return bytes[static_cast<std::size_t>(y * width + x)]; }
    CameraImage image() const
    {
        return {bytes.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
            CaseOf(layout).format};
    }
};

enum class Content { Noise, Extremes };

Camera MakeCamera(Layout layout, long width, long height, Content content)
{
    Camera camera{layout, width, height, std::vector<uint8_t>(std::size_t(width * height))};
    std::mt19937 random(static_cast<unsigned>(width * 1009 + height * 31 + int(layout)));
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint8_t& b : camera.bytes) {
        const int value = byte(random);
        b = static_cast<uint8_t>(content == Content::Noise ? value : (value & 1) * 255);
    }
    return camera;
}

// Index i folded into [0, n) by the mirror that does not repeat the edge;
// none when the image has no second row or column to mirror onto.
std::optional<long> Mirror(long i, long n)
{
    if (i >= 0 && i < n) {
        return i;
    }
    if (n == 1) {
        return std::nullopt;
    }
    return i < 0 ? -i : 2 * (n - 1) - i;
}

// The camera image demosaiced, RGBA, top row first: a site's own channel is
// its sample; any other is the rounded mean of the samples of that colour
// among its eight neighbours, 0 with none.
std::vector<uint8_t> ReferenceRgba(const Camera& camera)
{
    std::vector<uint8_t> rgba(std::size_t(camera.width * camera.height) * 4);
    for (long y = 0; y < camera.height; ++y) {
        for (long x = 0; x < camera.width; ++x) {
            uint8_t* pixel = &rgba[std::size_t(y * camera.width + x) * 4];
            for (int channel = 0; channel < 3; ++channel) {
                if (ChannelAt(camera.layout, x, y) == channel) {
                    pixel[channel] = camera.at(x, y);
                    continue;
                }
                int sum = 0;
                int count = 0;
                for (long dy = -1; dy <= 1; ++dy) {
                    for (long dx = -1; dx <= 1; ++dx) {
                        const std::optional<long> nx = Mirror(x + dx, camera.width);
                        const std::optional<long> ny = Mirror(y + dy, camera.height);
                        if ((dx == 0 && dy == 0) || !nx || !ny
                            || ChannelAt(camera.layout, *nx, *ny) != channel) {
                            continue;
                        }
                        sum += camera.at(*nx, *ny);
                        ++count;
                    }
                }
                pixel[channel] = static_cast<uint8_t>(count == 0 ? 0 : (sum + count / 2) / count);
            }
            pixel[3] = 255;
        }
    }
    return rgba;
}

// The layouts of the host buffer: interface 10's (RGBA, bottom row first)
// and interface 11's (BGRA, top row first), and the two others the code
// allows.
struct HostLayout {
    const char* name;
    int32_t pixelType;
    HostRows rows;

    bool bgra() const { return pixelType == kPixelTypeBGRA8; }
    // The host row that holds picture row y of height rows.
    long rowOf(long y, long height) const
    {
        return rows == HostRows::TopFirst ? y : height - 1 - y;
    }
    // The host byte of a pixel that holds RGBA channel c.
    int byteOf(int channel) const
    {
        return bgra() && channel != 1 && channel != 3 ? 2 - channel : channel;
    }
};

const HostLayout kHostLayouts[] = {
    {"Rgba", kPixelTypeRGBA8, HostRows::BottomFirst},
    {"BgraTopFirst", kPixelTypeBGRA8, HostRows::TopFirst},
    {"RgbaTopFirst", kPixelTypeRGBA8, HostRows::TopFirst},
    {"Bgra", kPixelTypeBGRA8, HostRows::BottomFirst},
};

const HostLayout kInterface10 = kHostLayouts[0];

// What the host buffer must hold: the reference picture anchored top-left,
// cut, black beyond the camera, its rows and colours in the host's layout.
std::vector<uint8_t> ExpectedHost(
    const Camera& camera, long hostWidth, long hostHeight, const HostLayout& layout = kInterface10)
{
    const std::vector<uint8_t> picture = ReferenceRgba(camera);
    std::vector<uint8_t> host(std::size_t(hostWidth * hostHeight) * 4);
    for (long y = 0; y < hostHeight; ++y) {
        for (long x = 0; x < hostWidth; ++x) {
            uint8_t* out = &host[std::size_t(layout.rowOf(y, hostHeight) * hostWidth + x) * 4];
            if (x < camera.width && y < camera.height) {
                const uint8_t* rgba = &picture[std::size_t(y * camera.width + x) * 4];
                for (int channel = 0; channel < 4; ++channel) {
                    out[layout.byteOf(channel)] = rgba[channel];
                }
            } else {
                out[0] = out[1] = out[2] = 0;
                out[3] = 255;
            }
        }
    }
    return host;
}

constexpr std::size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;

// A host buffer with guard bytes on both sides, as the host hands it over,
// starting offset bytes into its storage (the vectorised forms pick their
// blocks by the buffer's alignment).
struct GuardedHost {
    GuardedHost(long w, long h, int32_t pixelType = kPixelTypeRGBA8, std::size_t offset = 0,
        HostRows hostRows = HostRows::BottomFirst)
        : width(w)
        , height(h)
        , type(pixelType)
        , rows(hostRows)
        , begin(kGuardBytes + offset)
        , size(std::size_t(w * h) * HostBytesPerPixel(pixelType))
        , storage(begin + size + kGuardBytes, kGuard)
    { }

    HostImage image()
    {
        return {storage.data() + begin, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
            type, rows};
    }
    std::vector<uint8_t> bytes() const
    {
        return {storage.begin() + long(begin), storage.begin() + long(begin + size)};
    }
    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < storage.size(); ++i) {
            if ((i < begin || i >= begin + size) && storage[i] != kGuard) {
                return false;
            }
        }
        return true;
    }

    long width;
    long height;
    int32_t type;
    HostRows rows;
    std::size_t begin;
    std::size_t size;
    std::vector<uint8_t> storage;
};

// Where two host buffers first differ, in the picture's coordinates.
std::string FirstDifference(const std::vector<uint8_t>& actual,
    const std::vector<uint8_t>& expected, long hostWidth, long hostHeight, const HostLayout& layout)
{
    static const char* const kChannels[] = {"R", "G", "B", "A"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            const long pixel = long(i / 4);
            std::ostringstream text;
            text << "picture pixel (" << pixel % hostWidth << ", "
                 << layout.rowOf(pixel / hostWidth, hostHeight) << ") "
                 << kChannels[layout.byteOf(int(i % 4))] << ": " << int(actual[i]) << ", expected "
                 << int(expected[i]);
            return text.str();
        }
    }
    return "none";
}

// One way of running the demosaic: a form of it, or the entry point.
struct DemosaicRun {
    std::string name;
    std::optional<WriteForm> form; // none: DemosaicToHost
    void demosaic(const CameraImage& image, const HostImage& host) const
    {
        if (form) {
            DemosaicToHostAs(*form, image, host);
        } else {
            DemosaicToHost(image, host);
        }
    }
};

// Every form of the demosaic (each instruction set, through the caches with
// and without fetching ahead, with streaming stores), and the entry point,
// which uses the one chosen for this processor.
std::vector<DemosaicRun> EveryForm()
{
    std::vector<DemosaicRun> runs;
    for (const WriteForm& form : DemosaicForms()) {
        runs.push_back({NameOf(form), form});
    }
    runs.push_back({"DemosaicToHost", std::nullopt});
    return runs;
}

// Runs every form on camera into a guarded host buffer of the given size and
// checks the whole buffer against the reference and the guards.
void ExpectEveryFormMatchesReference(const Camera& camera, long hostWidth, long hostHeight,
    const HostLayout& layout, std::size_t hostOffset = 0)
{
    const std::vector<uint8_t> expected = ExpectedHost(camera, hostWidth, hostHeight, layout);
    for (const DemosaicRun& form : EveryForm()) {
        GuardedHost host(hostWidth, hostHeight, layout.pixelType, hostOffset, layout.rows);
        form.demosaic(camera.image(), host.image());
        EXPECT_TRUE(host.guardsIntact()) << form.name;
        const std::vector<uint8_t> actual = host.bytes();
        EXPECT_TRUE(actual == expected)
            << form.name << ", " << NameOf(camera.layout) << " camera " << camera.width << "x"
            << camera.height << ", host " << layout.name << " " << hostWidth << "x" << hostHeight
            << " at offset " << hostOffset << ", first difference: "
            << FirstDifference(actual, expected, hostWidth, hostHeight, layout);
    }
}

// Camera and host sizes. The camera is wider than two 32-pixel blocks plus a
// 16-pixel one, and odd, so that every form runs its blocks, its remainder
// and both mirrored edges.
enum class Geometry {
    SameSize,
    HostLarger,
    HostSmaller, // cut inside a block: the edge shown is interpolated from beyond it
    HostWiderButShorter,
    HostNarrowerButTaller,
    SmallOdd,
    ThreePixelsWide,
    TwoByTwo,
    OnePixelWide,
    OnePixelHigh,
    OnePixel,
    NoCameraPixels,
    NoHostPixels,
};

struct GeometryCase {
    Geometry geometry;
    const char* name;
    long cameraWidth;
    long cameraHeight;
    long hostWidth;
    long hostHeight;
};

const GeometryCase kGeometries[] = {
    {Geometry::SameSize, "SameSize", 83, 21, 83, 21},
    {Geometry::HostLarger, "HostLarger", 83, 21, 100, 30},
    {Geometry::HostSmaller, "HostSmaller", 83, 21, 50, 10},
    {Geometry::HostWiderButShorter, "HostWiderButShorter", 83, 21, 91, 8},
    {Geometry::HostNarrowerButTaller, "HostNarrowerButTaller", 83, 21, 40, 27},
    {Geometry::SmallOdd, "SmallOdd", 5, 3, 7, 4},
    {Geometry::ThreePixelsWide, "ThreePixelsWide", 3, 4, 3, 4},
    {Geometry::TwoByTwo, "TwoByTwo", 2, 2, 3, 3},
    {Geometry::OnePixelWide, "OnePixelWide", 1, 9, 3, 12},
    {Geometry::OnePixelHigh, "OnePixelHigh", 70, 1, 64, 2},
    {Geometry::OnePixel, "OnePixel", 1, 1, 2, 2},
    {Geometry::NoCameraPixels, "NoCameraPixels", 0, 0, 9, 5},
    {Geometry::NoHostPixels, "NoHostPixels", 83, 21, 0, 0},
};

class DemosaicPlacementTest
    : public testing::TestWithParam<std::tuple<Layout, Geometry, HostLayout>> { };

TEST_P(DemosaicPlacementTest, EveryFormWritesTheReferencePictureAndNothingElse)
{
    const auto [layout, geometry, hostLayout] = GetParam();
    const GeometryCase& sizes = kGeometries[static_cast<int>(geometry)];
    const Camera camera = MakeCamera(layout, sizes.cameraWidth, sizes.cameraHeight, Content::Noise);
    ExpectEveryFormMatchesReference(camera, sizes.hostWidth, sizes.hostHeight, hostLayout);
    // The layouts themselves, read as the host shows the picture: wherever
    // the camera covers it, each pixel's own channel holds its raw byte, and
    // alpha is opaque (so every form, which matches the reference, keeps them).
    const std::vector<uint8_t> shown
        = ExpectedHost(camera, sizes.hostWidth, sizes.hostHeight, hostLayout);
    for (long y = 0; y < std::min(camera.height, sizes.hostHeight); ++y) {
        for (long x = 0; x < std::min(camera.width, sizes.hostWidth); ++x) {
            const uint8_t* pixel
                = &shown[std::size_t(hostLayout.rowOf(y, sizes.hostHeight) * sizes.hostWidth + x)
                    * 4];
            ASSERT_EQ(pixel[hostLayout.byteOf(ChannelAt(camera.layout, x, y))], camera.at(x, y))
                << "(" << x << ", " << y << ")";
            ASSERT_EQ(pixel[3], 255) << "(" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndSizes, DemosaicPlacementTest,
    testing::Combine(testing::Values(Layout::GR8, Layout::RG8, Layout::GB8, Layout::BG8),
        testing::Values(Geometry::SameSize, Geometry::HostLarger, Geometry::HostSmaller,
            Geometry::HostWiderButShorter, Geometry::HostNarrowerButTaller, Geometry::SmallOdd,
            Geometry::ThreePixelsWide, Geometry::TwoByTwo, Geometry::OnePixelWide,
            Geometry::OnePixelHigh, Geometry::OnePixel, Geometry::NoCameraPixels,
            Geometry::NoHostPixels),
        testing::ValuesIn(kHostLayouts)),
    [](const testing::TestParamInfo<std::tuple<Layout, Geometry, HostLayout>>& caseInfo) {
        return NameOf(std::get<0>(caseInfo.param)) + "_"
            + kGeometries[static_cast<int>(std::get<1>(caseInfo.param))].name + "_"
            + std::get<2>(caseInfo.param).name;
    });

// Every width across the block sizes and their remainders (wide enough for
// several streaming blocks between the edge blocks), a few heights, every
// 4-byte alignment of the host buffer within 32 bytes and an odd one,
// with random bytes and with bytes only 0 or 255 (the rounding's extremes).
const std::size_t kHostOffsets[] = {0, 3, 4, 8, 12, 16, 20, 24, 28};

class DemosaicWidthSweepTest
    : public testing::TestWithParam<std::tuple<Layout, Content, HostLayout>> { };

TEST_P(DemosaicWidthSweepTest, EveryFormMatchesTheReferenceAtEveryWidthAndAlignment)
{
    const auto [layout, content, hostLayout] = GetParam();
    for (long height : {1L, 2L, 3L, 6L}) {
        for (long width = 1; width <= 5 * 32 + 16 + 4; ++width) {
            const Camera camera = MakeCamera(layout, width, height, content);
            for (std::size_t offset : kHostOffsets) {
                ExpectEveryFormMatchesReference(camera, width, height, hostLayout, offset);
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemosaicWidthSweepTest,
    testing::Combine(testing::Values(Layout::GR8, Layout::RG8, Layout::GB8, Layout::BG8),
        testing::Values(Content::Noise, Content::Extremes), testing::ValuesIn(kHostLayouts)),
    [](const testing::TestParamInfo<std::tuple<Layout, Content, HostLayout>>& caseInfo) {
        return NameOf(std::get<0>(caseInfo.param))
            + (std::get<1>(caseInfo.param) == Content::Noise ? "_Noise_" : "_Extremes_")
            + std::get<2>(caseInfo.param).name;
    });

// A worked example, checked by hand, that pins the rounding and the mirror:
//   10 21 31       R G R
//   41 50 60       G B G
//   70 80 91       R G R
TEST(DemosaicTest, ThreeByThreeRG8IsInterpolatedAsWorkedOutByHand)
{
    const std::vector<uint8_t> bytes = {10, 21, 31, 41, 50, 60, 70, 80, 91};
    const CameraImage image{bytes.data(), 3, 3, PixelLayout::BayerRG8};
    // The picture's rows from the top, R, G, B (alpha 255). For example the
    // corner (0, 0): green from 21, 21 (column 1 on both sides) and 41, 41
    // (row 1 above and below), (124 + 2) / 4 = 31; blue from 50 four times.
    const uint8_t picture[3][3][3] = {
        {{10, 31, 50}, {21, 21, 50}, {31, 41, 50}},
        {{40, 41, 50}, {51, 51, 50}, {61, 60, 50}},
        {{70, 61, 50}, {81, 80, 50}, {91, 70, 50}},
    };
    std::vector<uint8_t> expected;
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) {
            expected.insert(expected.end(), picture[y][x], picture[y][x] + 3);
            expected.push_back(255);
        }
    }
    // Interface 11's layout: the rows from the top, B, G, R.
    std::vector<uint8_t> expectedTopFirstBgra;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            expectedTopFirstBgra.insert(expectedTopFirstBgra.end(),
                {picture[y][x][2], picture[y][x][1], picture[y][x][0], 255});
        }
    }
    for (const DemosaicRun& form : EveryForm()) {
        GuardedHost host(3, 3);
        form.demosaic(image, host.image());
        EXPECT_EQ(host.bytes(), expected) << form.name;
        GuardedHost topFirst(3, 3, kPixelTypeBGRA8, 0, HostRows::TopFirst);
        form.demosaic(image, topFirst.image());
        EXPECT_EQ(topFirst.bytes(), expectedTopFirstBgra) << form.name;
    }
}

// Calls outside the contract stay inside the buffer: a format that is not
// Bayer8 shows black, a destination of another pixel type is not touched.
enum class Mismatch { MonoCamera, MonoDestination };

class DemosaicMismatchTest : public testing::TestWithParam<Mismatch> { };

TEST_P(DemosaicMismatchTest, OnlyTheHostBufferIsWrittenAndOnlyInItsOwnLayout)
{
    const bool monoCamera = GetParam() == Mismatch::MonoCamera;
    Camera camera = MakeCamera(Layout::RG8, 40, 6, Content::Noise);
    CameraImage image = camera.image();
    if (monoCamera) {
        image.format = PixelLayout::Mono8;
    }
    const int32_t pixelType = monoCamera ? kPixelTypeRGBA8 : kPixelTypeR8;
    for (const DemosaicRun& form : EveryForm()) {
        GuardedHost host(40, 6, pixelType);
        form.demosaic(image, host.image());
        EXPECT_TRUE(host.guardsIntact()) << form.name;
        const std::vector<uint8_t> expected = monoCamera
            ? ExpectedHost(Camera{Layout::RG8, 0, 0, {}}, 40, 6)
            : std::vector<uint8_t>(40 * 6, kGuard);
        EXPECT_EQ(host.bytes(), expected) << form.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DemosaicMismatchTest,
    testing::Values(Mismatch::MonoCamera, Mismatch::MonoDestination),
    [](const testing::TestParamInfo<Mismatch>& caseInfo) {
        return caseInfo.param == Mismatch::MonoCamera ? std::string("MonoCamera")
                                                      : std::string("MonoDestination");
    });

} // namespace
} // namespace kestrik::test
