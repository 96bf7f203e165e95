// The system object and its camera list: one uncounted API for the process,
// one shared Camera object per device appearance, the list's order and churn.

#include <atomic>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using SimSystemTest = SimTest;

// ---- One API for the whole process ------------------------------------------

TEST_F(SimSystemTest, OneShutdownEndsTheApiForEveryStartupAndClosesEveryListedCamera)
{
    runtime().addCamera(smallCamera());
    // openCamera() below starts the API once more, so two Startups stand against the single
    // Shutdown that ends it.
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess); // a second user of the API
    CameraPtr camera = openCamera();
    start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), sim::StepResult::Delivered);

    ASSERT_EQ(vimba().Shutdown(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().apiStarted());
    // isOpen and isAcquiring tell of the host's handle and capture, deviceAcquiring of the device,
    // which goes on by itself.
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_FALSE(runtime().isAcquiring(0));
    // Closing never stops the device.
    EXPECT_TRUE(runtime().deviceAcquiring(0));
    // The other user's Shutdown finds the API ended.
    EXPECT_EQ(vimba().Shutdown(), VmbErrorApiNotStarted);
}

enum class CallAfterShutdown {
    GetCameras,
    Open,
    StartContinuousImageAcquisition,
    EndCapture,
    FlushQueue,
    RevokeAllFrames,
    RegisterCameraListObserver,
    Close,
};

struct AfterShutdownCase {
    const char* name;
    CallAfterShutdown call;
    VmbErrorType expected;
};

class SimCallAfterShutdownTest : public SimTest,
                                 public ::testing::WithParamInterface<AfterShutdownCase> { };

// The interface is abstract, so a registration needs some observer; only the result of registering
// matters here, and a change in the list may pass unheard.
class NoListChanges : public AVT::VmbAPI::ICameraListObserver {
public:
    void CameraListChanged(CameraPtr, AVT::VmbAPI::UpdateTriggerType) override { }
};

// Makes one call on the object from before the Shutdown, or on the system. New observers go into
// shared pointers at once, so one that the API refuses is freed with the call and the fixture's
// count of live observers still comes to 0.
VmbErrorType callAfterShutdown(CallAfterShutdown call, const CameraPtr& camera)
{
    switch (call) {
    case CallAfterShutdown::GetCameras: {
        CameraPtrVector cameras;
        return vimba().GetCameras(cameras);
    }
    case CallAfterShutdown::Open:
        return camera->Open(VmbAccessModeFull);
    case CallAfterShutdown::StartContinuousImageAcquisition:
        return camera->StartContinuousImageAcquisition(
            3, IFrameObserverPtr(new TestObserver(camera, keepFrame)));
    case CallAfterShutdown::EndCapture:
        return camera->EndCapture();
    case CallAfterShutdown::FlushQueue:
        return camera->FlushQueue();
    case CallAfterShutdown::RevokeAllFrames:
        return camera->RevokeAllFrames();
    case CallAfterShutdown::RegisterCameraListObserver:
        return vimba().RegisterCameraListObserver(ICameraListObserverPtr(new NoListChanges()));
    case CallAfterShutdown::Close:
        break;
    }
    return camera->Close();
}

TEST_P(SimCallAfterShutdownTest, FailsUntilANewStartup)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    ASSERT_EQ(vimba().Shutdown(), VmbErrorSuccess);

    // Has to come before firstCamera(), which starts the API again and with that would take away
    // the state under test.
    EXPECT_EQ(callAfterShutdown(GetParam().call, camera), GetParam().expected);

    // A new run of the API lists a new object; the old one stays behind.
    CameraPtr again = firstCamera();
    ASSERT_TRUE(again);
    EXPECT_NE(again, camera);
    // The device is listed again, yet the old object cannot reach it: it takes the object of the
    // new run to open it.
    EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorNotFound);
    EXPECT_EQ(again->Open(VmbAccessModeFull), VmbErrorSuccess);
}

INSTANTIATE_TEST_SUITE_P(Calls, SimCallAfterShutdownTest,
    ::testing::Values(
        AfterShutdownCase{"GetCameras", CallAfterShutdown::GetCameras, VmbErrorApiNotStarted},
        AfterShutdownCase{"Open", CallAfterShutdown::Open, VmbErrorApiNotStarted},
        // Closed by the Shutdown: the C++ layer answers before the C layer.
        AfterShutdownCase{"StartContinuousImageAcquisition",
            CallAfterShutdown::StartContinuousImageAcquisition, VmbErrorDeviceNotOpen},
        AfterShutdownCase{"EndCapture", CallAfterShutdown::EndCapture, VmbErrorApiNotStarted},
        AfterShutdownCase{"FlushQueue", CallAfterShutdown::FlushQueue, VmbErrorApiNotStarted},
        AfterShutdownCase{
            "RevokeAllFrames", CallAfterShutdown::RevokeAllFrames, VmbErrorApiNotStarted},
        AfterShutdownCase{"RegisterCameraListObserver",
            CallAfterShutdown::RegisterCameraListObserver, VmbErrorApiNotStarted},
        // No handle left: nothing to do.
        AfterShutdownCase{"Close", CallAfterShutdown::Close, VmbErrorSuccess}),
    CaseName());

// ---- One shared object per device ---------------------------------------------

struct SecondOpenCase {
    const char* name;
    sim::SecondOpen answer;
    VmbErrorType expected;
};

class SimSecondOpenTest : public SimTest, public ::testing::WithParamInterface<SecondOpenCase> { };

TEST_P(SimSecondOpenTest, EveryCallerSharesOneObjectAndOneCloseEndsTheCaptureOfAll)
{
    runtime().setSecondOpen(GetParam().answer);
    runtime().addCamera(smallCamera());
    CameraPtr mine = openCamera();
    start(mine, keepFrame);

    // Stands for another user in the same process: listing again gives a pointer to the same
    // object, not a second one.
    CameraPtrVector theirs;
    ASSERT_EQ(vimba().GetCameras(theirs), VmbErrorSuccess);
    ASSERT_EQ(theirs.size(), 1U);
    EXPECT_EQ(theirs[0], mine);
    EXPECT_EQ(theirs[0]->Open(VmbAccessModeFull), GetParam().expected);

    // Whether or not their open succeeded, their Close is ours.
    EXPECT_EQ(theirs[0]->Close(), VmbErrorSuccess);
    // One Close is enough even in the case where Open succeeded twice: opens are not counted.
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_FALSE(runtime().isAcquiring(0));
    // No step ran before the Close, so keepFrame has kept nothing; a kept frame would hold the
    // observer, and the count below would not be 0.
    EXPECT_EQ(runtime().step(0), sim::StepResult::NotCaptured);
    // Our observer went with our capture.
    EXPECT_EQ(Runtime::liveObservers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SimSecondOpenTest,
    ::testing::Values(SecondOpenCase{"Succeeds", sim::SecondOpen::Succeeds, VmbErrorSuccess},
        SecondOpenCase{"Fails", sim::SecondOpen::Fails, VmbErrorInvalidAccess}),
    CaseName());

TEST_F(SimSystemTest, SecondOpenSucceedsByDefault)
{
    // Holds only if the fixture's reset() also undoes setSecondOpen, which a case above may have
    // left at Fails.
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
}

// ---- A device open in another program -------------------------------------------

class CountingListObserver : public AVT::VmbAPI::ICameraListObserver {
public:
    void CameraListChanged(CameraPtr, AVT::VmbAPI::UpdateTriggerType) override { ++events; }
    // Atomic, so that a notification on another thread and the test's read need no lock.
    std::atomic<int> events{0};
};

TEST_F(SimSystemTest, DeviceOpenInAnotherProgramRefusesFullAccessUntilItIsClosedThere)
{
    sim::CameraSpec spec = smallCamera();
    spec.openInAnotherProgram = true;
    runtime().addCamera(spec);
    CameraPtr camera = firstCamera();
    ASSERT_TRUE(camera);
    // The raw pointer is for reading the count; `owner` keeps the observer alive to the end of the
    // test and is the pointer that unregistering asks for. It is registered after the first
    // listing, so only later changes can count.
    auto* counter = new CountingListObserver();
    const AVT::VmbAPI::ICameraListObserverPtr owner(counter);
    ASSERT_EQ(vimba().RegisterCameraListObserver(owner), VmbErrorSuccess);

    EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorInvalidAccess);
    // Config is refused like Full, and a refused open leaves no handle behind, as isOpen shows.
    EXPECT_EQ(camera->Open(VmbAccessModeConfig), VmbErrorInvalidAccess);
    EXPECT_FALSE(runtime().isOpen(0));
    // Reading beside the other program is allowed.
    EXPECT_EQ(camera->Open(VmbAccessModeRead), VmbErrorSuccess);
    EXPECT_TRUE(runtime().isOpen(0));
    EXPECT_EQ(camera->Close(), VmbErrorSuccess);
    // Still listed, as the same object.
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 1U);
    EXPECT_EQ(cameras[0], camera);

    // The other program closes it: no one is told, and the next open takes it.
    runtime().configure(0, [](sim::CameraSpec& s) { s.openInAnotherProgram = false; });
    // Without the wait a count of 0 could just mean that a notification is still under way.
    runtime().waitForListNotifications();
    EXPECT_EQ(counter->events.load(), 0);
    EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    start(camera, giveBack);
    EXPECT_EQ(runtime().step(0), sim::StepResult::Delivered);
    EXPECT_EQ(vimba().UnregisterCameraListObserver(owner), VmbErrorSuccess);
}

// ---- Order and churn of the list ----------------------------------------------

TEST_F(SimSystemTest, ListIsInAscendingByteOrderOfTheIdsWhateverTheOrderOfAdding)
{
    // Added out of order, with ids that tell byte order from other orders: a numeric one would put
    // 2 before 10, one that ignores case would put a before Z, and signed bytes would put 0xE9
    // (-23) first.
    for (const char* id : {"DEV_a", "DEV_\xE9", "DEV_2", "DEV_Z", "DEV_10"}) {
        sim::CameraSpec spec = smallCamera();
        spec.id = id;
        runtime().addCamera(spec);
    }
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    std::vector<std::string> ids;
    for (const CameraPtr& camera : cameras) {
        ids.push_back(idOf(camera));
    }
    // 0xE9 is above every ASCII byte.
    EXPECT_EQ(ids, (std::vector<std::string>{"DEV_10", "DEV_2", "DEV_Z", "DEV_a", "DEV_\xE9"}));
}

TEST_F(SimSystemTest, CameraObjectKnowsItsIdAndSerialNumber)
{
    sim::CameraSpec spec = smallCamera();
    spec.id = "DEV_000F315B";
    spec.serialNumber = "02-2110A-06125";
    runtime().addCamera(spec);
    // Listed but not opened: the object knows its id and serial number without a handle.
    CameraPtr camera = firstCamera();
    std::string serial;
    EXPECT_EQ(idOf(camera), "DEV_000F315B");
    EXPECT_EQ(camera->GetSerialNumber(serial), VmbErrorSuccess);
    EXPECT_EQ(serial, "02-2110A-06125");
}

TEST_F(SimSystemTest, VanishedCameraIsDroppedUnclosedAndComesBackAsANewObject)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);

    runtime().unplug(0);
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_TRUE(cameras.empty());
    // Nobody closed it: the handle and the capture are still there.
    EXPECT_TRUE(runtime().isOpen(0));
    EXPECT_TRUE(runtime().isAcquiring(0));
    // Unplugging stops the device, the reverse of a Close, which ends the host's side and leaves
    // the device running.
    EXPECT_FALSE(runtime().deviceAcquiring(0));

    runtime().plug(0);
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 1U);
    // `camera` still holds the old object, so its address can't have been used again, and
    // different pointers do mean different objects.
    EXPECT_NE(cameras[0], camera);
    EXPECT_EQ(idOf(cameras[0]), idOf(camera));
    // The new object opens although the old one was never closed: the handle left behind does not
    // block the device.
    EXPECT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);
}

TEST_F(SimSystemTest, ListingAgainLetsGoOfTheObjectsTheCallerStillHeld)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    runtime().unplug(0);
    runtime().plug(0);
    // The vector holds the only pointer to the object that left.
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_EQ(cameras.size(), 1U);
    // It would be 2 if the second listing had not replaced the vector's pointer to the old object.
    EXPECT_EQ(Runtime::liveCameras(), 1);
}

enum class StaleCall { Open, GetFeatureByName, StartContinuousImageAcquisition, QueueFrame };

struct StaleCase {
    const char* name;
    StaleCall call;
    VmbErrorType expected;
};

class SimStaleObjectTest : public SimTest, public ::testing::WithParamInterface<StaleCase> { };

// The object of a device that left; its device is back with a new one.
TEST_P(SimStaleObjectTest, CallsThatReachTheDeviceFail)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // keepFrame rather than giveBack: the QueueFrame case needs a frame after the device has left,
    // and that frame keeps the observer alive past the revoke, so the raw pointer stays valid.
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), sim::StepResult::Delivered);
    // Ends the capture and takes the frames back but leaves the camera open, so the calls below
    // meet a stale handle and not a capture that still runs.
    ASSERT_EQ(camera->EndCapture(), VmbErrorSuccess);
    ASSERT_EQ(camera->RevokeAllFrames(), VmbErrorSuccess);
    runtime().unplug(0);
    runtime().plug(0);

    // No case expects success, so a call missing from the switch would fail the test.
    VmbErrorType result = VmbErrorSuccess;
    FeaturePtr format;
    switch (GetParam().call) {
    case StaleCall::Open:
        result = camera->Open(VmbAccessModeFull);
        break;
    case StaleCall::GetFeatureByName:
        result = camera->GetFeatureByName("PixelFormat", format);
        break;
    case StaleCall::StartContinuousImageAcquisition:
        result = camera->StartContinuousImageAcquisition(
            3, IFrameObserverPtr(new TestObserver(camera, keepFrame)));
        break;
    case StaleCall::QueueFrame:
        result = camera->QueueFrame(observer->kept().front());
        break;
    }
    EXPECT_EQ(result, GetParam().expected);
}

// Open needs no handle and reports the object's device as not found; the other three go through
// the handle opened before the unplug, which is now bad.
INSTANTIATE_TEST_SUITE_P(Calls, SimStaleObjectTest,
    ::testing::Values(StaleCase{"Open", StaleCall::Open, VmbErrorNotFound},
        StaleCase{"GetFeatureByName", StaleCall::GetFeatureByName, VmbErrorBadHandle},
        StaleCase{"StartContinuousImageAcquisition", StaleCall::StartContinuousImageAcquisition,
            VmbErrorBadHandle},
        StaleCase{"QueueFrame", StaleCall::QueueFrame, VmbErrorBadHandle}),
    CaseName());

TEST_F(SimSystemTest, TeardownOfAVanishedCameraLetsGoOfItsFramesButCloseFails)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // giveBack leaves no frame with the test, so after the stop the counts can fall to 0.
    start(camera, giveBack);
    runtime().unplug(0);

    // "AcquisitionStop" fails unseen; the host side ends and revokes.
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    EXPECT_EQ(Runtime::liveFrames(), 0);
    EXPECT_EQ(Runtime::liveObservers(), 0);
    // The first Close reports the bad handle but drops it all the same; the second finds nothing
    // to close and succeeds.
    EXPECT_EQ(camera->Close(), VmbErrorBadHandle);
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_EQ(camera->Close(), VmbErrorSuccess);
}

TEST_F(SimSystemTest, ShutdownDoesNotReachAVanishedCamera)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    // The order matters: once unplugged, the camera is out of the Shutdown's reach, and its handle
    // and capture outlive the API.
    runtime().unplug(0);
    ASSERT_EQ(vimba().Shutdown(), VmbErrorSuccess);
    EXPECT_TRUE(runtime().isOpen(0));
    EXPECT_TRUE(runtime().isAcquiring(0));

    // Without the API its teardown fails at the first step: the frames stay
    // with the object, and the observer's camera pointer keeps them all.
    EXPECT_EQ(camera->Close(), VmbErrorApiNotStarted);
    // Drops the test's own pointer, which frees nothing: the object holds its frames, these the
    // observer, and the observer the camera. The three frames are start()'s default number. The
    // fixture's reset() has to break the ring, as TearDown expects counts of 0.
    SP_RESET(camera);
    EXPECT_EQ(Runtime::liveFrames(), 3);
    EXPECT_EQ(Runtime::liveObservers(), 1);
    EXPECT_EQ(Runtime::liveCameras(), 1);
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// An armed call throws once, before it does anything; the next succeeds.
TEST_F(SimSystemTest, ArmedCallThrowsOnceBeforeItDoesAnything)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    runtime().throwAtNextCall("GetCameras");
    CameraPtrVector cameras;
    EXPECT_THROW(vimba().GetCameras(cameras), std::bad_alloc);
    // The throw comes before the vector is touched, and the same vector serves the second call.
    EXPECT_TRUE(cameras.empty());
    EXPECT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_EQ(cameras.size(), 1U);
    cameras.clear();
    // Success shows that the API was still started after the throw.
    EXPECT_EQ(vimba().Shutdown(), VmbErrorSuccess);
}

} // namespace
} // namespace kestrik::test
