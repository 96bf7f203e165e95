// "Format" "Mono16" ("Mono 16-bit"): the deepest grey the camera offers,
// "Mono16", else "Mono14", "Mono12", "Mono10", shown as R16Fixed with each
// value shifted up to fill the 16 bits, upright; a camera with none of them
// runs in "Mono8".

#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;
using sim::StepResult;

// The picture the host shows for a two-byte grey frame of the camera's whole
// sensor: each little-endian value shifted up by 16 less the format's bits,
// top row first.
ExpectedPicture greyPicture(
    uint64_t frameNumber, uint32_t width, uint32_t height, PixelFormat format)
{
    std::vector<uint8_t> image(sim::imageBytes(format, width, height));
    sim::Runtime::renderFrame(frameNumber, width, height, format, image.data());
    const unsigned shift = 16 - sim::significantBits(format);
    ExpectedPicture picture;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixelType = OP_CPUMemPixelType::R16Fixed;
    picture.bytes.resize(image.size());
    for (std::size_t i = 0; i + 1 < image.size(); i += 2) {
        const unsigned value = (unsigned{image[i]} | unsigned{image[i + 1]} << 8) << shift;
        picture.bytes[i] = static_cast<uint8_t>(value & 0xFF);
        picture.bytes[i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return picture;
}

enum class Camera { UsbMono, GigeMono, OnlyMono12, OnlyMono10 };

struct DepthCase {
    const char* name;
    Camera camera;
    PixelFormat format; // what the camera runs in
    const char* formatName;
};

sim::CameraSpec cameraOf(Camera camera)
{
    sim::CameraSpec spec
        = camera == Camera::UsbMono ? sim::CameraSpec::usb() : sim::CameraSpec::gige();
    if (camera == Camera::OnlyMono12) {
        spec.greyFormats = {PixelFormat::Mono12Packed, PixelFormat::Mono12};
    } else if (camera == Camera::OnlyMono10) {
        spec.greyFormats = {PixelFormat::Mono10};
    }
    spec.frameRate = 0.0;
    return spec;
}

class GreyDepthTest : public PluginTest, public ::testing::WithParamInterface<DepthCase> { };

TEST_P(GreyDepthTest, DeepestGreyShownAsR16ShiftedUpright)
{
    const DepthCase& c = GetParam();
    simulator().addCamera(cameraOf(c.camera));
    create();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Set pixel format Mono8"}));
    host_->setParameter(kParFormat, std::string("Mono16"));
    cook();
    cook();
    EXPECT_EQ(lines(),
        (Lines{"End capture", "Closed Camera", "Camera Found",
            std::string("Set pixel format ") + c.formatName}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().pixelFormat(0), c.format);
    EXPECT_EQ(top_->pixelType(), 100);

    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::R16Fixed);
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(pictureDifference(
                  shown(), greyPicture(simulator().counts(0).produced - 1, 1280, 1024, c.format)),
        "");
    EXPECT_EQ(host_->info().table[2], (std::vector<std::string>{"pixel_format", c.formatName}));
}

INSTANTIATE_TEST_SUITE_P(Cameras, GreyDepthTest,
    ::testing::Values(DepthCase{"Mono16OnUsb", Camera::UsbMono, PixelFormat::Mono16, "Mono16"},
        DepthCase{"Mono14OnGigeWithoutMono16", Camera::GigeMono, PixelFormat::Mono14, "Mono14"},
        DepthCase{"Mono12WhereOnlyItIsOffered", Camera::OnlyMono12, PixelFormat::Mono12, "Mono12"},
        DepthCase{"Mono10WhereOnlyItIsOffered", Camera::OnlyMono10, PixelFormat::Mono10, "Mono10"}),
    CaseName());

class GreyDepthFallbackTest : public PluginTest { };

// A colour camera with no two-byte grey: "Mono8", shown as R8.
TEST_F(GreyDepthFallbackTest, CameraWithoutDeepGreyRunsInMono8)
{
    sim::CameraSpec spec = sim::CameraSpec::gige(sim::Sensor::Colour);
    spec.frameRate = 0.0;
    simulator().addCamera(spec);
    create();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found"}));
    host_->setParameter(kParFormat, std::string("Mono16"));
    cook();
    cook();
    EXPECT_EQ(
        lines(), (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"}));
    EXPECT_EQ(simulator().pixelFormat(0), PixelFormat::Mono8);
    EXPECT_EQ(top_->pixelType(), 3);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1, PixelFormat::Mono8), "");
}

} // namespace
} // namespace kestrik::test
