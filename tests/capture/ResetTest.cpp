// The "Reset" pulse and the device reset behind it: the lines in order, the
// calls on the camera, and the state each failure leaves.

#include <chrono>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::PixelFormat;
using sim::ResetBehaviour;
using sim::StepResult;

class ResetTest : public PluginTest {
protected:
    void startCamera(CameraSpec spec)
    {
        simulator().addCamera(spec);
        create();
        ASSERT_TRUE(top_->capturing);
        lines();
        simulator().clearCalls();
        simulator().setLogFrameCalls(false);
    }

    // Names the host never pulses (undeclared ones) reach the operator only
    // by a direct call.
    void pulse(const char* name)
    {
        if (!host_->pulse(name)) {
            top_->pulsePressed(name, nullptr);
        }
    }

    // A new frame reaches the host buffer through the current observer.
    void expectFramesFlow(PixelFormat format = PixelFormat::Rgb8Packed)
    {
        ASSERT_TRUE(top_->capturing);
        const uint64_t next = simulator().counts(0).produced;
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_EQ(cooked_.location, 0);
        EXPECT_EQ(showsFrame(next, format), "");
    }
};

class IgnoredPulseTest : public ResetTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(IgnoredPulseTest, OnlyResetActs)
{
    startCamera(steppedCamera());
    pulse(GetParam());
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_FALSE(top_->resetting);
    expectFramesFlow();
}

INSTANTIATE_TEST_SUITE_P(
    Names, IgnoredPulseTest, ::testing::Values("Reset2", "reset", "Rese", "", "Active", "Reset "));

TEST_F(ResetTest, PulseWhileStoppedWritesOnlyResetPulsed)
{
    startCamera(steppedCamera());
    cook(0);
    lines();
    simulator().clearCalls();
    pulse("Reset");
    EXPECT_EQ(lines(), (Lines{"Reset pulsed"}));
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_TRUE(timing_.waits.empty());
}

struct SuccessCase {
    const char* name;
    bool colour;
    Lines lines;
};

class ResetSuccessTest : public ResetTest, public ::testing::WithParamInterface<SuccessCase> { };

TEST_P(ResetSuccessTest, LinesInOrderThenFramesThroughANewObserver)
{
    CameraSpec spec = steppedCamera(GetParam().colour);
    spec.offlineAfterReset = 2000ms; // back before the wait is over
    startCamera(spec);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered); // held across the reset

    pulse("Reset");
    EXPECT_EQ(lines(), GetParam().lines);
    EXPECT_EQ(timing_.waits, (std::vector<std::chrono::milliseconds>{2500ms}));
    EXPECT_TRUE(top_->capturing);
    EXPECT_FALSE(top_->resetting);

    const std::vector<std::string> calls = simulator().calls();
    const std::vector<std::string> expectedStart
        = {"GetFeatureByName(DEV_SIM0, DeviceReset)", "RunCommand(DeviceReset)",
            "IsCommandDone(DeviceReset)", "StopContinuousImageAcquisition(DEV_SIM0)",
            "Close(DEV_SIM0)", "GetCameras()", "GetID(DEV_SIM0)", "Open(DEV_SIM0, 1)"};
    ASSERT_GE(calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expectedStart.size()),
        expectedStart);
    EXPECT_EQ(simulator().commandDonePolls(), 2U);

    // The old observer and its held frame are gone; one new observer runs.
    EXPECT_EQ(sim::Runtime::liveObservers(), 1);
    EXPECT_NE(top_->observer.get(), nullptr);
    expectFramesFlow(GetParam().colour ? PixelFormat::Rgb8Packed : PixelFormat::Mono8);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ResetSuccessTest,
    ::testing::Values(SuccessCase{"Colour", true,
                          {"Reset pulsed", "Resetting device", "Reset done!", "End capture",
                              "Closed Camera", "Camera Found"}},
        SuccessCase{"Mono8Only", false,
            {"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
                "Camera Found", "Set pixel format Mono8"}}),
    CaseName());

TEST_F(ResetTest, NoDeviceResetFeatureKeepsCapturing)
{
    CameraSpec spec = steppedCamera();
    spec.hasDeviceReset = false;
    startCamera(spec);
    pulse("Reset");
    EXPECT_EQ(lines(), (Lines{"Reset pulsed", "Reset device: -3"}));
    EXPECT_TRUE(top_->capturing);
    EXPECT_FALSE(top_->resetting);
    EXPECT_TRUE(timing_.waits.empty());
    expectFramesFlow();
}

class CommandNeverDoneTest : public ResetTest,
                             public ::testing::WithParamInterface<ResetBehaviour> { };

TEST_P(CommandNeverDoneTest, TimesOutThenRestarts)
{
    CameraSpec spec = steppedCamera();
    spec.resetBehaviour = GetParam();
    startCamera(spec);
    pulse("Reset");
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset timed out", "End capture",
            "Closed Camera", "Camera Found"}));
    // The poll ran for the time limit: about one question per clock look.
    EXPECT_GT(simulator().commandDonePolls(), 1000U);
    EXPECT_LT(simulator().commandDonePolls(), 4000U);
    EXPECT_EQ(timing_.waits, (std::vector<std::chrono::milliseconds>{2500ms}));
    EXPECT_FALSE(top_->resetting);
    expectFramesFlow();
}

INSTANTIATE_TEST_SUITE_P(Behaviours, CommandNeverDoneTest,
    ::testing::Values(ResetBehaviour::NeverDone, ResetBehaviour::Errors));

TEST_F(ResetTest, DeviceOfflineLongerThanTheWaitRecoversOnALaterCook)
{
    CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 4000ms;
    startCamera(spec);
    pulse("Reset");
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Cannot find cameras!"}));
    EXPECT_FALSE(top_->capturing);
    EXPECT_FALSE(top_->resetting);

    cook(); // 2.5 s after the reset: still away
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    simulator().advanceClock(1500ms);
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    expectFramesFlow();
}

TEST_F(ResetTest, CookOnAnotherThreadDuringTheWaitReturnsAtOnce)
{
    startCamera(steppedCamera());
    host::CookReport during;
    timing_.onWait = [&] {
        std::thread other([&] { during = host_->cook(); });
        other.join();
    };
    pulse("Reset");
    EXPECT_TRUE(during.executed);
    EXPECT_EQ(during.location, -1);
    EXPECT_TRUE(during.reads.empty());
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Camera Found"}));
    expectFramesFlow();
}

// The product's own timing: the real 2500 ms pause between stop and restart.
TEST_F(ResetTest, EndToEndWithTheRealWait)
{
    simulator().reset(); // the real clock for the offline period too
    CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 1000ms;
    simulator().addCamera(spec);
    create(ResetTiming::System());
    lines();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host_->pulse("Reset"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2500ms);
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Camera Found"}));
    expectFramesFlow();
}

} // namespace
} // namespace kestrik::test
