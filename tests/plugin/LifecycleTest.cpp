// Creation and destruction of the operator: the status lines, the calls on
// the camera API and the state they leave.

#include <functional>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;

struct LifecycleCase {
    const char* name;
    std::function<void()> arrange;
    Lines createLines;
    bool capturing;
    int32_t pixelType;
    Lines destroyLines;
    std::vector<std::string> calls; // every call of the instance's life
};

class LifecycleTest : public PluginTest, public ::testing::WithParamInterface<LifecycleCase> { };

TEST_P(LifecycleTest, LinesStateAndCalls)
{
    const LifecycleCase& c = GetParam();
    c.arrange();

    create();
    EXPECT_EQ(lines(), c.createLines);
    EXPECT_EQ(top_->capturing(), c.capturing);
    EXPECT_EQ(top_->pixelType(), c.pixelType);
    if (simulator().cameraCount() > 0) {
        EXPECT_EQ(simulator().isAcquiring(0), c.capturing);
    }

    destroy();
    EXPECT_EQ(lines(), c.destroyLines);
    EXPECT_EQ(simulator().startupCount(), 0);
    if (simulator().cameraCount() > 0) {
        EXPECT_FALSE(simulator().isOpen(0));
    }
    simulator().setLogFrameCalls(false);
    EXPECT_EQ(simulator().calls(), c.calls);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls differ by camera API where Vimba X keeps features on the
// camera's modules: its stream (packet size, bandwidth looked up there too,
// the fewest frames announced) and its local device (the time stamp clock).
// The stop of continuous acquisition runs "AcquisitionStop"; closing alone
// would leave the device streaming.
const std::vector<std::string> kCloseCalls = closeCalls();
const std::vector<std::string> kStopCalls
    = concat({"StopContinuousImageAcquisition(DEV_SIM0)"}, kCloseCalls);
// The last user of the API leaves it.
const std::vector<std::string> kLeaveCalls = {"UnregisterCameraListObserver()", "Shutdown()"};

// A start shows the camera list: each listed camera's ID, serial number
// and model, read without opening it.

// What a start looks for and reads back on a camera that has none of the
// region, frame rate, transport, trigger and white balance features:
// lookups only, no writes.
const std::vector<std::string> kPacketSizeLookup
    = byApi({"GetFeatureByName(DEV_SIM0, GVSPAdjustPacketSize)"},
        {"GetStreams(DEV_SIM0)", "GetFeatureByName(Stream(DEV_SIM0), GVSPAdjustPacketSize)"});
const std::vector<std::string> kReadBack = concat(
    concat({"GetFeatureByName(DEV_SIM0, Width)", "GetFeatureByName(DEV_SIM0, Height)",
               "GetFeatureByName(DEV_SIM0, OffsetX)", "GetFeatureByName(DEV_SIM0, OffsetY)",
               "GetFeatureByName(DEV_SIM0, BinningHorizontal)",
               "GetFeatureByName(DEV_SIM0, AcquisitionFrameRate)",
               "GetFeatureByName(DEV_SIM0, AcquisitionFrameRateAbs)"},
        byApi({"GetFeatureByName(DEV_SIM0, GVSPPacketSize)",
                  "GetFeatureByName(DEV_SIM0, StreamBytesPerSecond)",
                  "GetFeatureByName(DEV_SIM0, DeviceLinkThroughputLimit)"},
            {"GetStreams(DEV_SIM0)", "GetFeatureByName(Stream(DEV_SIM0), GVSPPacketSize)",
                "GetFeatureByName(DEV_SIM0, StreamBytesPerSecond)", "GetStreams(DEV_SIM0)",
                "GetFeatureByName(Stream(DEV_SIM0), StreamBytesPerSecond)",
                "GetFeatureByName(DEV_SIM0, StreamBytesPerSecond)",
                "GetFeatureByName(DEV_SIM0, DeviceLinkThroughputLimit)", "GetStreams(DEV_SIM0)",
                "GetFeatureByName(Stream(DEV_SIM0), DeviceLinkThroughputLimit)",
                "GetFeatureByName(DEV_SIM0, DeviceLinkThroughputLimit)"})),
    concat(
        {"GetFeatureByName(DEV_SIM0, TriggerMode)", "GetFeatureByName(DEV_SIM0, BalanceWhiteAuto)"},
        // The time stamps' clock, and (Vimba X) how many frames to announce.
        byApi({"GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)"},
            {"GetLocalDevice(DEV_SIM0)",
                "GetFeatureByName(LocalDevice(DEV_SIM0), DeviceTimestampFrequency)",
                "GetValue(LocalDevice.DeviceTimestampFrequency)", "GetStreams(DEV_SIM0)",
                "GetFeatureByName(Stream(DEV_SIM0), StreamAnnounceBufferMinimum)",
                "GetValue(Stream.StreamAnnounceBufferMinimum)"})));

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest,
    ::testing::Values(
        LifecycleCase{"WorkingCamera", [] { simulator().addCamera(steppedCamera()); },
            {"Vimba Startup!", "Camera Found"}, true, 1,
            {"End capture", "Closed Camera", "Vimba shutdown!"},
            concat(concat(concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()",
                                      "GetID(DEV_SIM0)", "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)", "GetModel(DEV_SIM0)", "Open(DEV_SIM0, 1)"},
                              kPacketSizeLookup),
                       concat({"GetFeatureByName(DEV_SIM0, PixelFormat)",
                                  "SetValue(PixelFormat, RGB8Packed)"},
                           kReadBack)),
                concat({"StartContinuousImageAcquisition(DEV_SIM0, 3)", "GetSerialNumber(DEV_SIM0)"},
                    concat(kStopCalls, kLeaveCalls)))},
        LifecycleCase{"Mono8OnlyCamera", [] { simulator().addCamera(steppedCamera(false)); },
            {"Vimba Startup!", "Camera Found", "Set pixel format Mono8"}, true, 3,
            {"End capture", "Closed Camera", "Vimba shutdown!"},
            concat(concat(concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()",
                                      "GetID(DEV_SIM0)", "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)", "GetModel(DEV_SIM0)", "Open(DEV_SIM0, 1)"},
                              kPacketSizeLookup),
                       concat({"GetFeatureByName(DEV_SIM0, PixelFormat)",
                                  "SetValue(PixelFormat, RGB8Packed)",
                                  // Colour under its newer name, then the Bayer formats.
                                  "SetValue(PixelFormat, RGB8)", "SetValue(PixelFormat, BayerRG8)",
                                  "SetValue(PixelFormat, BayerGR8)", "SetValue(PixelFormat, BayerGB8)",
                                  "SetValue(PixelFormat, BayerBG8)", "SetValue(PixelFormat, Mono8)"},
                           kReadBack)),
                concat({"StartContinuousImageAcquisition(DEV_SIM0, 3)", "GetSerialNumber(DEV_SIM0)"},
                    concat(kStopCalls, kLeaveCalls)))},
        LifecycleCase{"NoCamera", [] {}, {"Vimba Startup!", "Cannot find cameras!"}, false, 1,
            {"Vimba shutdown!"},
            concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()"}, kLeaveCalls)},
        LifecycleCase{"CameraListFails",
            [] {
                simulator().addCamera(steppedCamera());
                simulator().setListResult(VmbErrorInternalFault);
            },
            {"Vimba Startup!", "Cannot find cameras!"}, false, 1, {"Vimba shutdown!"},
            concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()"}, kLeaveCalls)},
        LifecycleCase{"StartupFails",
            [] {
                simulator().addCamera(steppedCamera());
                simulator().setStartupResult(VmbErrorNoTL);
            },
            // Not started: nothing to shut down, which would end the API for
            // every other user of the process.
            {}, false, 1, {"Vimba shutdown!"}, {"Startup()"}},
        // A camera that could not be opened is not ours: the list shows it
        // free again, and destruction leaves it alone.
        LifecycleCase{"OpenFails",
            [] {
                CameraSpec spec = steppedCamera();
                spec.openResult = VmbErrorInvalidAccess;
                simulator().addCamera(spec);
            },
            {"Vimba Startup!",
                "Cannot open camera: -6, access refused (the camera is open in another program)"},
            false, 1, {"Vimba shutdown!"},
            concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()", "GetID(DEV_SIM0)",
                       "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)", "GetModel(DEV_SIM0)",
                       "Open(DEV_SIM0, 1)", "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)",
                       "GetModel(DEV_SIM0)"},
                kLeaveCalls)},
        // A failed acquisition start closes the camera and is not running.
        LifecycleCase{"AcquisitionStartFails",
            [] {
                CameraSpec spec = steppedCamera();
                spec.startResult = VmbErrorResources;
                simulator().addCamera(spec);
            },
            {"Vimba Startup!", "Camera Found"}, false, 1, {"Vimba shutdown!"},
            concat(concat(concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()",
                                      "GetID(DEV_SIM0)", "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)", "GetModel(DEV_SIM0)", "Open(DEV_SIM0, 1)"},
                              kPacketSizeLookup),
                       concat({"GetFeatureByName(DEV_SIM0, PixelFormat)",
                                  "SetValue(PixelFormat, RGB8Packed)"},
                           kReadBack)),
                concat({"StartContinuousImageAcquisition(DEV_SIM0, 3)"},
                    concat(kCloseCalls, kLeaveCalls)))}),
    CaseName());

} // namespace
} // namespace kestrik::test
namespace kestrik::test {
namespace {

class LifecycleEdgeTest : public PluginTest { };

TEST_F(LifecycleEdgeTest, OnlyTheFirstListedCameraIsUsed)
{
    simulator().addCamera(steppedCamera());
    simulator().addCamera(steppedCamera());
    create();
    EXPECT_TRUE(simulator().isAcquiring(0));
    EXPECT_FALSE(simulator().isOpen(1));
    // The second is described in the camera list, never opened or touched.
    for (const std::string& call : simulator().calls()) {
        const bool description = call == "GetID(DEV_SIM1)" || call == "GetSerialNumber(DEV_SIM1)"
            || call == "GetModel(DEV_SIM1)";
        EXPECT_TRUE(description || call.find("DEV_SIM1") == std::string::npos) << call;
    }
}

TEST_F(LifecycleEdgeTest, FailedAcquisitionStartLeavesNoObserverAndIsRetriedFromDiscovery)
{
    CameraSpec spec = steppedCamera();
    spec.startResult = VmbErrorResources;
    simulator().addCamera(spec);
    create();
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
    EXPECT_EQ(top_->observer().get(), nullptr);
    lines();

    cook(); // still failing: every cook starts over
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_FALSE(top_->capturing());

    simulator().configure(0, [](CameraSpec& s) { s.startResult = VmbErrorSuccess; });
    simulator().clearCalls();
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().calls().front(), "GetCameras()");

    // The new observer is the one that receives and delivers.
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(0), "");
}

// The camera API starts once for the process; a second instance finds every
// listed camera held and opens none.
TEST_F(LifecycleEdgeTest, SecondInstanceLeavesTheCameraTheFirstHoldsAlone)
{
    simulator().addCamera(steppedCamera());
    create();
    simulator().clearCalls();
    const std::unique_ptr<host::HostEmulator> other = testableNode(timing_);
    ASSERT_TRUE(other->create()) << other->error();
    EXPECT_EQ(simulator().startupCount(), 1);
    EXPECT_TRUE(top_->capturing());
    EXPECT_FALSE(testable(*other)->capturing());
    EXPECT_EQ(lines(),
        (Lines{"Vimba Startup!", "Camera Found", "Vimba Startup!", "Cannot find cameras!"}));
    EXPECT_TRUE(callsNamed("Open").empty());
    EXPECT_TRUE(callsNamed("Startup").empty());
    EXPECT_TRUE(simulator().isAcquiring(0));
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// An instance that does not hold the camera open never stops it, so it cannot
// tear down the capture of another instance that holds the same camera.
TEST_F(LifecycleEdgeTest, InstanceWithoutTheCameraOpenLeavesAnotherInstancesCaptureAlone)
{
    simulator().addCamera(steppedCamera());
    const std::unique_ptr<host::HostEmulator> other = testableNode(timing_);
    ASSERT_TRUE(other->create());
    ASSERT_TRUE(testable(*other)->capturing());
    create(); // the camera is held: open fails
    ASSERT_FALSE(top_->capturing());

    // The first instance lets go; the second takes the camera on its next cook.
    ASSERT_TRUE(other->setParameter("Active", 0.0));
    other->cook();
    cook(1);
    ASSERT_TRUE(top_->capturing());
    lines();

    other->destroy(); // must not end the second instance's capture
    EXPECT_EQ(lines(), (Lines{"Vimba shutdown!"}));
    EXPECT_TRUE(simulator().isAcquiring(0));
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook(1);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
}

} // namespace
} // namespace kestrik::test
