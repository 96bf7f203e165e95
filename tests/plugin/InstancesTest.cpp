// Several instances in one process: the camera API they share is started
// once and shut down by the last, and each camera is held by one instance.

#include <chrono>
#include <memory>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

// A second node of the host's, beside the fixture's.
class InstancesTest : public PluginTest {
protected:
    void createSecond()
    {
        second_ = testableNode(timing_);
        ASSERT_TRUE(second_->create()) << second_->error();
    }
    void cookSecond()
    {
        second_->setParameter(kParActive, 1);
        secondCooked_ = second_->cook();
    }
    TestableTop* second() { return testable(*second_); }

    void TearDown() override
    {
        if (second_) {
            second_->destroy();
        }
        PluginTest::TearDown();
    }

    std::unique_ptr<host::HostEmulator> second_;
    host::CookReport secondCooked_;
};

TEST_F(InstancesTest, TwoInstancesAndTwoCamerasShowOneCameraEach)
{
    simulator().addCamera(steppedCamera()); // DEV_SIM0
    simulator().addCamera(steppedCamera()); // DEV_SIM1
    create();
    createSecond();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Vimba Startup!", "Camera Found"}));
    EXPECT_EQ(callsNamed("Startup").size(), 1U) << "one start-up for the process";
    EXPECT_EQ(
        callsNamed("Open"), (std::vector<std::string>{"Open(DEV_SIM0, 1)", "Open(DEV_SIM1, 1)"}));

    // Camera 0 in the first node, camera 1 in the second.
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);
    second()->settle();
    // The second frame goes back unshown: one is held (interface 10), or
    // one waits in a buffer (interface 11).
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);
    second()->settle();
    cook();
    cookSecond();
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
    ASSERT_TRUE(secondCooked_.picture);
    EXPECT_EQ(pictureDifference(*secondCooked_.picture,
                  expectedPicture(simulator().counts(1).produced - 2, 1280, 1024,
                      sim::PixelFormat::Rgb8Packed)),
        "");

    // The first node goes; the second keeps delivering new frames.
    destroy();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Vimba shutdown!"}));
    EXPECT_TRUE(callsNamed("Shutdown").empty()) << "the second instance still uses the API";
    const uint64_t behind = 1; // each cook shows the frame that came after the last one shown
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(simulator().step(1), StepResult::Delivered);
        cookSecond();
        ASSERT_TRUE(secondCooked_.uploaded);
        EXPECT_EQ(pictureDifference(*secondCooked_.picture,
                      expectedPicture(simulator().counts(1).produced - behind, 1280, 1024,
                          sim::PixelFormat::Rgb8Packed)),
            "");
    }

    second_->destroy();
    EXPECT_EQ(callsNamed("Shutdown").size(), 1U) << "the last one shuts the API down";
    EXPECT_FALSE(simulator().apiStarted());
}

// Every camera held: a start that found no camera it can open. The cooks
// retry while "Active" is on and take the camera as soon as it is let go.
TEST_F(InstancesTest, InstanceWithoutAFreeCameraTakesOneWhenItIsLetGo)
{
    simulator().addCamera(steppedCamera());
    create();
    createSecond();
    EXPECT_FALSE(second()->capturing());
    lines();
    cookSecond();
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    EXPECT_EQ(callsNamed("Open").size(), 1U) << "the held camera is never opened again";

    cook(0); // the first node lets the camera go
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    cookSecond();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(second()->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cookSecond();
    ASSERT_TRUE(secondCooked_.uploaded);

    // Now the first finds it held.
    cook(1);
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    EXPECT_TRUE(simulator().isAcquiring(0));
}

// A reset of the node that holds the only camera: the node keeps its claim
// while the device reboots, so a second node that retries meanwhile finds no
// camera, and the node that was reset shows frames again.
TEST_F(InstancesTest, ResetKeepsTheCameraFromANodeThatRetries)
{
    sim::CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = std::chrono::milliseconds(100);
    simulator().addCamera(spec);
    create();
    createSecond();
    ResetHold hold(timing_, kResetWait);
    ASSERT_TRUE(host_->pulse(kParReset));
    hold.waitUntilHeld(); // stopped and closed
    simulator().advanceClock(std::chrono::milliseconds(200)); // the device is back
    lines();
    for (int i = 0; i < 3; ++i) {
        cookSecond();
    }
    EXPECT_EQ(lines(), (Lines(3, "Cannot find cameras!")));
    EXPECT_FALSE(second()->capturing());
    EXPECT_FALSE(simulator().isOpen(0));
    // Each node shows whose the camera is.
    cook();
    EXPECT_EQ(host_->info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, this node"}));
    EXPECT_EQ(second_->info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, another node"}));

    hold.release();
    awaitReset();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
    cookSecond();
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    EXPECT_FALSE(second()->capturing());
    EXPECT_EQ(callsNamed("Open").size(), 2U) << "opened by the first node only";
}

// The restart after the reset's wait is refused once, by the camera's open
// (the camera open in another program) or by its acquisition start: the node
// keeps its claim, so a second node that retries still finds no camera, and
// the first takes its camera again at its next cook.
struct FailedRestartCase {
    const char* name;
    void (*refuse)(sim::CameraSpec& spec, bool on);
    Lines restartLines;
};

class FailedRestartTest : public InstancesTest,
                          public ::testing::WithParamInterface<FailedRestartCase> { };

TEST_P(FailedRestartTest, NodeKeepsItsCameraAndTakesItAgainAtItsNextCook)
{
    const FailedRestartCase& c = GetParam();
    simulator().addCamera(steppedCamera());
    create();
    createSecond();
    ResetHold hold(timing_, kResetWait);
    ASSERT_TRUE(host_->pulse(kParReset));
    hold.waitUntilHeld();
    simulator().advanceClock(std::chrono::milliseconds(200)); // the device is back
    simulator().configure(0, [&c](sim::CameraSpec& spec) { c.refuse(spec, true); });
    lines();
    hold.release();
    awaitReset(); // the restart was refused
    EXPECT_EQ(lines(), c.restartLines);
    EXPECT_FALSE(top_->capturing());
    EXPECT_FALSE(simulator().isOpen(0));
    cook(); // refused again: still its camera
    EXPECT_EQ(lines(), c.restartLines);
    EXPECT_EQ(host_->info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, this node"}));
    simulator().configure(0, [&c](sim::CameraSpec& spec) { c.refuse(spec, false); });

    for (int i = 0; i < 3; ++i) {
        cookSecond();
    }
    EXPECT_EQ(lines(), (Lines(3, "Cannot find cameras!")));
    EXPECT_FALSE(second()->capturing());
    EXPECT_EQ(second_->info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, another node"}));

    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
    EXPECT_EQ(host_->info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, this node"}));
    cookSecond();
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
}

INSTANTIATE_TEST_SUITE_P(Refusals, FailedRestartTest,
    ::testing::Values(FailedRestartCase{"OpenRefused",
                          [](sim::CameraSpec& spec, bool on) { spec.openInAnotherProgram = on; },
                          {kOpenElsewhereLine}},
        FailedRestartCase{"AcquisitionStartRefused",
            [](sim::CameraSpec& spec, bool on) {
                spec.startResult = on ? VmbErrorResources : VmbErrorSuccess;
            },
            {"Camera Found"}}),
    CaseName());

// What lets the claim kept across a reset go: "Active" off, another camera
// named, or the node destroyed, each while the reset waits for the device.
// The second node then takes the camera at its next cook.
enum class LetGoBy { ActiveOff, OtherCamera, Destroy };

struct LetGoCase {
    const char* name;
    LetGoBy action;
};

class ResetLetGoTest : public InstancesTest, public ::testing::WithParamInterface<LetGoCase> { };

TEST_P(ResetLetGoTest, SecondNodeTakesTheCameraAtItsNextCook)
{
    simulator().addCamera(steppedCamera());
    create();
    createSecond();
    ResetHold hold(timing_, kResetWait);
    ASSERT_TRUE(host_->pulse(kParReset));
    hold.waitUntilHeld();
    simulator().advanceClock(std::chrono::milliseconds(200)); // the device is back
    switch (GetParam().action) {
    case LetGoBy::ActiveOff:
        cook(0);
        break;
    case LetGoBy::OtherCamera:
        host_->setParameter(kParCamera, std::string("DEV_ELSEWHERE"));
        cook();
        break;
    case LetGoBy::Destroy:
        destroy();
        break;
    }
    awaitReset();
    hold.release();
    lines();
    cookSecond();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(second()->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cookSecond();
    EXPECT_TRUE(secondCooked_.uploaded);
    if (top_ != nullptr) {
        cook();
        EXPECT_FALSE(top_->capturing());
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, ResetLetGoTest,
    ::testing::Values(LetGoCase{"ActiveOff", LetGoBy::ActiveOff},
        LetGoCase{"OtherCameraNamed", LetGoBy::OtherCamera},
        LetGoCase{"Destroyed", LetGoBy::Destroy}),
    CaseName());

// The host asks both nodes what they announce before it executes the first:
// each node's execute writes the pixel type it announced to that thread, a
// colour picture in one and a grey one in the other.
TEST_F(InstancesTest, TwoNodesAnnouncedBeforeEitherExecutesShowTheirPictures)
{
    simulator().addCamera(steppedCamera(true)); // DEV_SIM0, colour
    simulator().addCamera(steppedCamera(false)); // DEV_SIM1, grey only
    bool nested = false;
    hostOptions_.beforeCall = [this, &nested](const char* call) {
        if (std::string(call) == "execute" && second_ && !nested) {
            nested = true;
            cookSecond(); // the second node, whole, between the first's query and execute
        }
    };
    create();
    createSecond();
    lines();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);

    cook();
    ASSERT_TRUE(nested);
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::RGBA8Fixed);
    ASSERT_TRUE(cooked_.uploaded) << "the first node lost what it announced";
    EXPECT_EQ(showsFrame(0), "");
    EXPECT_EQ(secondCooked_.pixelType, OP_CPUMemPixelType::R8Fixed);
    ASSERT_TRUE(secondCooked_.uploaded);
    ASSERT_TRUE(secondCooked_.picture);
    EXPECT_EQ(pictureDifference(
                  *secondCooked_.picture, expectedPicture(0, 1280, 1024, sim::PixelFormat::Mono8)),
        "");
}

// What a second full-access open of an open device returns is not known;
// with each answer, the instances keep to one camera each and never end each
// other's capture.
struct SecondOpenCase {
    const char* name;
    sim::SecondOpen answer;
};

class SharedOpenTest : public InstancesTest,
                       public ::testing::WithParamInterface<SecondOpenCase> { };

TEST_P(SharedOpenTest, OneCameraTwoInstancesNeverEndEachOthersCapture)
{
    simulator().setSecondOpen(GetParam().answer);
    simulator().addCamera(steppedCamera());
    create();
    createSecond();
    cookSecond();
    EXPECT_FALSE(second()->capturing());

    second_->destroy();
    EXPECT_TRUE(simulator().isAcquiring(0));
    EXPECT_TRUE(simulator().deviceAcquiring(0));
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, SharedOpenTest,
    ::testing::Values(SecondOpenCase{"Succeeds", sim::SecondOpen::Succeeds},
        SecondOpenCase{"Fails", sim::SecondOpen::Fails}),
    CaseName());

} // namespace
} // namespace kestrik::test
