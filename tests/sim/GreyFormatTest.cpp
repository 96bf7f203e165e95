// The deeper grey formats of a simulated camera: the entries each family
// offers, the frames' codes and sizes, and the value of each pixel in the
// low bits of its two bytes (or packed, for Mono12Packed).

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::PixelFormat;
using sim::StepResult;
using SimGreyFormatTest = SimTest;

TEST_F(SimGreyFormatTest, EachFamilyListsItsEntriesAndTellsWhichAreAvailable)
{
    runtime().addCamera(CameraSpec::gige());
    CameraSpec usb = CameraSpec::usb();
    // Both cameras are in the runtime at once, so the second gets an id of its own.
    usb.id = "DEV_USB";
    runtime().addCamera(usb);
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 2U);
    // Tells two kinds of refusal apart. For a name that is no entry the availability query itself
    // fails; for an entry that is not available the query succeeds and answers false, and
    // GetValues leaves it out.
    struct Expected {
        std::vector<std::string> values;
        const char* notAnEntry;
        const char* entryNotAvailable;
    };
    // In the order of the cameras: GigE first, then USB. Mono12Packed and Mono16 each belong to
    // one family and are the unknown name for the other.
    const Expected expected[]
        = {{{"Mono8", "Mono10", "Mono12", "Mono12Packed", "Mono14"}, "Mono16", "RGB8Packed"},
            {{"Mono8", "Mono10", "Mono12", "Mono14", "Mono16"}, "Mono12Packed", "RGB8"}};
    for (std::size_t i = 0; i < 2; ++i) {
        // DEV_SIM0 (GigE) is listed before DEV_USB.
        ASSERT_EQ(cameras[i]->Open(VmbAccessModeFull), VmbErrorSuccess);
        const FeaturePtr format = feature(cameras[i], "PixelFormat");
        AVT::VmbAPI::StringVector values;
        ASSERT_EQ(format->GetValues(values), VmbErrorSuccess);
        EXPECT_EQ(values, expected[i].values);
        // Starts as true so that the false expected below must have been written by a call.
        bool available = true;
        EXPECT_EQ(
            format->IsValueAvailable(expected[i].notAnEntry, available), VmbErrorInvalidValue);
        ASSERT_EQ(
            format->IsValueAvailable(expected[i].entryNotAvailable, available), VmbErrorSuccess);
        EXPECT_FALSE(available);
        // Writing an entry that exists but is not available fails with the same code as asking
        // about an unknown name.
        EXPECT_EQ(format->SetValue(expected[i].entryNotAvailable), VmbErrorInvalidValue);
        // Mono14 is in both lists. The flag is false by now, so this also shows that the query
        // writes true.
        ASSERT_EQ(format->IsValueAvailable("Mono14", available), VmbErrorSuccess);
        EXPECT_TRUE(available);
    }
}

struct GreyCase {
    const char* name;
    // Builds the spec of the row's family; the test calls it with Sensor::Mono and then sets the
    // size.
    CameraSpec (*camera)(sim::Sensor);
    const char* value;
    VmbPixelFormatType code;
    // Significant bits of a value, used both for its upper limit and for the shift down to eight
    // bits.
    uint32_t bits;
    // True for two pixels in three bytes, false for two bytes per pixel.
    bool packed;
};

class SimGreyFrameTest : public SimTest, public ::testing::WithParamInterface<GreyCase> { };

TEST_P(SimGreyFrameTest, FramesCarryTheMono8PictureInTheHighBitsOfTheirValues)
{
    const GreyCase& c = GetParam();
    CameraSpec spec = c.camera(sim::Sensor::Mono);
    spec.width = 64;
    spec.height = 48;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    ASSERT_EQ(setText(camera, "PixelFormat", c.value), VmbErrorSuccess);
    // 4608 bytes when packed and 6144 otherwise. The PayloadSize feature and the frame's image
    // size must both agree with it.
    const VmbUint32_t bytes = c.packed ? 64 * 48 * 3 / 2 : 64 * 48 * 2;
    EXPECT_EQ(intOf(camera, "PayloadSize"), bytes);
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();
    VmbPixelFormatType code = VmbPixelFormatMono8;
    VmbUint32_t size = 0;
    VmbUchar_t* image = nullptr;
    ASSERT_EQ(frame->GetPixelFormat(code), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImageSize(size), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(size, bytes);

    std::vector<uint8_t> mono(64 * 48);
    // The step above delivered the camera's first frame, number 0, so the reference is rendered
    // with 0.
    Runtime::renderFrame(0, 64, 48, PixelFormat::Mono8, mono.data());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        uint32_t value = 0;
        if (c.packed) {
            // The division comes first, so both pixels of a pair find the same three bytes: pixels
            // 4 and 5 both start at byte 6.
            const uint8_t* pair = image + i / 2 * 3;
            // The outer bytes hold the high eight bits of the two pixels and the middle byte their
            // low four, the even pixel's in its lower half. The bytes AB 21 CD (hex) give AB1 and
            // CD2.
            value = i % 2 == 0 ? (uint32_t{pair[0]} << 4) | (pair[1] & 0xFU)
                               : (uint32_t{pair[2]} << 4) | (pair[1] >> 4);
        } else {
            value = uint32_t{image[2 * i]} | uint32_t{image[2 * i + 1]} << 8; // little-endian
        }
        // The bits above the value must be zero: a Mono10 value stays below 1024. Asserting stops
        // at the first bad pixel instead of reporting thousands.
        ASSERT_LT(value, 1U << c.bits) << "pixel " << i;
        // Drops the extra low bits, two of them for Mono10: hex 2A7 becomes A9. What those low
        // bits hold is not checked.
        ASSERT_EQ(value >> (c.bits - 8), mono[i]) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SimGreyFrameTest,
    ::testing::Values(
        GreyCase{"Mono10", CameraSpec::usb, "Mono10", VmbPixelFormatMono10, 10, false},
        GreyCase{"Mono12", CameraSpec::usb, "Mono12", VmbPixelFormatMono12, 12, false},
        GreyCase{"Mono14", CameraSpec::gige, "Mono14", VmbPixelFormatMono14, 14, false},
        GreyCase{"Mono16", CameraSpec::usb, "Mono16", VmbPixelFormatMono16, 16, false},
        GreyCase{"Mono12Packed", CameraSpec::gige, "Mono12Packed", VmbPixelFormatMono12Packed, 12,
            true}),
    CaseName());

TEST_F(SimGreyFormatTest, LayoutsHaveTheirCodesAndSizes)
{
    EXPECT_EQ(sim::pixelFormatCode(PixelFormat::Mono14), 0x01100025);
    // Nine pixels of two bytes. An odd pixel count is needed for the packed line below, where nine
    // pixels take 13.5 bytes.
    EXPECT_EQ(sim::imageBytes(PixelFormat::Mono16, 3, 3), 18U);
    EXPECT_EQ(sim::imageBytes(PixelFormat::Mono12Packed, 3, 3), 14U); // 9 pixels, rounded up
    EXPECT_EQ(sim::bytesPerPixel(PixelFormat::Mono10), 2U);
}

} // namespace
} // namespace kestrik::test
