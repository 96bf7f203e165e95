// The size the operator asks the host for follows the camera it holds: the
// camera's "Width" and "Height" as read back after the start's writes, so
// that the host's picture is the camera's frame, whole. A camera without
// those features keeps 1280 x 1024, and a size the host chooses is honoured.

#include <string>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::FeatureFamily;
using sim::PixelFormat;
using sim::StepResult;

struct SizeCase {
    const char* name;
    FeatureFamily family;
    uint32_t cameraWidth;
    uint32_t cameraHeight;
    int32_t askedWidth; // what getOutputFormat asks for
    int32_t askedHeight;
};

sim::CameraSpec colourCamera(FeatureFamily family)
{
    sim::CameraSpec spec = steppedCamera();
    if (family == FeatureFamily::GigE) {
        spec = sim::CameraSpec::gige(sim::Sensor::Colour);
    } else if (family == FeatureFamily::Usb) {
        spec = sim::CameraSpec::usb(sim::Sensor::Colour);
    }
    spec.frameRate = 0.0;
    return spec;
}

class OutputSizeTest : public PluginTest, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(OutputSizeTest, HostPictureIsTheCamerasWholeFrame)
{
    const SizeCase& c = GetParam();
    sim::CameraSpec spec = colourCamera(c.family);
    spec.width = c.cameraWidth;
    spec.height = c.cameraHeight;
    simulator().addCamera(spec);
    create();
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    // Interface 10 asks the host for the camera's size; interface 11
    // uploads the frame at its own size.
    const int32_t width = kInterface >= 11 ? static_cast<int32_t>(c.cameraWidth) : c.askedWidth;
    const int32_t height = kInterface >= 11 ? static_cast<int32_t>(c.cameraHeight) : c.askedHeight;
    if (kInterface == 10) {
        ASSERT_TRUE(cooked_.askedForSize);
        EXPECT_EQ(cooked_.requested.width, c.askedWidth);
        EXPECT_EQ(cooked_.requested.height, c.askedHeight);
    }
    EXPECT_EQ(cooked_.width, width);
    EXPECT_EQ(cooked_.height, height);
    ASSERT_TRUE(cooked_.uploaded);
    const uint64_t frame = simulator().counts(0).produced - 1;
    // "RGB8Packed" and "RGB8" are the same bytes; a Basic camera's frame is
    // placed at the top left of 1280 x 1024, cut or padded.
    EXPECT_EQ(showsFrame(frame, PixelFormat::Rgb8Packed, c.cameraWidth, c.cameraHeight), "");
}

INSTANTIATE_TEST_SUITE_P(Cameras, OutputSizeTest,
    ::testing::Values(SizeCase{"GigeLarge", FeatureFamily::GigE, 1936, 1216, 1936, 1216},
        SizeCase{"GigeSmall", FeatureFamily::GigE, 640, 480, 640, 480},
        SizeCase{"GigeDefault", FeatureFamily::GigE, 1280, 1024, 1280, 1024},
        SizeCase{"UsbLarge", FeatureFamily::Usb, 1936, 1216, 1936, 1216},
        SizeCase{"UsbSmall", FeatureFamily::Usb, 640, 480, 640, 480},
        SizeCase{"UsbDefault", FeatureFamily::Usb, 1280, 1024, 1280, 1024},
        SizeCase{"BasicSmallKeepsTheDefault", FeatureFamily::Basic, 640, 480, 1280, 1024},
        SizeCase{"BasicLargeKeepsTheDefault", FeatureFamily::Basic, 1936, 1216, 1280, 1024}),
    CaseName());

class OutputSizeEdgeTest : public PluginTest { };

// The user's override: the host hands blocks of its own size, and the
// camera's frame is cut to them.
TEST_F(OutputSizeEdgeTest, HostChosenSizeIsHonoured)
{
    KESTRIK_INTERFACE_10_ONLY("the host's override of the output size");
    hostOptions_.outputSize = host::OutputSize{800, 600};
    sim::CameraSpec spec = colourCamera(FeatureFamily::GigE);
    spec.width = 1936;
    spec.height = 1216;
    simulator().addCamera(spec);
    create();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_EQ(cooked_.requested.width, 1936);
    EXPECT_EQ(cooked_.requested.height, 1216);
    EXPECT_EQ(cooked_.width, 800);
    EXPECT_EQ(cooked_.height, 600);
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(
        showsFrame(simulator().counts(0).produced - 1, PixelFormat::Rgb8Packed, 1936, 1216), "");
}

// While no camera is held the default size is asked for, and again after a
// camera of another size is let go.
TEST_F(OutputSizeEdgeTest, DefaultSizeWhileNoCameraIsHeld)
{
    KESTRIK_INTERFACE_10_ONLY("the size the operator asks for");
    sim::CameraSpec spec = colourCamera(FeatureFamily::GigE);
    spec.width = 640;
    spec.height = 480;
    simulator().addCamera(spec);
    create();
    cook();
    EXPECT_EQ(cooked_.requested.width, 640);
    EXPECT_EQ(cooked_.requested.height, 480);
    cook(0); // capture stops in this cook's execute
    cook(0);
    EXPECT_EQ(cooked_.requested.width, 1280);
    EXPECT_EQ(cooked_.requested.height, 1024);
    cook(1); // starts again in this cook's execute
    cook(1);
    EXPECT_EQ(cooked_.requested.width, 640);
    EXPECT_EQ(cooked_.requested.height, 480);
}

} // namespace
} // namespace kestrik::test
