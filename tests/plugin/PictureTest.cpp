// The picture the host shows, as the host cooks: whatever size the host
// chose and the camera has, the camera's top row at the top, anchored at the
// top-left, cut or padded with black, never a byte the cook did not write.

#include <string>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;

struct Size {
    uint32_t width;
    uint32_t height;
};

enum class Format { Colour, Mono };

struct PictureCase {
    Size host;
    Size camera;
    Format format;
};

std::string caseName(const ::testing::TestParamInfo<PictureCase>& param)
{
    const PictureCase& c = param.param;
    return "Host" + std::to_string(c.host.width) + "x" + std::to_string(c.host.height) + "_Camera"
        + std::to_string(c.camera.width) + "x" + std::to_string(c.camera.height)
        + (c.format == Format::Colour ? "_Colour" : "_Mono");
}

class PictureTest : public PluginTest, public ::testing::WithParamInterface<PictureCase> { };

TEST_P(PictureTest, HostShowsTheFrameUprightPlacedCutAndPadded)
{
    KESTRIK_INTERFACE_10_ONLY("the host's override of the output size");
    const PictureCase& c = GetParam();
    const bool colour = c.format == Format::Colour;
    sim::CameraSpec spec = steppedCamera(colour);
    spec.width = c.camera.width;
    spec.height = c.camera.height;
    simulator().addCamera(spec);
    hostOptions_.outputSize
        = host::OutputSize{static_cast<int32_t>(c.host.width), static_cast<int32_t>(c.host.height)};
    create();

    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(cooked_.width, static_cast<int32_t>(c.host.width));
    EXPECT_EQ(cooked_.height, static_cast<int32_t>(c.host.height));
    EXPECT_EQ(showsFrame(0, colour ? PixelFormat::Rgb8Packed : PixelFormat::Mono8, c.camera.width,
                  c.camera.height),
        "");
}

std::vector<PictureCase> pictureCases()
{
    std::vector<PictureCase> cases;
    for (const Size host : {Size{640, 512}, Size{1280, 1024}, Size{2560, 2048}, Size{1000, 700}}) {
        for (const Size camera :
            {Size{640, 480}, Size{1280, 1024}, Size{1936, 1216}, Size{1000, 1001}}) {
            for (const Format format : {Format::Colour, Format::Mono}) {
                cases.push_back({host, camera, format});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureTest, ::testing::ValuesIn(pictureCases()), caseName);

class PictureEdgeTest : public PluginTest { };

// With 30 frames a second and 60 cooks, half the cooks have no new frame:
// they name no block, and the host keeps the last picture.
TEST_F(PictureEdgeTest, CooksWithoutANewFrameNameNoBlockAndKeepTheLastPicture)
{
    simulator().addCamera(steppedCamera());
    create();
    for (uint64_t frame = 0; frame < 4; ++frame) {
        ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded) << "frame " << frame;
        EXPECT_EQ(showsFrame(frame), "");
        for (int idle = 0; idle < 2; ++idle) {
            cook();
            EXPECT_FALSE(cooked_.uploaded);
            EXPECT_FALSE(cooked_.uploaded);
            EXPECT_EQ(showsFrame(frame), "") << "the last picture stays";
        }
    }
    EXPECT_EQ(host_->counters().poisonedUploads, 0U);
    EXPECT_EQ(host_->counters().uploads, 4U);
}

// A cook on one host thread announces colour; before its execute, another
// host thread restarts capture on a camera that now only gives "Mono8" and a
// grey frame arrives. The first cook's buffers are sized for colour and the
// frame is not: it names no block, and the next cook shows the grey frame.
TEST_F(PictureEdgeTest, FormatChangeBetweenAnnouncementAndCookOnAnotherThreadNamesNoBlock)
{
    KESTRIK_INTERFACE_10_ONLY("the pixel type announced before execute");
    simulator().addCamera(steppedCamera(true));
    bool interleave = false;
    hostOptions_.beforeCall = [&](const char* call) {
        if (!interleave || std::string(call) != "execute") {
            return;
        }
        interleave = false;
        std::thread other([&] {
            host_->setParameter(kParActive, 0);
            host_->cook();
            simulator().configure(0, [](sim::CameraSpec& s) { s.colour = sim::ColourName::None; });
            host_->setParameter(kParActive, 1);
            host_->cook();
            ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
        });
        other.join();
    };
    create();
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    ASSERT_EQ(showsFrame(0), "");
    lines();

    interleave = true;
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::RGBA8Fixed);
    EXPECT_FALSE(cooked_.uploaded) << "a grey frame in a colour cook";
    EXPECT_EQ(
        lines(), (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"}));

    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::R8Fixed);
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1, PixelFormat::Mono8), "");
    EXPECT_EQ(host_->counters().poisonedUploads, 0U);
}

} // namespace
} // namespace kestrik::test
