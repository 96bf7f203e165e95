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
        ASSERT_TRUE(top_->capturing());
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
    // A pulse, and the reset it started run to its end on its worker.
    void pulseAndWait(const char* name)
    {
        pulse(name);
        awaitReset();
    }

    // A new frame reaches the host buffer through the current observer.
    void expectFramesFlow(PixelFormat format = PixelFormat::Rgb8Packed)
    {
        ASSERT_TRUE(top_->capturing());
        const uint64_t next = simulator().counts(0).produced;
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_TRUE(cooked_.uploaded);
        EXPECT_EQ(showsFrame(next, format), "");
    }
};

class IgnoredPulseTest : public ResetTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(IgnoredPulseTest, OnlyResetActs)
{
    startCamera(steppedCamera());
    pulseAndWait(GetParam());
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_FALSE(top_->resetting());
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
    pulseAndWait("Reset");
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
    top_->settle(); // interface 11: copied, waiting in a buffer of this capture

    pulseAndWait("Reset");
    EXPECT_EQ(lines(), GetParam().lines);
    EXPECT_EQ(timing_.pollPauses, 1); // done at the second question
    EXPECT_EQ(timing_.waits, (std::vector<std::chrono::milliseconds>{2500ms}));
    EXPECT_TRUE(top_->capturing());
    EXPECT_FALSE(top_->resetting());

    const std::vector<std::string> calls = simulator().calls();
    std::vector<std::string> expectedStart
        = {"GetFeatureByName(DEV_SIM0, DeviceReset)", "RunCommand(DeviceReset)",
            "IsCommandDone(DeviceReset)", "StopContinuousImageAcquisition(DEV_SIM0)"};
    for (const std::string& call : closeCalls()) {
        expectedStart.push_back(call);
    }
    for (const char* call : {"GetCameras()", "GetID(DEV_SIM0)", "GetID(DEV_SIM0)",
             "GetSerialNumber(DEV_SIM0)", "GetModel(DEV_SIM0)", "Open(DEV_SIM0, 1)"}) {
        expectedStart.emplace_back(call);
    }
    ASSERT_GE(calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expectedStart.size()),
        expectedStart);
    EXPECT_EQ(simulator().commandDonePolls(), 2U);

    // The old observer and its held frame are gone; one new observer runs.
    // (Interface 11's copier may still be copying the old capture's frame
    // when the stop comes; it lets go of the observer when that copy ends.)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sim::Runtime::liveObservers() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sim::Runtime::liveObservers(), 1);
    EXPECT_NE(top_->observer().get(), nullptr);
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
    pulseAndWait("Reset");
    EXPECT_EQ(lines(), (Lines{"Reset pulsed", "Reset device: -3"}));
    EXPECT_TRUE(top_->capturing());
    EXPECT_FALSE(top_->resetting());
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
    pulseAndWait("Reset");
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset timed out", "End capture",
            "Closed Camera", "Camera Found"}));
    // The poll ran for the time limit, pausing between questions: 3000 ms
    // of 10 ms pauses (and a millisecond a clock look) is about 270.
    EXPECT_GT(simulator().commandDonePolls(), 200U);
    EXPECT_LT(simulator().commandDonePolls(), 301U);
    EXPECT_EQ(static_cast<uint64_t>(timing_.pollPauses) + 1, simulator().commandDonePolls());
    EXPECT_EQ(timing_.waits, (std::vector<std::chrono::milliseconds>{2500ms}));
    EXPECT_FALSE(top_->resetting());
    expectFramesFlow();
}

INSTANTIATE_TEST_SUITE_P(Behaviours, CommandNeverDoneTest,
    ::testing::Values(ResetBehaviour::NeverDone, ResetBehaviour::Errors));

TEST_F(ResetTest, DeviceOfflineLongerThanTheWaitRecoversOnALaterCook)
{
    CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 4000ms;
    startCamera(spec);
    pulseAndWait("Reset");
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Cannot find cameras!"}));
    EXPECT_FALSE(top_->capturing());
    EXPECT_FALSE(top_->resetting());

    cook(); // 2.5 s after the reset: still away
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    simulator().advanceClock(1500ms);
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    expectFramesFlow();
}

// The node's camera unplugged during the reset's wait, another camera free:
// with "Camera" empty the restart takes the free camera, as at creation, and
// lets the claim on the gone one go; a named camera is waited for.
struct GoneCase {
    const char* name;
    const char* camera; // "Camera"
};

class GoneDuringTheWaitTest : public ResetTest, public ::testing::WithParamInterface<GoneCase> {
protected:
    // The row of the info table for that camera: its serial number, model
    // and state.
    std::string cameraRow(const char* id)
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (row.size() == 2 && row[0] == std::string("camera:") + id) {
                return row[1];
            }
        }
        return "?";
    }
};

TEST_P(GoneDuringTheWaitTest, RestartTakesTheNextFreeCameraUnlessOneIsNamed)
{
    const bool named = GetParam().camera[0] != '\0';
    startCamera(steppedCamera()); // DEV_SIM0
    simulator().addCamera(steppedCamera()); // DEV_SIM1, free
    simulator().waitForListNotifications();
    if (named) {
        host_->setParameter(kParCamera, std::string(GetParam().camera));
        cook(); // stopped
        cook(); // started on the named camera
        ASSERT_TRUE(simulator().isAcquiring(0));
    }
    cook();
    lines();
    ResetHold hold(timing_, kResetWait);
    pulse("Reset");
    hold.waitUntilHeld();
    simulator().unplug(0);
    simulator().waitForListNotifications();
    lines();
    hold.release();
    awaitReset();

    if (named) {
        EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
        for (int i = 0; i < 3; ++i) {
            cook();
            EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
        }
        EXPECT_FALSE(simulator().isOpen(1)) << "another camera taken in place of the named one";
        simulator().plug(0);
        simulator().waitForListNotifications();
        cook();
        EXPECT_EQ(lines(), (Lines{"Camera Found"}));
        expectFramesFlow();
        return;
    }
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_TRUE(simulator().isAcquiring(1));
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(1).produced - 1), "");
    // The gone camera's claim went with the new one: free once it is back.
    simulator().plug(0);
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(cameraRow("DEV_SIM0"), "SIM0, Simulated Camera, free");
    EXPECT_EQ(cameraRow("DEV_SIM1"), "SIM1, Simulated Camera, this node");
}

INSTANTIATE_TEST_SUITE_P(Cameras, GoneDuringTheWaitTest,
    ::testing::Values(GoneCase{"CameraEmpty", ""}, GoneCase{"CameraNamed", "DEV_SIM0"}),
    CaseName());

// ---- The reset on its worker, against the host's threads ----------------------

// Where a reset is held while the host acts: between two polls of the reset
// command (capture still runs), or in the wait before the restart (stopped).
enum class Phase { Poll, Wait };

TEST_F(ResetTest, PulseReturnsAtOnceAndCooksGoOnAtTheirRateMeanwhile)
{
    startCamera(steppedCamera());
    ResetHold hold(timing_, kResetWait);
    pulse("Reset"); // returns with the reset under way
    hold.waitUntilHeld();
    EXPECT_TRUE(top_->resetting());
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera"}));
    // Each cook returns while the worker waits: the host keeps the last
    // picture, and nothing starts.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::DeviceGone);
        cook();
        EXPECT_FALSE(cooked_.uploaded);
        EXPECT_TRUE(cooked_.executed);
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(callsNamed("Open").empty()) << "a cook started capture during the reset";
    hold.release();
    awaitReset();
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
    pulseAndWait("Reset");
    EXPECT_TRUE(during.executed);
    EXPECT_FALSE(during.uploaded);
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Camera Found"}));
    expectFramesFlow();
}

// What the host does while the reset is held in one of its phases, and what
// the node writes and holds afterwards.
enum class During { ActiveOff, SecondPulse, OtherCamera, Destroy };

struct InterruptCase {
    const char* name;
    Phase phase;
    During action;
    Lines lines; // written from the action on, once the reset has ended
    bool capturingAfter;
};

class ResetInterruptTest : public ResetTest,
                           public ::testing::WithParamInterface<InterruptCase> { };

TEST_P(ResetInterruptTest, EndsTheResetOnAFreeObjectAndRestartsOnlyWhenAsked)
{
    const InterruptCase& c = GetParam();
    startCamera(steppedCamera());
    CameraSpec second = steppedCamera();
    second.id = "DEV_SIM9"; // listed after the node's camera
    simulator().addCamera(second);
    ResetHold hold(timing_, c.phase == Phase::Poll ? kResetPollInterval : kResetWait);
    pulse("Reset");
    hold.waitUntilHeld();
    lines();

    switch (c.action) {
    case During::ActiveOff:
        cook(0);
        break;
    case During::SecondPulse:
        pulse("Reset");
        break;
    case During::OtherCamera:
        host_->setParameter(kParCamera, "DEV_SIM9");
        cook();
        break;
    case During::Destroy:
        // Interrupts the held pause and waits for the worker: never returns
        // while the worker could still touch the instance.
        destroy();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(simulator().startupCount(), 0);
        EXPECT_FALSE(simulator().isOpen(0));
        EXPECT_FALSE(simulator().deviceAcquiring(0));
        return; // TearDown checks that no frame or observer is left
    }
    if (c.action != During::SecondPulse) {
        // Ended without the hold's release: the action interrupted it.
        awaitReset();
    } else {
        EXPECT_TRUE(top_->resetting());
        hold.release();
        awaitReset();
    }
    EXPECT_EQ(lines(), c.lines);
    EXPECT_FALSE(top_->resetting());
    EXPECT_EQ(top_->capturing(), c.capturingAfter);
    EXPECT_EQ(callsNamed("RunCommand").size(), 1U);
    if (c.action == During::ActiveOff) {
        simulator().advanceClock(200ms); // the device is back from its reboot
        cook(1); // on again: a start from discovery
        EXPECT_EQ(lines(), (Lines{"Camera Found"}));
        expectFramesFlow();
    }
}

const Lines kStopped = {"End capture", "Closed Camera"};
INSTANTIATE_TEST_SUITE_P(Phases, ResetInterruptTest,
    ::testing::Values(
        InterruptCase{"ActiveOffWhilePolling", Phase::Poll, During::ActiveOff, kStopped, false},
        InterruptCase{"ActiveOffWhileWaiting", Phase::Wait, During::ActiveOff, {}, false},
        InterruptCase{"SecondPulseWhilePolling", Phase::Poll, During::SecondPulse,
            {"Reset pulsed", "Reset done!", "End capture", "Closed Camera", "Camera Found"}, true},
        InterruptCase{"SecondPulseWhileWaiting", Phase::Wait, During::SecondPulse,
            {"Reset pulsed", "Camera Found"}, true},
        InterruptCase{"OtherCameraWhilePolling", Phase::Poll, During::OtherCamera, kStopped, false},
        InterruptCase{"OtherCameraWhileWaiting", Phase::Wait, During::OtherCamera, {}, false},
        InterruptCase{"DestroyWhilePolling", Phase::Poll, During::Destroy,
            {"End capture", "Closed Camera", "Vimba shutdown!"}, false},
        InterruptCase{
            "DestroyWhileWaiting", Phase::Wait, During::Destroy, {"Vimba shutdown!"}, false}),
    CaseName());

// The product's own timing: the real 2500 ms pause between stop and restart,
// on the worker; the pulse returns before it.
TEST_F(ResetTest, EndToEndWithTheRealWait)
{
    simulator().reset(); // the real clock for the offline period too
    CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 1000ms;
    simulator().addCamera(spec);
    create(ResetTiming::System());
    lines();

    ASSERT_TRUE(host_->pulse("Reset"));
    EXPECT_TRUE(top_->resetting()) << "the pulse waited for the reset";
    awaitReset();
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Camera Found"}));
    expectFramesFlow();
}

// Destruction in the middle of the real wait cuts it short instead of
// sitting it out, and the reset starts nothing afterwards.
TEST_F(ResetTest, DestructionDuringTheRealWaitInterruptsIt)
{
    simulator().reset();
    simulator().addCamera(steppedCamera());
    create(ResetTiming::System());
    lines();
    ASSERT_TRUE(host_->pulse("Reset"));
    // Closed by the worker, which then waits; the destruction takes the
    // session's lock after the close either way.
    while (simulator().isOpen(0)) {
        std::this_thread::sleep_for(1ms);
    }
    const auto start = std::chrono::steady_clock::now();
    destroy();
    // Far below the 2500 ms the wait would have taken, however loaded the
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(callsNamed("StartContinuousImageAcquisition").size(), 1U); // creation only
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// ---- What changes while a reset is under way ---------------------------------

// One setting changed by a cook inside the reset's window, between the pulse
// and the end of the reset. The node starts with 'before' (each case's item
// set apart from its default), and each attempt flips it to the other value:
// whichever way the reset ends, the camera has the value of the last cook.
struct WindowCase {
    const char* name;
    void (*prepare)(host::HostEmulator& node); // before creation's first cook
    void (*set)(host::HostEmulator& node, bool flipped);
    // "" when the camera has what set asked for.
    std::string (*camera)(bool flipped);
};

std::string featureIs(const char* feature, const std::string& expected)
{
    const std::string value = simulator().featureValue(0, feature);
    return value == expected ? "" : std::string(feature) + " is " + value + ", not " + expected;
}

class ResetWindowTest : public ResetTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // A colour camera of the USB family that takes every write while it
    // streams, and whose "DeviceReset" cannot run.
    static CameraSpec unresettable()
    {
        CameraSpec spec = CameraSpec::usb(sim::Sensor::Colour);
        spec.frameRate = 0.0;
        spec.hasDeviceReset = false;
        spec.locks.triggerMode = false;
        spec.locks.frameRateEnable = false;
        return spec;
    }
};

TEST_P(ResetWindowTest, ChangeReadDuringTheResetReachesTheCamera)
{
    const WindowCase& c = GetParam();
    simulator().addCamera(unresettable());
    create();
    c.prepare(*host_);
    c.set(*host_, false);
    cook(0);
    cook(1);
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(c.camera(false), "");

    // The cook right after the pulse reads the change while the reset's worker
    // has yet to find that the camera cannot run it; it names no buffer then
    // although a frame waits. Tried until one cook lands there (the first
    // does, as a rule).
    bool flipped = false;
    bool landed = false;
    for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        flipped = !flipped;
        c.set(*host_, flipped);
        pulse("Reset");
        cook();
        landed = !cooked_.uploaded;
        awaitReset();
        cook(); // capture goes on
        ASSERT_TRUE(top_->capturing());
        EXPECT_EQ(c.camera(flipped), "") << "attempt " << attempt;
    }
    if (!landed) {
        // The worker was first each time (a loaded machine): what ran holds,
        // but the window was not reached.
        GTEST_SKIP() << "no cook read the change during the reset";
    }
}

void manualExposure(host::HostEmulator& node)
{
    node.setParameter(kParExposuremode, std::string("Manual"));
}
void fixedRate(host::HostEmulator& node)
{
    node.setParameter(kParFrameratemode, std::string("Fixed"));
}
void nothing(host::HostEmulator&) { }

INSTANTIATE_TEST_SUITE_P(Settings, ResetWindowTest,
    ::testing::Values(WindowCase{"ExposureTime", manualExposure,
                          [](host::HostEmulator& node, bool f) {
                              node.setParameter(kParExposuretime, f ? 5000.0 : 8000.0);
                          },
                          [](bool f) { return featureIs("ExposureTime", f ? "5000" : "8000"); }},
        WindowCase{"Gain", manualExposure,
            [](host::HostEmulator& node, bool f) { node.setParameter(kParGain, f ? 6.0 : 3.0); },
            [](bool f) { return featureIs("Gain", f ? "6" : "3"); }},
        WindowCase{"ExposureMode", nothing,
            [](host::HostEmulator& node, bool f) {
                node.setParameter(kParExposuremode, std::string(f ? "Auto" : "Manual"));
            },
            [](bool f) { return featureIs("ExposureAuto", f ? "Continuous" : "Off"); }},
        WindowCase{"FrameRate", fixedRate,
            [](host::HostEmulator& node, bool f) {
                node.setParameter(kParFramerate, f ? 25.0 : 40.0);
            },
            [](bool f) { return featureIs("AcquisitionFrameRate", f ? "25" : "40"); }},
        WindowCase{"Trigger", nothing,
            [](host::HostEmulator& node, bool f) {
                node.setParameter(kParTrigger, std::string(f ? "Software" : "Freerun"));
            },
            [](bool f) { return featureIs("TriggerMode", f ? "On" : "Off"); }},
        WindowCase{"WhiteBalance", nothing,
            [](host::HostEmulator& node, bool f) {
                node.setParameter(kParWhitebalance, std::string(f ? "Continuous" : "Once"));
            },
            [](bool f) { return featureIs("BalanceWhiteAuto", f ? "Continuous" : "Off"); }},
        WindowCase{"Bandwidth", nothing,
            [](host::HostEmulator& node, bool f) {
                node.setParameter(kParBandwidth, f ? 100.0 : 200.0);
            },
            [](bool f) {
                return featureIs("DeviceLinkThroughputLimit", f ? "100000000" : "200000000");
            }}),
    CaseName());

// "Newestframe" changed inside the window: once the reset has ended, the
// cooks show what the last one asked for.
TEST_F(ResetTest, NewestFrameReadDuringTheResetTakesEffect)
{
    CameraSpec spec = steppedCamera();
    spec.hasDeviceReset = false;
    startCamera(spec);
    bool newest = false;
    bool landed = false;
    for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        newest = !newest;
        host_->setParameter(kParNewestframe, newest ? 1.0 : 0.0);
        pulse("Reset");
        cook();
        landed = !cooked_.uploaded;
        awaitReset();
        cook(); // shows the waiting frame, if the first cook did not
        // Three frames before a cook: the first of them, or the newest.
        const uint64_t first = simulator().counts(0).produced;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        }
        cook();
        ASSERT_TRUE(cooked_.uploaded);
        EXPECT_EQ(showsFrame(newest ? first + 2 : first), "") << "attempt " << attempt;
    }
    if (!landed) {
        // The worker was first each time (a loaded machine): what ran holds,
        // but the window was not reached.
        GTEST_SKIP() << "no cook read the change during the reset";
    }
}

} // namespace
} // namespace kestrik::test
