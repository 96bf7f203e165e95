// Continuous acquisition: what its start and stop do on the host side and on
// the device, what Close does and does not do, and the pixel format's lock
// while the device acquires.

#include <condition_variable>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;
using SimAcquisitionTest = SimTest;

// ---- Start --------------------------------------------------------------------

enum class StartFault { None, AnnounceLimit, AcquisitionStartFails, CameraClosed };

// Each row is one way a start can go. framesQueued is also the number of live frames expected when
// the start works; a row with acquiring false leaves the test early, with no frame expected at
// all.
struct StartCase {
    const char* name;
    StartFault fault;
    VmbErrorType expected;
    int framesQueued;
    bool acquiring; // host side and device side alike
};

class SimStartTest : public SimTest, public ::testing::WithParamInterface<StartCase> { };

// The fault enters at one of three places: the announce limit and the start result go into the
// spec before the camera is added, and the closed camera is made just before the start.
TEST_P(SimStartTest, StartAnnouncesFramesOfThePayloadSizeQueuesThemAndStartsTheDevice)
{
    const StartCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    // The start asks for 3 frames, so a limit of 2 leaves it one short. The "Works" row passes 0
    // and still gets its 3, so 0 sets no limit.
    spec.announceLimit = c.fault == StartFault::AnnounceLimit ? 2 : 0;
    spec.startResult
        = c.fault == StartFault::AcquisitionStartFails ? VmbErrorResources : VmbErrorSuccess;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // "PayloadSize" follows the format set before the start.
    ASSERT_EQ(feature(camera, "PixelFormat")->SetValue("Mono8"), VmbErrorSuccess);
    // The close has to come after the format is set, since a closed camera refuses features. The
    // start then fails with VmbErrorDeviceNotOpen before a frame is queued.
    if (c.fault == StartFault::CameraClosed) {
        ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    }

    // After a failed start this raw pointer dangles: the observer is already destroyed, as
    // liveObservers() shows below. The failing rows must therefore return before anything reads
    // through it.
    TestObserver* observer = start(camera, keepFrame, 3, c.expected);
    EXPECT_EQ(runtime().framesQueued(0), c.framesQueued);
    EXPECT_EQ(runtime().isAcquiring(0), c.acquiring);
    EXPECT_EQ(runtime().deviceAcquiring(0), c.acquiring);
    if (!c.acquiring) {
        // Undone or never done: no frame, and the observer went with its pointer.
        EXPECT_EQ(Runtime::liveFrames(), 0);
        EXPECT_EQ(Runtime::liveObservers(), 0);
        // A step on an idle device answers NotAcquiring, which tells it apart from a picture that
        // was made and then lost.
        EXPECT_EQ(runtime().step(0), StepResult::NotAcquiring);
        return;
    }
    EXPECT_EQ(Runtime::liveFrames(), c.framesQueued);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    VmbUint32_t imageSize = 0;
    ASSERT_EQ(observer->kept().front()->GetImageSize(imageSize), VmbErrorSuccess);
    // Mono8 takes one byte a pixel, so 64 x 48 gives 3072. Buffers sized for the colour format the
    // camera starts in would give 9216.
    EXPECT_EQ(imageSize, 64U * 48U);
}

INSTANTIATE_TEST_SUITE_P(Faults, SimStartTest,
    ::testing::Values(StartCase{"Works", StartFault::None, VmbErrorSuccess, 3, true},
        // Fewer frames than asked still give success.
        StartCase{"AnnounceLimit", StartFault::AnnounceLimit, VmbErrorSuccess, 2, true},
        StartCase{"AcquisitionStartFails", StartFault::AcquisitionStartFails, VmbErrorResources, 0,
            false},
        StartCase{"CameraClosed", StartFault::CameraClosed, VmbErrorDeviceNotOpen, 0, false}),
    CaseName());

// The start announces three frames and keepFrame gives none back, so three deliveries empty the
// queue. The fourth picture finds no frame and is dropped; one frame queued again is enough for
// the fifth.
TEST_F(SimAcquisitionTest, FramesNotGivenBackStarveTheCamera)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runtime().step(0), StepResult::Delivered);
    }
    EXPECT_EQ(runtime().framesOutside(0), 3);
    EXPECT_EQ(runtime().step(0), StepResult::Dropped);
    // The observer still has its pointer to this frame, yet framesOutside() falls to 2: what
    // counts is whether a frame is queued, not who points to it.
    EXPECT_EQ(camera->QueueFrame(observer->kept()[0]), VmbErrorSuccess);
    EXPECT_EQ(runtime().framesOutside(0), 2);
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);

    const sim::CameraCounts counts = runtime().counts(0);
    // Five steps made five pictures: 4 delivered and 1 dropped. The dropped one is lost for good
    // and is not delivered later, when a frame is free again.
    EXPECT_EQ(counts.produced, 5U);
    EXPECT_EQ(counts.delivered, 4U);
    EXPECT_EQ(counts.dropped, 1U);
    EXPECT_EQ(counts.givenBack, 1U);
}

// A device at a high frame rate delivers without steps; the test waits for
// the frames, not for time.
TEST_F(SimAcquisitionTest, FreeRunningDeviceDeliversByItself)
{
    sim::CameraSpec spec = smallCamera();
    spec.frameRate = 1000.0;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<VmbUint64_t> ids;
    // The callback runs on a thread other than the test's and uses the three locals above by
    // reference, so they must live until the stop below has returned.
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        VmbUint64_t id = 0;
        frame->GetFrameID(id);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(id);
        }
        arrived.notify_all();
        // Each frame goes straight back. With three frames, keeping them would starve the camera
        // after the third, and the wait for ten would not end.
        o.camera().QueueFrame(frame);
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers frames that came before the wait began as well as spurious wakeups.
    arrived.wait(lock, [&] { return ids.size() >= 10; });
    const VmbUint64_t first = ids.front();
    // The lock must go before the stop: the stop waits for a running notification, and that
    // notification may itself be waiting for this mutex.
    lock.unlock();
    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);

    const sim::CameraCounts counts = runtime().counts(0);
    EXPECT_GE(counts.delivered, 10U);
    // Compared after the stop, when the counters no longer move. A picture falls under one of
    // three heads: delivered, dropped for want of a queued frame, or made while the host captured
    // nothing.
    EXPECT_EQ(counts.produced, counts.delivered + counts.dropped + counts.uncaptured);
    std::chrono::steady_clock::time_point when;
    EXPECT_TRUE(runtime().arrivalTime(0, first, when));
    // Frame IDs count from 0, so the number produced is one past the last ID: after 12 pictures
    // the IDs end at 11, and 12 has no arrival time.
    EXPECT_FALSE(runtime().arrivalTime(0, counts.produced, when));
}

// ---- Stop ---------------------------------------------------------------------

TEST_F(SimAcquisitionTest, StopRefusesQueueFrameMeanwhileStopsTheDeviceAndRevokes)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr kept = observer->kept().front();
    // This second delivery is held just after the observer was notified, which catches the stop
    // halfway. The observer then has two frames, the two still alive once the stop has revoked the
    // rest.
    const sim::HeldStep held = runtime().holdStep(0, sim::HoldPoint::AfterNotification);
    ASSERT_TRUE(held.held);

    // The stop blocks until the held step is released, so it needs a thread of its own; called
    // here, it would keep the test from ever reaching release().
    CallOnThread stop([&] { return camera->StopContinuousImageAcquisition(); });
    runtime().waitUntilBlockedByNotification(0);
    // The stop has run "AcquisitionStop" and ended the capture, and waits.
    EXPECT_FALSE(runtime().deviceAcquiring(0));
    EXPECT_FALSE(runtime().isAcquiring(0));
    // A frame cannot be queued from the moment the capture ends, although the stop has not
    // returned yet. An observer that gives back a frame at that time must expect this error.
    EXPECT_EQ(camera->QueueFrame(kept), VmbErrorInvalidCall);
    EXPECT_EQ(runtime().release(held), StepResult::Delivered);
    EXPECT_EQ(stop.join(), VmbErrorSuccess);

    // Revoked: only the frames the observer keeps are left.
    EXPECT_EQ(Runtime::liveFrames(), 2);
    EXPECT_EQ(runtime().step(0), StepResult::NotAcquiring);
    EXPECT_EQ(camera->QueueFrame(kept), VmbErrorInvalidCall);
    // Stopping ends the acquisition but leaves the camera open.
    EXPECT_TRUE(runtime().isOpen(0));
}

TEST_F(SimAcquisitionTest, StopWithoutCaptureStillStopsTheDeviceAndGivesEndCapturesResult)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    // Closing ends the capture but not the device's acquisition, so after the reopening the stop
    // finds a device that runs and no capture to end.
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    ASSERT_TRUE(runtime().deviceAcquiring(0));

    // The error comes from ending a capture that is not there. The stop has run "AcquisitionStop"
    // all the same, so a failed stop does not mean that the device still acquires.
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorInvalidCall);
    EXPECT_FALSE(runtime().deviceAcquiring(0));
}

// ---- Close --------------------------------------------------------------------

TEST_F(SimAcquisitionTest, CloseEndsTheCaptureAndDetachesFeaturesButLeavesTheDeviceAcquiring)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // Looked up before the close on purpose: the same pointer is tried again after the close and
    // after the reopening.
    const FeaturePtr format = feature(camera, "PixelFormat");
    start(camera, giveBack);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);

    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_FALSE(runtime().isAcquiring(0));
    EXPECT_EQ(Runtime::liveFrames(), 0);
    EXPECT_EQ(Runtime::liveObservers(), 0);
    EXPECT_TRUE(runtime().deviceAcquiring(0));
    // The device still makes pictures that nobody captures. They count as uncaptured, not as
    // dropped, which is kept for a running capture without a queued frame.
    EXPECT_EQ(runtime().step(0), StepResult::NotCaptured);
    EXPECT_EQ(runtime().counts(0).uncaptured, 1U);
    EXPECT_EQ(runtime().counts(0).dropped, 0U);
    std::string value;
    EXPECT_EQ(format->GetValue(value), VmbErrorDeviceNotOpen);
    // Closing a closed camera succeeds, so cleanup code may call it twice.
    EXPECT_EQ(camera->Close(), VmbErrorSuccess);

    // Reopened, the old feature stays detached; a new lookup works.
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    // Opening again does not revive old feature pointers, so code that reopens a camera must look
    // its features up anew.
    EXPECT_EQ(format->GetValue(value), VmbErrorDeviceNotOpen);
    EXPECT_EQ(feature(camera, "PixelFormat")->GetValue(value), VmbErrorSuccess);
}

TEST_F(SimAcquisitionTest, CloseStopsAtTheFirstFailureAndTheObjectKeepsItsFrames)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    // Ending the capture by hand makes the same step fail inside Close.
    ASSERT_EQ(camera->EndCapture(), VmbErrorSuccess);

    // Its EndCapture fails (the capture has ended): no flush, no revoke.
    EXPECT_EQ(camera->Close(), VmbErrorSuccess);
    // Close reports success and does close the camera, so its result does not tell that cleanup
    // was cut short; the three frames of the start are the trace of it.
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_EQ(Runtime::liveFrames(), 3);
}

TEST_F(SimAcquisitionTest, DestroyingTheLastPointerClosesTheCamera)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    runtime().unplug(0); // the list lets go of it, unclosed
    ASSERT_TRUE(runtime().isOpen(0));
    // With the list's pointer gone, this one is the last. Resetting it runs the camera's
    // destructor, which does the closing.
    SP_RESET(camera);
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_EQ(Runtime::liveCameras(), 0);
}

TEST_F(SimAcquisitionTest, AcquisitionCommandsStartAndStopTheDeviceOnly)
{
    // The commands reach the device alone. Without the host's capture, the picture of the next
    // step has nowhere to go and comes back as NotCaptured.
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    ASSERT_EQ(feature(camera, "AcquisitionStart")->RunCommand(), VmbErrorSuccess);
    EXPECT_TRUE(runtime().deviceAcquiring(0));
    EXPECT_FALSE(runtime().isAcquiring(0));
    EXPECT_EQ(runtime().step(0), StepResult::NotCaptured);
    ASSERT_EQ(feature(camera, "AcquisitionStop")->RunCommand(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().deviceAcquiring(0));
}

TEST_F(SimAcquisitionTest, CallLogNamesTheCallsInOrder)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    camera->StopContinuousImageAcquisition();
    camera->Close();
    // The whole log is compared, so a call added to the helpers or the fixture breaks this test
    // too. The single QueueFrame is the observer giving back the one delivered frame; the queueing
    // done inside the start is not logged.
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"Startup()", "GetCameras()", "Open(DEV_SIM0, 1)",
            "StartContinuousImageAcquisition(DEV_SIM0, 3)", "QueueFrame(DEV_SIM0, 0)",
            "StopContinuousImageAcquisition(DEV_SIM0)", "Close(DEV_SIM0)"}));
}

} // namespace
} // namespace kestrik::test
