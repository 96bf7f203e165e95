// A capture whose frames stop arriving although the camera is there: a
// free-running camera that delivers no frame for kFrameStallTimeout is
// restarted, and the node's warning says so until frames come again; a
// camera that waits for its trigger is left waiting.

#include <chrono>

#include "FrameWatch.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

sim::CameraSpec basicCamera() { return steppedCamera(); }

sim::CameraSpec usbCamera()
{
    sim::CameraSpec spec = sim::CameraSpec::usb(sim::Sensor::Colour);
    spec.frameRate = 0.0;
    return spec;
}

struct StallCase {
    const char* name;
    sim::CameraSpec (*camera)();
    const char* trigger; // "Trigger"
    bool restarted;
};

class FrameStallTest : public PluginTest, public ::testing::WithParamInterface<StallCase> {
protected:
    void frameAndCook()
    {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded);
    }
};

TEST_P(FrameStallTest, NoFrameForTheStallTimeRestartsAFreeRunningCapture)
{
    const StallCase& c = GetParam();
    simulator().addCamera(c.camera());
    create();
    host_->setParameter(kParTrigger, std::string(c.trigger));
    cook();
    cook();
    ASSERT_TRUE(top_->capturing());
    frameAndCook();
    lines();

    // Frames less than the stall time apart, however long the capture runs.
    timing_.advance(kFrameStallTimeout / 2);
    cook();
    frameAndCook();
    timing_.advance(kFrameStallTimeout * 3 / 4);
    cook();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(cooked_.info.warning, "");

    timing_.advance(kFrameStallTimeout);
    cook();
    if (c.restarted) {
        EXPECT_EQ(lines(),
            (Lines{"Frames stopped: restarting capture", "End capture", "Closed Camera",
                "Camera Found"}));
        EXPECT_EQ(cooked_.info.warning, "Frames stopped: restarting capture");
    } else {
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(cooked_.info.warning, "");
    }
    EXPECT_TRUE(top_->capturing());
    // Frames again: the warning is over.
    frameAndCook();
    EXPECT_EQ(cooked_.info.warning, "");
    EXPECT_TRUE(lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cameras, FrameStallTest,
    ::testing::Values(StallCase{"NoTriggerFeatures", basicCamera, "Camera", true},
        StallCase{"Freerun", usbCamera, "Freerun", true},
        StallCase{"SoftwareTrigger", usbCamera, "Software", false}),
    CaseName());

// How long the watch waits, from what the camera read back: the stall time,
// or three frame periods of a slower camera, and at most the longest stall
// time for a rate near 0 or an exposure near a double's limit.
struct WaitCase {
    const char* name;
    const char* frameRate; // Hz
    const char* exposureTime; // µs
    std::chrono::nanoseconds stalledAfter;
};

class FrameWaitTest : public ::testing::TestWithParam<WaitCase> { };

TEST_P(FrameWaitTest, StalledOnlyOnceTheWaitIsOver)
{
    const WaitCase& c = GetParam();
    FrameWatch watch;
    const ResetTiming::TimePoint start{};
    watch.Start(0, start, "", c.frameRate, c.exposureTime);
    EXPECT_FALSE(watch.Stalled(0, start + c.stalledAfter - std::chrono::milliseconds(1)));
    EXPECT_TRUE(watch.Stalled(0, start + c.stalledAfter));
}

INSTANTIATE_TEST_SUITE_P(ReadBacks, FrameWaitTest,
    ::testing::Values(WaitCase{"FastCamera", "30", "10000", kFrameStallTimeout},
        WaitCase{"NothingReadBack", "", "", kFrameStallTimeout},
        WaitCase{"SlowRate", "0.5", "", std::chrono::seconds(6)},
        WaitCase{"LongExposure", "30", "4000000", std::chrono::seconds(12)},
        WaitCase{"RateNearZero", "1e-310", "", kLongestFrameStall},
        WaitCase{"ExposureNearTheLimit", "30", "1.7e308", kLongestFrameStall},
        WaitCase{"InfiniteExposure", "30", "inf", kLongestFrameStall}),
    CaseName());

} // namespace
} // namespace kestrik::test
