// The Vimba X face's system object: start-up once per process, its result,
// Shutdown ignored from a callback, the camera list's objects and the
// cameras by ID.

#include "VmbxTest.h"

namespace kestrik::test {
namespace {

using VmbxSystemTest = VmbxTest;

// A refused Startup is logged too, and Startup(nullptr) appears as a plain Startup(), which makes
// three equal entries. One Shutdown is enough to stop the API, so the refused calls are not
// counted as further starts.
TEST_F(VmbxSystemTest, SecondStartupWithoutShutdownIsAlready)
{
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    EXPECT_EQ(vmbx().Startup(), VmbErrorAlready);
    EXPECT_EQ(vmbx().Startup(nullptr), VmbErrorAlready);
    EXPECT_TRUE(runtime().apiStarted());
    ASSERT_EQ(vmbx().Shutdown(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().apiStarted());
    EXPECT_EQ(vmbx().Startup(VMB_FILE_PATH_LITERAL("/opt/tl")), VmbErrorSuccess);
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{
            "Startup()", "Startup()", "Startup()", "Shutdown()", "Startup(/opt/tl)"}));
}

struct StartupCase {
    const char* name;
    VmbError_t result;
};

class VmbxStartupResultTest : public VmbxTest,
                              public ::testing::WithParamInterface<StartupCase> { };

// The code set on the runtime must come back from Startup unchanged and leave the API stopped,
// which GetCameras then confirms.
TEST_P(VmbxStartupResultTest, ControlsStartupResultApplies)
{
    runtime().setStartupResult(GetParam().result);
    EXPECT_EQ(vmbx().Startup(), GetParam().result);
    EXPECT_FALSE(runtime().apiStarted());
    CameraPtrVector cameras;
    EXPECT_EQ(vmbx().GetCameras(cameras), VmbErrorApiNotStarted);
}

INSTANTIATE_TEST_SUITE_P(Codes, VmbxStartupResultTest,
    ::testing::Values(StartupCase{"TLNotFound", VmbErrorTLNotFound},
        StartupCase{"NoTL", VmbErrorNoTL}, StartupCase{"InternalFault", VmbErrorInternalFault}),
    CaseName());

TEST_F(VmbxSystemTest, ShutdownInsideFrameCallbackIsIgnored)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // Begins with a code the test does not expect, so a callback that never ran cannot pass for
    // success.
    VmbErrorType inside = VmbErrorInternalFault;
    start(camera, [&](XObserver& o, const FramePtr& frame) {
        inside = vmbx().Shutdown();
        o.stream()->QueueFrame(frame);
    });
    ASSERT_EQ(runtime().step(0), sim::StepResult::Delivered);
    // Shutdown reports success although it did nothing, so only the running API, the acquisition
    // and the log entry show that it was ignored.
    EXPECT_EQ(inside, VmbErrorSuccess);
    EXPECT_TRUE(runtime().apiStarted());
    EXPECT_TRUE(runtime().isAcquiring(0));
    EXPECT_TRUE(logged("Shutdown() ignored in a callback"));
    // Ends the acquisition while inside, which the callback captured by reference, still exists.
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
}

// Records whether the notification carried a camera and what Shutdown answered from within it. The
// starting values are ones the test would reject, so a notification that never came is noticed.
class ShuttingDownListObserver : public VmbCPP::ICameraListObserver {
public:
    void CameraListChanged(CameraPtr camera, VmbCPP::UpdateTriggerType) override
    {
        nullCamera = SP_ISNULL(camera);
        result = vmbx().Shutdown();
    }
    bool nullCamera = false;
    VmbErrorType result = VmbErrorInternalFault;
};

TEST_F(VmbxSystemTest, ShutdownInsideCameraListCallbackIsIgnored)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    auto* observer = new ShuttingDownListObserver();
    // owner keeps the observer alive, which lets the test read its fields through the plain
    // pointer to the end.
    VmbCPP::ICameraListObserverPtr owner(observer);
    ASSERT_EQ(vmbx().RegisterCameraListObserver(owner), VmbErrorSuccess);
    runtime().unplug(0);
    // The notification sets the observer's fields, so they are read only after this wait.
    runtime().waitForListNotifications();
    EXPECT_TRUE(observer->nullCamera);
    EXPECT_EQ(observer->result, VmbErrorSuccess);
    EXPECT_TRUE(runtime().apiStarted());
    EXPECT_EQ(vmbx().UnregisterCameraListObserver(owner), VmbErrorSuccess);
}

TEST_F(VmbxSystemTest, OneCameraObjectPerDeviceAppearance)
{
    runtime().addCamera(smallCamera());
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    CameraPtrVector first;
    CameraPtrVector second;
    ASSERT_EQ(vmbx().GetCameras(first), VmbErrorSuccess);
    ASSERT_EQ(vmbx().GetCameras(second), VmbErrorSuccess);
    ASSERT_EQ(first.size(), 2U);
    // Compares pointers: both lists must hold the same objects in the same order.
    EXPECT_EQ(first, second);

    runtime().unplug(0);
    runtime().plug(0);
    CameraPtrVector third;
    ASSERT_EQ(vmbx().GetCameras(third), VmbErrorSuccess);
    ASSERT_EQ(third.size(), 2U);
    // first still holds the old object, so a new one cannot have been given its address. Device 1
    // was never unplugged and keeps its object.
    EXPECT_NE(third[0], first[0]); // back with a new object
    EXPECT_EQ(third[1], first[1]);
}

TEST_F(VmbxSystemTest, CamerasByPlainAndExtendedID)
{
    sim::CameraSpec spec = smallCamera();
    spec.id = "DEV_1AB22C00C0DE";
    runtime().addCamera(spec);
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    CameraPtr plain;
    CameraPtr extended;
    ASSERT_EQ(vmbx().GetCameraByID("DEV_1AB22C00C0DE", plain), VmbErrorSuccess);
    // The extended form puts a transport layer and an interface before the plain ID, and both
    // forms must lead to the same object.
    ASSERT_EQ(vmbx().GetCameraByID("VimbaGigETL:eth0:DEV_1AB22C00C0DE", extended), VmbErrorSuccess);
    EXPECT_EQ(plain, extended);
    CameraPtr none;
    EXPECT_EQ(vmbx().GetCameraByID("DEV_OTHER", none), VmbErrorNotFound);
    // The tail of an existing ID is not enough; a part of an ID finds nothing.
    EXPECT_EQ(vmbx().GetCameraByID("C00C0DE", none), VmbErrorNotFound);

    CameraPtr opened;
    ASSERT_EQ(
        vmbx().OpenCameraByID("DEV_1AB22C00C0DE", VmbAccessModeFull, opened), VmbErrorSuccess);
    EXPECT_EQ(opened, plain);
    EXPECT_TRUE(runtime().isOpen(0));
}

} // namespace
} // namespace kestrik::test
