// The transport features of a simulated camera: the GigE packet size and its
// adjust command (and a camera whose adjust never reports done), the
// bandwidth under both families' names, and cameras that share a GigE port.

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::StepResult;
using SimTransportTest = SimTest;

// Polls the command once. A poll is not a mere read here: the simulated adjust moves on with the
// polls, so the number of calls matters to the tests. It uses EXPECT because gtest's ASSERT cannot
// be used in a function that returns a value; a failed query normally ends as "not done".
bool done(const FeaturePtr& command)
{
    bool isDone = false;
    EXPECT_EQ(command->IsCommandDone(isDone), VmbErrorSuccess);
    return isDone;
}

TEST_F(SimTransportTest, PacketSizeAdjustSettlesOnWhatTheLinkCarries)
{
    runtime().addCamera(CameraSpec::gige());
    CameraPtr camera = openCamera();
    EXPECT_EQ(intOf(camera, "GVSPPacketSize"), 1500);
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    ASSERT_EQ(feature(camera, "GVSPPacketSize")->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(minimum, 500);
    EXPECT_EQ(maximum, 9973);
    const FeaturePtr adjust = feature(camera, "GVSPAdjustPacketSize");
    // RunCommand only starts the adjust. The first poll answers no and leaves 1500 in place, the
    // second answers yes and the size becomes 8228, and later polls go on answering yes.
    ASSERT_EQ(adjust->RunCommand(), VmbErrorSuccess);
    EXPECT_FALSE(done(adjust));
    EXPECT_EQ(intOf(camera, "GVSPPacketSize"), 1500); // not until it is done
    EXPECT_TRUE(done(adjust));
    EXPECT_EQ(intOf(camera, "GVSPPacketSize"), 8228);
    EXPECT_TRUE(done(adjust));

    // Both are locked while the device acquires.
    start(camera, giveBack);
    EXPECT_EQ(adjust->RunCommand(), VmbErrorInvalidAccess);
    // 1500 lies within the range of 500 to 9973 read above, so it is the lock that refuses it and
    // not the value.
    EXPECT_EQ(setInt(camera, "GVSPPacketSize", 1500), VmbErrorInvalidAccess);
}

TEST_F(SimTransportTest, AdjustThatNeverReportsDoneKeepsThePacketSize)
{
    CameraSpec spec = CameraSpec::gige();
    spec.packetAdjustNeverDone = true;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr adjust = feature(camera, "GVSPAdjustPacketSize");
    ASSERT_EQ(adjust->RunCommand(), VmbErrorSuccess);
    // An ordinary adjust is done at the second poll, so 50 polls are far beyond it. The ASSERT
    // stops at the first wrong answer and prints which poll gave it.
    for (int poll = 0; poll < 50; ++poll) {
        ASSERT_FALSE(done(adjust)) << poll;
    }
    EXPECT_EQ(intOf(camera, "GVSPPacketSize"), 1500);
}

TEST_F(SimTransportTest, GigEBandwidthHasItsMinimumAndMayChangeWhileAcquiring)
{
    runtime().addCamera(CameraSpec::gige());
    CameraPtr camera = openCamera();
    EXPECT_EQ(intOf(camera, "StreamBytesPerSecond"), 115000000);
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    VmbInt64_t increment = 0;
    const FeaturePtr bandwidth = feature(camera, "StreamBytesPerSecond");
    ASSERT_EQ(bandwidth->GetRange(minimum, maximum), VmbErrorSuccess);
    ASSERT_EQ(bandwidth->GetIncrement(increment), VmbErrorSuccess);
    EXPECT_EQ(minimum, 1000000);
    EXPECT_EQ(maximum, 124000000);
    EXPECT_EQ(increment, 1);
    // One below the minimum of 1000000. With an increment of 1, only the range can refuse it.
    // SetValue is overloaded, and the explicit type selects the 64-bit integer version.
    EXPECT_EQ(bandwidth->SetValue(VmbInt64_t{999999}), VmbErrorInvalidValue);
    start(camera, giveBack);
    EXPECT_EQ(bandwidth->SetValue(VmbInt64_t{50000000}), VmbErrorSuccess);
    // Read from the runtime and not through the API, to show that the value reached the device
    // during the acquisition.
    EXPECT_EQ(runtime().featureValue(0, "StreamBytesPerSecond"), "50000000");
}

TEST_F(SimTransportTest, UsbThroughputLimitIsWritableOnlyWhileItsModeIsOn)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    std::string mode;
    ASSERT_EQ(feature(camera, "DeviceLinkThroughputLimitMode")->GetValue(mode), VmbErrorSuccess);
    EXPECT_EQ(mode, "Off");
    // The same number is accepted once the mode is "On", so this refusal comes from the mode.
    EXPECT_EQ(setInt(camera, "DeviceLinkThroughputLimit", 200000000), VmbErrorInvalidAccess);
    ASSERT_EQ(setText(camera, "DeviceLinkThroughputLimitMode", "On"), VmbErrorSuccess);
    EXPECT_EQ(setInt(camera, "DeviceLinkThroughputLimit", 200000000), VmbErrorSuccess);
    EXPECT_EQ(setInt(camera, "DeviceLinkThroughputLimit", 4999999), VmbErrorInvalidValue);
    // The refused write just before leaves the earlier limit untouched.
    EXPECT_EQ(intOf(camera, "DeviceLinkThroughputLimit"), 200000000);
    EXPECT_EQ(setText(camera, "DeviceLinkThroughputLimitMode", "Auto"), VmbErrorInvalidValue);
}

// Two GigE cameras on one port: frames arrive incomplete while they are
// allowed more than the port carries together.
TEST_F(SimTransportTest, CamerasSharingAPortLoseFramesWhileTheirBandwidthExceedsIt)
{
    for (const char* id : {"DEV_A", "DEV_B"}) {
        CameraSpec spec = CameraSpec::gige();
        spec.id = id;
        spec.width = 64;
        spec.height = 48;
        // Both cameras get the same link number, which puts them on one port.
        spec.link = 0;
        runtime().addCamera(spec);
    }
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 2U);
    std::vector<TestObserver*> observers;
    // The list is sorted by id, so cameras[0] is DEV_A and cameras[1] is DEV_B. That is also the
    // order of adding, which lets one index serve for the list and for the runtime.
    for (const CameraPtr& camera : cameras) {
        ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
        // 60000000 each makes 120000000 together, more than the port carries. Lowering one to
        // 55000000 further down makes 115000000, which fits.
        ASSERT_EQ(setInt(camera, "StreamBytesPerSecond", 60000000), VmbErrorSuccess);
    }
    // A kept frame is not queued again, so each delivery uses up a buffer. Camera 0 delivers three
    // times and camera 1 twice, and four buffers cover both.
    observers.push_back(start(cameras[0], keepFrame, 4));
    // Steps one camera and returns the receive status of the frame that this step delivered. The
    // size of kept() before the step is the index of the new frame. The camera must have been
    // started, as observers holds one entry per started camera, in list order.
    const auto statusOfNext = [&](std::size_t camera) {
        const std::size_t before = observers[camera]->kept().size();
        EXPECT_EQ(runtime().step(camera), StepResult::Delivered);
        VmbFrameStatusType status = VmbFrameStatusInvalid;
        EXPECT_EQ(observers[camera]->kept()[before]->GetReceiveStatus(status), VmbErrorSuccess);
        return status;
    };
    EXPECT_EQ(statusOfNext(0), VmbFrameStatusComplete); // alone on the port
    observers.push_back(start(cameras[1], keepFrame, 4));
    // Nothing changed on camera 0 itself; the start of its neighbour alone makes its frames
    // incomplete.
    EXPECT_EQ(statusOfNext(0), VmbFrameStatusIncomplete);
    EXPECT_EQ(statusOfNext(1), VmbFrameStatusIncomplete);
    // Changed while both cameras acquire, and it takes effect with the next frame of each.
    ASSERT_EQ(setInt(cameras[1], "StreamBytesPerSecond", 55000000), VmbErrorSuccess);
    EXPECT_EQ(statusOfNext(0), VmbFrameStatusComplete);
    EXPECT_EQ(statusOfNext(1), VmbFrameStatusComplete);
}

} // namespace
} // namespace kestrik::test
