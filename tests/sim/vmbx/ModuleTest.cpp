// The modules of a camera on the Vimba X face: which features the camera
// (the remote device), its stream and its local device hold, the streams and
// the local device only while the camera is open, and the call log's names
// of the calls only Vimba X has.

#include "VmbxTest.h"

namespace kestrik::test {
namespace {

using VmbxModuleTest = VmbxTest;

enum class Where { Camera, Stream, LocalDevice };

struct ModuleCase {
    const char* name;
    const char* feature;
    Where where;
    bool gige; // a GigE camera, else USB
};

class VmbxFeatureModuleTest : public VmbxTest, public ::testing::WithParamInterface<ModuleCase> { };

// Each case asks all three modules for one feature and expects success from the module in where
// and VmbErrorNotFound from the other two. For GVSPPacketSize the camera and the local device must
// both refuse, so a feature present on two modules fails just as a missing one does.
TEST_P(VmbxFeatureModuleTest, FeatureIsFoundOnItsModuleOnly)
{
    const ModuleCase& c = GetParam();
    // The camera has to be there before openCamera(), which starts the API and takes the front of
    // the camera list.
    runtime().addCamera(c.gige ? sim::CameraSpec::gige() : sim::CameraSpec::usb());
    CameraPtr camera = openCamera();
    StreamPtr stream = streamOf(camera);
    LocalDevicePtr local = localDeviceOf(camera);
    FeaturePtr found;
    EXPECT_EQ(camera->GetFeatureByName(c.feature, found),
        c.where == Where::Camera ? VmbErrorSuccess : VmbErrorNotFound);
    EXPECT_EQ(stream->GetFeatureByName(c.feature, found),
        c.where == Where::Stream ? VmbErrorSuccess : VmbErrorNotFound);
    EXPECT_EQ(local->GetFeatureByName(c.feature, found),
        c.where == Where::LocalDevice ? VmbErrorSuccess : VmbErrorNotFound);
}

// The first string names the test through CaseName, the second is the feature looked up.
// GoogleTest wants names unique within the suite and made of letters, digits and underscores, so
// trying one feature on both GigE and USB would take two different names.
INSTANTIATE_TEST_SUITE_P(Features, VmbxFeatureModuleTest,
    ::testing::Values(
        ModuleCase{"GVSPAdjustPacketSize", "GVSPAdjustPacketSize", Where::Stream, true},
        ModuleCase{"GVSPPacketSize", "GVSPPacketSize", Where::Stream, true},
        ModuleCase{"StreamBytesPerSecond", "StreamBytesPerSecond", Where::Stream, true},
        ModuleCase{"StreamBufferAlignment", "StreamBufferAlignment", Where::Stream, true},
        ModuleCase{
            "StreamAnnounceBufferMinimum", "StreamAnnounceBufferMinimum", Where::Stream, false},
        ModuleCase{
            "DeviceTimestampFrequency", "DeviceTimestampFrequency", Where::LocalDevice, true},
        ModuleCase{"GVCPTimeout", "GVCPTimeout", Where::LocalDevice, true},
        ModuleCase{"GevHeartbeatTimeout", "GevHeartbeatTimeout", Where::LocalDevice, true},
        ModuleCase{"GevTimestampTickFrequency", "GevTimestampTickFrequency", Where::Camera, true},
        ModuleCase{"DeviceLinkThroughputLimit", "DeviceLinkThroughputLimit", Where::Camera, false},
        ModuleCase{"PixelFormat", "PixelFormat", Where::Camera, true}),
    CaseName());

TEST_F(VmbxModuleTest, PacketSizeAdjustedOnTheStream)
{
    runtime().addCamera(sim::CameraSpec::gige());
    CameraPtr camera = openCamera();
    StreamPtr stream = streamOf(camera);
    // Drops what opening the camera and fetching the stream logged, so that the exact list at the
    // end begins with the look-up of the command.
    runtime().clearCalls();
    FeaturePtr adjust;
    ASSERT_EQ(stream->GetFeatureByName("GVSPAdjustPacketSize", adjust), VmbErrorSuccess);
    ASSERT_EQ(adjust->RunCommand(), VmbErrorSuccess);
    bool done = false;
    // The expected log holds a single IsCommandDone, so the command has to report done at the
    // first poll. An error code ends the test through the ASSERT instead of keeping the loop
    // running.
    while (!done) {
        ASSERT_EQ(adjust->IsCommandDone(done), VmbErrorSuccess);
    }
    // intOf() does a look-up and a GetValue of its own, which are the last two entries of the
    // expected log. Reading the value after calls() would leave them out.
    EXPECT_EQ(intOf(*stream, "GVSPPacketSize"), sim::CameraSpec::gige().adjustedPacketSize);
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"GetFeatureByName(Stream(DEV_SIM0), GVSPAdjustPacketSize)",
            "RunCommand(Stream.GVSPAdjustPacketSize)", "IsCommandDone(Stream.GVSPAdjustPacketSize)",
            "GetFeatureByName(Stream(DEV_SIM0), GVSPPacketSize)",
            "GetValue(Stream.GVSPPacketSize)"}));
}

struct FrequencyCase {
    const char* name;
    sim::CameraSpec spec;
    VmbInt64_t expected; // 0: no such feature
};

// The rate set on the camera is the one its local device must report: 125000000 in, 125000000 out.
sim::CameraSpec gigeTicking(uint64_t hz)
{
    sim::CameraSpec spec = sim::CameraSpec::gige();
    spec.timestampTickFrequency = hz;
    return spec;
}

// Takes the feature away from the local device; the case that uses this carries 0 as its expected
// value.
sim::CameraSpec withoutFrequency()
{
    sim::CameraSpec spec = sim::CameraSpec::gige();
    spec.hasDeviceTimestampFrequency = false;
    return spec;
}

class VmbxFrequencyTest : public VmbxTest, public ::testing::WithParamInterface<FrequencyCase> { };

TEST_P(VmbxFrequencyTest, LocalDeviceGivesTheFrameClocksRate)
{
    runtime().addCamera(GetParam().spec);
    CameraPtr camera = openCamera();
    LocalDevicePtr local = localDeviceOf(camera);
    FeaturePtr frequency;
    // The missing feature is checked by its look-up alone. Going on to intOf() would fail the
    // test, since that helper expects the look-up to succeed.
    if (GetParam().expected == 0) {
        EXPECT_EQ(local->GetFeatureByName("DeviceTimestampFrequency", frequency), VmbErrorNotFound);
        return;
    }
    EXPECT_EQ(intOf(*local, "DeviceTimestampFrequency"), GetParam().expected);
    EXPECT_TRUE(logged("GetValue(LocalDevice.DeviceTimestampFrequency)"));
}

INSTANTIATE_TEST_SUITE_P(Cameras, VmbxFrequencyTest,
    ::testing::Values(FrequencyCase{"GigE", gigeTicking(125000000), 125000000},
        FrequencyCase{"Usb", sim::CameraSpec::usb(), 1000000000},
        FrequencyCase{"Missing", withoutFrequency(), 0}),
    CaseName());

TEST_F(VmbxModuleTest, StreamsAndLocalDeviceOnlyWhileOpen)
{
    runtime().addCamera(smallCamera());
    // firstCamera() starts the API but leaves the camera closed, which the first two calls below
    // depend on.
    CameraPtr camera = firstCamera();
    runtime().clearCalls();
    StreamPtrVector streams;
    LocalDevicePtr local;
    EXPECT_EQ(camera->GetStreams(streams), VmbErrorDeviceNotOpen);
    EXPECT_EQ(camera->GetLocalDevice(local), VmbErrorDeviceNotOpen);
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    ASSERT_EQ(camera->GetStreams(streams), VmbErrorSuccess);
    EXPECT_EQ(streams.size(), 1U);
    ASSERT_EQ(camera->GetLocalDevice(local), VmbErrorSuccess);
    EXPECT_TRUE(local);
    // Refused calls are logged like successful ones, so GetStreams and GetLocalDevice each stand
    // once before Open and once after it.
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"GetStreams(DEV_SIM0)", "GetLocalDevice(DEV_SIM0)",
            "Open(DEV_SIM0, 1)", "GetStreams(DEV_SIM0)", "GetLocalDevice(DEV_SIM0)"}));
    // The capture calls of a closed camera have no stream to go to.
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    // These answer VmbErrorNotAvailable, not the VmbErrorDeviceNotOpen that GetStreams and
    // GetLocalDevice give on a closed camera.
    EXPECT_EQ(camera->FlushQueue(), VmbErrorNotAvailable);
    EXPECT_EQ(camera->StartCapture(), VmbErrorNotAvailable);
}

} // namespace
} // namespace kestrik::test
