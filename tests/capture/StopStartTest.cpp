// Stopping and starting capture on the same camera, as "Active" off and on
// does: the device's acquisition ends with the stop, nothing outlives the
// capture that made it, and the restart sets the format the first start set.

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;
using sim::StepResult;

class StopStartTest : public PluginTest { };

TEST_F(StopStartTest, ThousandCyclesWithAHeldFrameLeaveNothingAlive)
{
    simulator().addCamera(steppedCamera());
    simulator().setLogFrameCalls(false);
    create();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered); // held when the stop comes
        cook(0);
        ASSERT_FALSE(top_->capturing());
        ASSERT_EQ(sim::Runtime::liveFrames(), 0) << "cycle " << cycle;
        ASSERT_EQ(sim::Runtime::liveObservers(), 0) << "cycle " << cycle;
        ASSERT_FALSE(simulator().deviceAcquiring(0)) << "cycle " << cycle;
        cook(1);
        ASSERT_TRUE(top_->capturing()) << "cycle " << cycle;
    }
    lines();
    EXPECT_EQ(sim::Runtime::liveCameras(), 1) << "only the listed camera";
}

struct RestartCase {
    const char* name;
    sim::ColourName colour;
    Lines startLines;
    PixelFormat format;
    int32_t pixelType;
};

class RestartTest : public PluginTest, public ::testing::WithParamInterface<RestartCase> { };

// Off and on again: the same lines, the same pixel type and the same bytes as
// the first start, and frames reach the host again.
TEST_P(RestartTest, OffAndOnKeepsTheFormatAndDeliversAgain)
{
    const RestartCase& c = GetParam();
    sim::CameraSpec spec = steppedCamera();
    spec.colour = c.colour;
    simulator().addCamera(spec);
    create();
    Lines creation{"Vimba Startup!"};
    creation.insert(creation.end(), c.startLines.begin(), c.startLines.end());
    EXPECT_EQ(lines(), creation);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(top_->pixelType(), c.pixelType);
        EXPECT_EQ(simulator().pixelFormat(0), c.format);
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded);
        EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1, c.format), "");

        cook(0);
        EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
        EXPECT_FALSE(simulator().deviceAcquiring(0)) << "the stop ends the device's acquisition";
        cook(1);
        EXPECT_EQ(lines(), c.startLines);
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, RestartTest,
    ::testing::Values(RestartCase{"Rgb8Packed", sim::ColourName::Rgb8Packed, {"Camera Found"},
                          PixelFormat::Rgb8Packed, 1},
        // A newer camera names the same colour format "RGB8": no line of its own.
        RestartCase{"Rgb8", sim::ColourName::Rgb8, {"Camera Found"}, PixelFormat::Rgb8Packed, 1},
        RestartCase{"MonoOnly", sim::ColourName::None, {"Camera Found", "Set pixel format Mono8"},
            PixelFormat::Mono8, 3}),
    CaseName());

} // namespace
} // namespace kestrik::test
