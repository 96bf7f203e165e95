// What a frame reports of itself, whatever its status, and the picture the
// simulated devices draw, in colour, grey and the Bayer mosaics.

#include <algorithm>
#include <numeric>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::FrameFault;
using sim::PixelFormat;
using sim::StepResult;

// ---- Frame fields ---------------------------------------------------------------

// What the frame's one buffer held before the frame under test was written.
enum class Before { CompleteFrame, Nothing };

// What the buffer holds afterwards, in the test's frame numbers.
enum class Bytes {
    WholeImage, // the frame's image at its reported size
    PrefixOfLargerImage, // as much of the frame's image as the buffer holds
    FirstHalfThenEarlierFrame, // half the frame's image, then the earlier frame's bytes
    FirstHalf, // half the frame's image (the rest was never written)
};

// One row: what the buffer held before, the fault handed to step(), and what each getter and the
// buffer must then show. The frame number is not part of the row, because the test derives it from
// before: 1 after a complete frame, 0 otherwise.
struct FrameCase {
    const char* name;
    Before before;
    FrameFault fault;
    VmbFrameStatusType status;
    VmbUint32_t width;
    VmbUint32_t height;
    VmbUint32_t imageSize;
    VmbPixelFormatType format;
    Bytes bytes;
};

class SimFrameFieldsTest : public SimTest, public ::testing::WithParamInterface<FrameCase> { };

// 9216 bytes, one 64 by 48 picture at three bytes per pixel. It is also the most that any row
// compares, since all rows share the one buffer.
constexpr VmbUint32_t kBuffer = 64 * 48 * 3;

// Renders the RGB8 picture of a frame without any camera, as the reference for the bytes a frame
// delivered. The braces widen width to size_t before the multiplication, so the product is not
// formed in 32 bits.
std::vector<uint8_t> picture(uint64_t number, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> image(std::size_t{width} * height * 3);
    Runtime::renderFrame(number, width, height, PixelFormat::Rgb8Packed, image.data());
    return image;
}

TEST_P(SimFrameFieldsTest, GettersSucceedAndReportWhatTheCLayerWrote)
{
    const FrameCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    spec.announceLimit = 1; // every step fills the same buffer
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    uint64_t number = 0;
    // Fills the buffer with the known frame 0 first, so that fields and bytes left over from it
    // can be recognised after the frame under test.
    if (c.before == Before::CompleteFrame) {
        ASSERT_EQ(runtime().step(0), StepResult::Delivered);
        // The only announced frame is in the test's hands now and must go back to the queue before
        // the next step can fill it.
        ASSERT_EQ(camera->QueueFrame(observer->kept().front()), VmbErrorSuccess);
        // Empties the list so that front() below is the entry the step under test added.
        observer->dropKept();
        number = 1;
    }
    ASSERT_EQ(runtime().step(0, c.fault), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();

    // Width, height, size, format and id start at values that no row expects, so a getter that
    // returned success without writing its argument would be noticed.
    VmbFrameStatusType status = VmbFrameStatusComplete;
    VmbUint32_t width = 1;
    VmbUint32_t height = 1;
    VmbUint32_t imageSize = 1;
    VmbPixelFormatType format = VmbPixelFormatMono8;
    VmbUint64_t id = 99;
    VmbUchar_t* image = nullptr;
    ASSERT_EQ(frame->GetReceiveStatus(status), VmbErrorSuccess);
    ASSERT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    ASSERT_EQ(frame->GetHeight(height), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImageSize(imageSize), VmbErrorSuccess);
    ASSERT_EQ(frame->GetPixelFormat(format), VmbErrorSuccess);
    ASSERT_EQ(frame->GetFrameID(id), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(imageSize, c.imageSize);
    EXPECT_EQ(format, c.format);
    // Frames that arrive incomplete or too small are numbered too: the faulty frame is 1 after the
    // complete frame 0, and 0 when it is the first.
    EXPECT_EQ(id, number);
    // Stops the test here on null, because the comparison at the end reads through this pointer.
    ASSERT_NE(image, nullptr);

    std::vector<uint8_t> expected;
    switch (c.bytes) {
    case Bytes::WholeImage:
        // Rendered at the reported size, so for 32 by 24 only the first 2304 bytes are compared
        // and the rest of the buffer is left out.
        expected = picture(number, c.width, c.height);
        break;
    case Bytes::PrefixOfLargerImage:
        // The 80 by 60 picture takes 14400 bytes and is cut to the buffer's 9216. Its rows keep
        // their 240 bytes, so the buffer ends within row 38 of the larger picture.
        expected = picture(number, c.fault.width, c.fault.height);
        expected.resize(kBuffer);
        break;
    case Bytes::FirstHalfThenEarlierFrame: {
        // Starts from the whole earlier picture and overwrites its first 4608 bytes, which are 24
        // rows of 192 bytes. This needs number to be at least 1, which holds because the rows that
        // use it start from a complete frame. The size is fixed at 64 by 48, as the reported one
        // may be garbage.
        expected = picture(number - 1, 64, 48);
        const std::vector<uint8_t> now = picture(number, 64, 48);
        std::copy(now.begin(), now.begin() + kBuffer / 2, expected.begin());
        break;
    }
    case Bytes::FirstHalf:
        expected = picture(number, 64, 48);
        // Cuts the reference to 4608 bytes so that nothing is claimed about the half that was
        // never written.
        expected.resize(kBuffer / 2);
        break;
    }
    // The length of expected decides how many bytes of the frame are read, so each case above must
    // keep it within the buffer.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image));
}

constexpr VmbPixelFormatType kRgb8 = VmbPixelFormatRgb8;
// The format reported by a buffer that has not yet been filled by a complete frame.
constexpr VmbPixelFormatType kNone = static_cast<VmbPixelFormatType>(0);
constexpr auto kStale = sim::IncompleteFields::Stale;
constexpr auto kGarbage = sim::IncompleteFields::Garbage;

// A fault lists status, width, height and what the fields of an incomplete frame hold; members
// left out keep their defaults, so {} is an ordinary frame. The garbage row reports 9216 + 65536 =
// 74752 bytes, far more than the buffer holds, while the bytes themselves are the same as in the
// stale row.
INSTANTIATE_TEST_SUITE_P(Faults, SimFrameFieldsTest,
    ::testing::Values(FrameCase{"Complete", Before::CompleteFrame, {}, VmbFrameStatusComplete, 64,
                          48, kBuffer, kRgb8, Bytes::WholeImage},
        FrameCase{"Smaller", Before::CompleteFrame, {VmbFrameStatusComplete, 32, 24},
            VmbFrameStatusComplete, 32, 24, 32 * 24 * 3, kRgb8, Bytes::WholeImage},
        // The reported size does not fit the image size.
        FrameCase{"Oversized", Before::CompleteFrame, {VmbFrameStatusComplete, 80, 60},
            VmbFrameStatusComplete, 80, 60, kBuffer, kRgb8, Bytes::PrefixOfLargerImage},
        FrameCase{"IncompleteKeepsStaleFields", Before::CompleteFrame,
            {VmbFrameStatusIncomplete, 0, 0, kStale}, VmbFrameStatusIncomplete, 64, 48, kBuffer,
            kRgb8, Bytes::FirstHalfThenEarlierFrame},
        FrameCase{"IncompleteWithGarbageFields", Before::CompleteFrame,
            {VmbFrameStatusIncomplete, 0, 0, kGarbage}, VmbFrameStatusIncomplete, 65535, 65535,
            kBuffer + 65536, kRgb8, Bytes::FirstHalfThenEarlierFrame},
        // Fields of a buffer never filled completely: sizes 0, no format.
        FrameCase{"IncompleteFirstFill", Before::Nothing, {VmbFrameStatusIncomplete, 0, 0, kStale},
            VmbFrameStatusIncomplete, 0, 0, 0, kNone, Bytes::FirstHalf},
        FrameCase{"TooSmallFirstFill", Before::Nothing, {VmbFrameStatusTooSmall, 0, 0, kStale},
            VmbFrameStatusTooSmall, 0, 0, 0, kNone, Bytes::FirstHalf}),
    CaseName());

// ---- The picture ----------------------------------------------------------------

struct PictureCase {
    const char* name;
    PixelFormat format;
};

class SimPictureTest : public ::testing::TestWithParam<PictureCase> { };

constexpr uint32_t kWidth = 128;
// The rows sampled below depend on this range: 20, 45, 130 and 139 all lie outside it, so the
// moving square cannot disturb them.
constexpr uint32_t kHeight = 160; // the moving square covers rows 48 to 111

TEST_P(SimPictureTest, FlipAndMirrorShowAndEveryFrameIsStamped)
{
    const std::size_t bpp = sim::bytesPerPixel(GetParam().format);
    const std::size_t rowBytes = kWidth * bpp;
    std::vector<uint8_t> image(rowBytes * kHeight);
    std::vector<uint8_t> next(image.size());
    // Two neighbouring frame numbers, so that the last check sees what a single step changes.
    Runtime::renderFrame(5, kWidth, kHeight, GetParam().format, image.data());
    Runtime::renderFrame(6, kWidth, kHeight, GetParam().format, next.data());
    EXPECT_EQ(Runtime::frameNumberOf(image.data()), 5U);
    EXPECT_EQ(Runtime::frameNumberOf(next.data()), 6U);

    // Returns all bytes of one pixel, three for Rgb8 and one for Mono8, so the same comparisons
    // serve both formats. In Rgb8 the pixel (20, 20) starts at byte 20 * 384 + 60 = 7740.
    const auto pixel = [&](uint32_t x, uint32_t y) {
        return std::vector<uint8_t>(
            image.begin() + y * rowBytes + x * bpp, image.begin() + y * rowBytes + (x + 1) * bpp);
    };
    // The parentheses matter: they give bpp bytes of 255, where braces would give a list of two
    // elements.
    const std::vector<uint8_t> white(bpp, 255);
    // The square near the top-left corner, and nothing like it in the others.
    EXPECT_EQ(pixel(20, 20), white);
    // The mirror positions of (20, 20) are column 127 - 20 = 107 and row 159 - 20 = 139. A white
    // square at one of them would hide a flip, a mirroring or both together.
    EXPECT_NE(pixel(kWidth - 21, 20), white);
    EXPECT_NE(pixel(20, kHeight - 21), white);
    EXPECT_NE(pixel(kWidth - 21, kHeight - 21), white);

    std::vector<uint8_t> flipped(image.size());
    std::vector<uint8_t> mirrored(image.size());
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Moves whole rows, so row 0 lands in row 159 and the order of the pixels within a row
        // stays.
        std::copy_n(&image[y * rowBytes], rowBytes, &flipped[(kHeight - 1 - y) * rowBytes]);
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Moves whole pixels rather than bytes. Reversing the bytes would also swap the colour
            // channels, and the images would then differ for the wrong reason.
            std::copy_n(&image[y * rowBytes + x * bpp], bpp,
                &mirrored[y * rowBytes + (kWidth - 1 - x) * bpp]);
        }
    }
    EXPECT_NE(flipped, image);
    EXPECT_NE(mirrored, image);
    // Darker at the top than at the bottom, in every column of bars.
    const auto rowSum = [&](uint32_t y) {
        return std::accumulate(&image[y * rowBytes], &image[(y + 1) * rowBytes], 0L);
    };
    EXPECT_LT(rowSum(45), rowSum(kHeight - 1));

    // Off the squares, every byte of a row changes from frame to frame.
    const uint32_t freeRow = 130;
    // Goes byte by byte, because comparing whole rows would already pass with one changed byte. In
    // Rgb8 it covers bytes 49920 to 50303.
    for (std::size_t i = freeRow * rowBytes; i < (freeRow + 1) * rowBytes; ++i) {
        ASSERT_NE(image[i], next[i]) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SimPictureTest,
    ::testing::Values(
        PictureCase{"Rgb8", PixelFormat::Rgb8Packed}, PictureCase{"Mono8", PixelFormat::Mono8}),
    CaseName());

// ---- Bayer frames ---------------------------------------------------------------

struct BayerCase {
    // Serves twice: as the name of the test and as the text written to the PixelFormat feature, so
    // it must be spelled like the entry.
    const char* name;
    PixelFormat format;
    VmbPixelFormatType code;
    // The colours of the first two pixels of row 0, then of row 1.
    const char* tile;
};

class BayerFrameTest : public SimTest, public ::testing::WithParamInterface<BayerCase> { };

TEST_P(BayerFrameTest, FramesReportTheirCodeAndCarryTheMosaicOfTheColourPicture)
{
    const BayerCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    spec.colour = sim::ColourName::None;
    spec.bayerFormats = {c.format};
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    ASSERT_EQ(feature(camera, "PixelFormat")->SetValue(c.name), VmbErrorSuccess);
    TestObserver* observer = start(camera, keepFrame);
    // Frame 1: its stamp is not all zero bytes.
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // Both frames were kept, so the last one is frame 1, the number that the reference pictures
    // below are rendered with.
    const FramePtr frame = observer->kept().back();

    VmbPixelFormatType format = VmbPixelFormatRgb8;
    VmbUint32_t width = 0;
    VmbUint32_t height = 0;
    VmbUint32_t imageSize = 0;
    VmbUchar_t* image = nullptr;
    ASSERT_EQ(frame->GetPixelFormat(format), VmbErrorSuccess);
    ASSERT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    ASSERT_EQ(frame->GetHeight(height), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImageSize(imageSize), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    EXPECT_EQ(format, c.code);
    EXPECT_EQ(width, 64U);
    EXPECT_EQ(height, 48U);
    EXPECT_EQ(imageSize, 64U * 48U);
    EXPECT_EQ(sim::pixelFormatCode(c.format), c.code);
    EXPECT_EQ(sim::bytesPerPixel(c.format), 1U);

    // The full colour picture of the same frame, from which the mosaic takes one of the three
    // channels at each pixel.
    const std::vector<uint8_t> colour = picture(1, 64, 48);
    std::vector<uint8_t> expected(64 * 48);
    for (std::size_t y = 0; y < 48; ++y) {
        for (std::size_t x = 0; x < 64; ++x) {
            // The row's parity picks the half of the tile and the column's parity the letter in
            // it. With "GRBG", pixel (1, 0) has index 1, an R, and pixel (0, 1) has index 2, a B.
            const char site = c.tile[(y % 2) * 2 + x % 2];
            // The position in "RGB" is the byte offset inside an RGB8 pixel: R is 0, G is 1, B is
            // 2. For the R at pixel (1, 0) the value is therefore colour[3].
            const std::size_t channel = std::string("RGB").find(site);
            expected[y * 64 + x] = colour[(y * 64 + x) * 3 + channel];
        }
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(image, image + expected.size()), expected);
    // What tests of the plug-in compute the raw bytes with.
    std::vector<uint8_t> rendered(expected.size());
    // Renders the mosaic directly, without a camera, and must give the same bytes as the delivered
    // frame.
    Runtime::renderFrame(1, 64, 48, c.format, rendered.data());
    EXPECT_EQ(rendered, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BayerFrameTest,
    ::testing::Values(BayerCase{"BayerGR8", PixelFormat::BayerGR8, VmbPixelFormatBayerGR8, "GRBG"},
        BayerCase{"BayerRG8", PixelFormat::BayerRG8, VmbPixelFormatBayerRG8, "RGGB"},
        BayerCase{"BayerGB8", PixelFormat::BayerGB8, VmbPixelFormatBayerGB8, "GBRG"},
        BayerCase{"BayerBG8", PixelFormat::BayerBG8, VmbPixelFormatBayerBG8, "BGGR"}),
    CaseName());

} // namespace
} // namespace kestrik::test
