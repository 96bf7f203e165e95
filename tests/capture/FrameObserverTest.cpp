// The frame observer seen through the operator's cook: which frames it keeps,
// which it gives back, and the bytes that reach the host buffer.

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::FrameFault;
using sim::PixelFormat;
using sim::StepResult;

// The calls a notification reads its frame with, in order (the status
// first), each once: Vimba gives the image's size; Vimba X gives none, so
// the room is the buffer's from the image's start on.
std::vector<std::string> readingCalls(int frame)
{
    const std::string id = "(" + std::to_string(frame) + ")";
    std::vector<std::string> calls{"GetReceiveStatus" + id};
    if (kCameraApiVmbCpp) {
        for (const char* call : {"GetBuffer", "GetImage", "GetBufferSize"}) {
            calls.push_back(call + id);
        }
    } else {
        for (const char* call : {"GetImageSize", "GetImage"}) {
            calls.push_back(call + id);
        }
    }
    for (const char* call :
        {"GetWidth", "GetHeight", "GetPixelFormat", "GetFrameID", "GetTimestamp"}) {
        calls.push_back(call + id);
    }
    return calls;
}

// Those calls, then the give-back.
std::vector<std::string> readAndGivenBack(int frame)
{
    std::vector<std::string> calls = readingCalls(frame);
    calls.push_back("QueueFrame(DEV_SIM0, " + std::to_string(frame) + ")");
    return calls;
}

class FrameObserverTest : public PluginTest {
protected:
    void startCamera(bool colour = true)
    {
        simulator().addCamera(steppedCamera(colour));
        create();
        lines();
        simulator().clearCalls();
    }
};

struct ScreeningCase {
    const char* name;
    FrameFault fault;
    std::vector<std::string> calls; // made on the frame as it arrives
};

class ScreeningTest : public FrameObserverTest,
                      public ::testing::WithParamInterface<ScreeningCase> { };

TEST_P(ScreeningTest, RefusedFrameGoesBackAtOnceAndNeverReachesTheHost)
{
    startCamera();
    ASSERT_EQ(simulator().step(0, GetParam().fault), StepResult::Delivered);
    EXPECT_EQ(simulator().calls(), GetParam().calls);
    EXPECT_EQ(simulator().counts(0).givenBack, 1U);
    EXPECT_EQ(simulator().framesQueued(0), 3);

    cook();
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_EQ(shown().width, 0) << "nothing was ever shown";
}

INSTANTIATE_TEST_SUITE_P(Faults, ScreeningTest,
    ::testing::Values(ScreeningCase{"Incomplete", {VmbFrameStatusIncomplete},
                          {"GetReceiveStatus(0)", "QueueFrame(DEV_SIM0, 0)"}},
        ScreeningCase{"TooSmall", {VmbFrameStatusTooSmall},
            {"GetReceiveStatus(0)", "QueueFrame(DEV_SIM0, 0)"}},
        // Complete, but its reported width and height need more bytes than its
        // image has: not copied (the copy would read past the image).
        ScreeningCase{"RgbReportsMoreThanItsImageHolds", {VmbFrameStatusComplete, 1400, 1100},
            readAndGivenBack(0)}),
    CaseName());

TEST_F(FrameObserverTest, FramesArrivingWhileOneIsPendingGoBackUnread)
{
    KESTRIK_INTERFACE_10_ONLY("the frame held until the cook (interface 11 copies it at once)");
    startCamera();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    EXPECT_EQ(simulator().calls(), readingCalls(0));
    simulator().clearCalls();

    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    EXPECT_EQ(simulator().calls(),
        (std::vector<std::string>{"GetReceiveStatus(1)", "QueueFrame(DEV_SIM0, 1)",
            "GetReceiveStatus(2)", "QueueFrame(DEV_SIM0, 2)"}));
    // Two of the three frames stay in circulation while one is held.
    EXPECT_EQ(simulator().framesQueued(0), 2);

    // The held frame is the first complete one, not the newest.
    cook();
    EXPECT_EQ(showsFrame(0), "");
    EXPECT_EQ(simulator().framesQueued(0), 3);
}

struct DeliveryCase {
    const char* name;
    bool colour;
    uint32_t width; // the camera's
    uint32_t height;
    int32_t hostWidth = 1280; // the size the host chooses
    int32_t hostHeight = 1024;
};

class DeliveryTest : public FrameObserverTest,
                     public ::testing::WithParamInterface<DeliveryCase> { };

TEST_P(DeliveryTest, HostBufferHoldsTheFrameInTheAnnouncedLayout)
{
    const DeliveryCase& c = GetParam();
    if (c.hostWidth != 1280 || c.hostHeight != 1024) {
        KESTRIK_INTERFACE_10_ONLY("the host's override of the output size");
        hostOptions_.outputSize = host::OutputSize{c.hostWidth, c.hostHeight};
    }
    startCamera(c.colour);
    FrameFault size;
    size.width = c.width;
    size.height = c.height;
    ASSERT_EQ(simulator().step(0, size), StepResult::Delivered);

    cook();
    ASSERT_EQ(
        cooked_.pixelType, c.colour ? OP_CPUMemPixelType::RGBA8Fixed : OP_CPUMemPixelType::R8Fixed);
    // Interface 11's texture is the frame's own size.
    EXPECT_EQ(cooked_.width, kInterface >= 11 ? static_cast<int32_t>(c.width) : c.hostWidth);
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(
        showsFrame(0, c.colour ? PixelFormat::Rgb8Packed : PixelFormat::Mono8, c.width, c.height),
        "");
    // The frame went back to the camera.
    EXPECT_EQ(simulator().framesQueued(0), 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeliveryTest,
    ::testing::Values(DeliveryCase{"Rgb", true, 1280, 1024},
        DeliveryCase{"Mono", false, 1280, 1024},
        DeliveryCase{"RgbSmallerIsPaddedBlack", true, 640, 480},
        DeliveryCase{"MonoOddSmallerIsPaddedBlack", false, 641, 479},
        // The host chose another size than the operator asked for.
        DeliveryCase{"RgbIntoSmallerHostPicture", true, 1280, 1024, 640, 360},
        DeliveryCase{"MonoIntoSmallerHostPicture", false, 1280, 1024, 333, 201},
        DeliveryCase{"RgbIntoLargerHostPicture", true, 1280, 1024, 1920, 1080},
        DeliveryCase{"MonoOddIntoOddHostPicture", false, 641, 479, 1001, 333}),
    CaseName());

TEST_F(FrameObserverTest, SecondDeliveryWithNoNewFrameCopiesNothing)
{
    startCamera();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_EQ(showsFrame(0), "");

    // Nothing new: no buffer named, and the host keeps showing frame 0.
    cook();
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(0), "");
    EXPECT_EQ(callsNamed("QueueFrame").size(), 1U);
}

TEST_F(FrameObserverTest, CameraNeverStarvesWhileTheCookKeepsUp)
{
    startCamera();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
    }
    EXPECT_EQ(simulator().counts(0).dropped, 0U);
    EXPECT_EQ(simulator().counts(0).givenBack, 5U);
}

TEST_F(FrameObserverTest, HeldFrameAndObserverAreReleasedByEveryStop)
{
    startCamera();
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered); // held at the stop
        cook(0);
        EXPECT_FALSE(top_->capturing());
        EXPECT_EQ(sim::Runtime::liveFrames(), 0) << "round " << round;
        EXPECT_EQ(sim::Runtime::liveObservers(), 0) << "round " << round;
        cook(1);
        ASSERT_TRUE(top_->capturing());
        EXPECT_EQ(sim::Runtime::liveObservers(), 1);
    }
    // The next running period starts empty: nothing pending from the last one.
    cook();
    EXPECT_FALSE(cooked_.uploaded);
}

} // namespace
} // namespace kestrik::test
