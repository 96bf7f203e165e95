// Frame notifications: who holds whom, the per-frame lock that stopping,
// flushing and revoking wait for, what may not be called inside one, and
// notifications at the same time.

#include <atomic>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::HoldPoint;
using sim::StepResult;
using SimNotificationTest = SimTest;

// ---- Ownership ----------------------------------------------------------------

TEST_F(SimNotificationTest, HeldFrameKeepsItsBufferObserverAndCameraAliveAfterRevoking)
{
    // The frame is taken over from the observer, so that everything checked after the shutdown
    // depends on this one handle.
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // The handle is copied before the observer's list is cleared. If the observer still kept the
    // frame, frame and observer would hold each other and the counts at the end could not reach
    // zero.
    FramePtr held = observer->kept().front();
    observer->dropKept();
    // Three bytes a pixel for Rgb8Packed: 64 * 48 * 3 = 9216 bytes, rendered separately to compare
    // with what the held buffer contains.
    std::vector<uint8_t> expected(64 * 48 * 3);
    Runtime::renderFrame(0, 64, 48, sim::PixelFormat::Rgb8Packed, expected.data());

    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    ASSERT_EQ(vimba().Shutdown(), VmbErrorSuccess);
    // The test's own camera handle goes too, so a camera still counted below is alive only through
    // the held frame.
    SP_RESET(camera);
    // Revoking dropped the camera's links only: the other frames are gone.
    EXPECT_EQ(Runtime::liveFrames(), 1);
    EXPECT_EQ(Runtime::liveObservers(), 1);
    EXPECT_EQ(Runtime::liveCameras(), 1);
    VmbUchar_t* image = nullptr;
    ASSERT_EQ(held->GetImage(image), VmbErrorSuccess);
    // The pixels are compared after revoking and shutdown, which shows that the buffer itself
    // outlived both and was not overwritten.
    EXPECT_EQ(std::vector<uint8_t>(image, image + expected.size()), expected);

    // Dropping the last handle must take the frame, its observer and the camera with it. A
    // reference cycle among them would leave a count at 1.
    SP_RESET(held);
    EXPECT_EQ(Runtime::liveFrames(), 0);
    EXPECT_EQ(Runtime::liveObservers(), 0);
    EXPECT_EQ(Runtime::liveCameras(), 0);
}

// ---- The per-frame lock ---------------------------------------------------------

enum class Teardown { Stop, Close, FlushQueue, RevokeAllFrames };

// One teardown call, and the point at which the notification is parked when that call is made.
struct WaitCase {
    const char* name;
    Teardown call;
    HoldPoint hold;
};

// Each case parks a notification, makes the teardown call on a second thread, sees it block, then
// releases the notification and expects both to finish successfully.
class SimWaitTest : public SimTest, public ::testing::WithParamInterface<WaitCase> { };

TEST_P(SimWaitTest, TeardownWaitsForTheNotificationInProgress)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // Atomic because the callback sets it during the notification while the test reads it from its
    // own thread.
    std::atomic<bool> returned{false};
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        VmbFrameStatusType status = VmbFrameStatusInvalid;
        frame->GetReceiveStatus(status); // where InFrameQuery holds
        // Set after the query but before the frame is queued again, so false means that the
        // callback has not got past GetReceiveStatus.
        returned = true;
        o.camera().QueueFrame(frame);
    });
    const sim::HeldStep held = runtime().holdStep(0, GetParam().hold);
    // Going on without a parked notification would leave the teardown call with nothing to wait
    // for, so the test stops here.
    ASSERT_TRUE(held.held);
    if (GetParam().call == Teardown::RevokeAllFrames) {
        // Capture is ended on the test's own thread while the notification is parked. If this call
        // waited, the release further down would never be reached.
        ASSERT_EQ(camera->EndCapture(), VmbErrorSuccess); // does not wait
    }

    // The call needs a thread of its own because it blocks until the notification is released, and
    // it is this thread that releases it.
    CallOnThread call([&] {
        switch (GetParam().call) {
        case Teardown::Stop:
            return camera->StopContinuousImageAcquisition();
        case Teardown::Close:
            return camera->Close();
        case Teardown::FlushQueue:
            return camera->FlushQueue();
        case Teardown::RevokeAllFrames:
            // RevokeAllFrames leaves the switch for the return below it, so every path of the
            // lambda returns a result.
            break;
        }
        return camera->RevokeAllFrames();
    });
    // Without this wait the release could come before the call had even started, and the test
    // would pass without any blocking having happened.
    runtime().waitUntilBlockedByNotification(0);
    // Only the AfterNotification hold finds the flag set. That case shows the per-frame lock
    // outlasting the callback: FrameReceived is done, yet the call is still blocked.
    EXPECT_EQ(returned.load(), GetParam().hold == HoldPoint::AfterNotification);
    EXPECT_EQ(runtime().release(held), StepResult::Delivered);
    // The join has to follow the release, since the joined call cannot return while the
    // notification is parked.
    EXPECT_EQ(call.join(), VmbErrorSuccess);
    EXPECT_TRUE(returned.load());
}

// Stop is tried at all three hold points, the other calls only inside the callback.
INSTANTIATE_TEST_SUITE_P(Calls, SimWaitTest,
    ::testing::Values(
        WaitCase{"StopBeforeFrameReceived", Teardown::Stop, HoldPoint::BeforeNotification},
        WaitCase{"StopInsideFrameReceived", Teardown::Stop, HoldPoint::InFrameQuery},
        WaitCase{"StopAfterFrameReceived", Teardown::Stop, HoldPoint::AfterNotification},
        WaitCase{"CloseInsideFrameReceived", Teardown::Close, HoldPoint::InFrameQuery},
        WaitCase{"FlushInsideFrameReceived", Teardown::FlushQueue, HoldPoint::InFrameQuery},
        WaitCase{"RevokeInsideFrameReceived", Teardown::RevokeAllFrames, HoldPoint::InFrameQuery}),
    CaseName());

TEST_F(SimNotificationTest, StepThatMakesNoFrameCallIsNotHeldInAFrameQuery)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    // The callback never reaches the hold point, so the step runs to its end instead of parking.
    // The release then only hands over the step's result.
    const sim::HeldStep step = runtime().holdStep(0, HoldPoint::InFrameQuery);
    EXPECT_FALSE(step.held);
    EXPECT_EQ(runtime().release(step), StepResult::Delivered);
}

TEST_F(SimNotificationTest, ImageQueryHoldComesAfterTheOtherQueriesAndBeforeTheReturn)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    std::atomic<int> queriesBefore{0};
    std::atomic<bool> returned{false};
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        VmbFrameStatusType status = VmbFrameStatusInvalid;
        VmbUint32_t size = 0;
        frame->GetReceiveStatus(status);
        frame->GetImageSize(size);
        // Stored between the first two queries and GetImage. Reading 2 while the step is held
        // proves that neither GetReceiveStatus nor GetImageSize triggered the hold.
        queriesBefore = 2;
        VmbUchar_t* image = nullptr;
        frame->GetImage(image); // where InImageQuery holds
        returned = true;
        o.camera().QueueFrame(frame);
    });
    const sim::HeldStep held = runtime().holdStep(0, HoldPoint::InImageQuery);
    ASSERT_TRUE(held.held);
    EXPECT_EQ(queriesBefore.load(), 2);
    // Still false, so the hold lies within GetImage, before control returns to the callback.
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(runtime().release(held), StepResult::Delivered);
    EXPECT_TRUE(returned.load());
}

TEST_F(SimNotificationTest, StepWithoutAnImageQueryIsNotHeldThere)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, [](TestObserver& o, const FramePtr& frame) {
        VmbFrameStatusType status = VmbFrameStatusInvalid;
        // This query is enough for an InFrameQuery hold, but an InImageQuery hold must let it
        // pass.
        frame->GetReceiveStatus(status);
        o.camera().QueueFrame(frame);
    });
    const sim::HeldStep step = runtime().holdStep(0, HoldPoint::InImageQuery);
    EXPECT_FALSE(step.held);
    EXPECT_EQ(runtime().release(step), StepResult::Delivered);
}

TEST_F(SimNotificationTest, HostQueueFrameRunsTheSlottedWorkFirstAndOnlyOnce)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // The handles are copied out before the observer lets go of them, so both frames stay
    // available for the two calls below.
    std::vector<FramePtr> kept = observer->kept();
    observer->dropKept();
    ASSERT_EQ(kept.size(), 2U);
    int runs = 0;
    // Starts at a value no queue length can have, so work that never ran cannot pass for work that
    // saw an empty queue.
    int queuedWhenRun = -1;
    runtime().beforeNextHostQueueFrame([&] {
        ++runs;
        queuedWhenRun = runtime().framesQueued(0);
    });
    const int queuedBefore = runtime().framesQueued(0);
    // The first call runs the slotted work before it adds its frame, and the second finds the slot
    // empty. With one frame left in the queue beforehand, the work sees 1 and the queue ends at 3.
    ASSERT_EQ(camera->QueueFrame(kept[0]), VmbErrorSuccess);
    ASSERT_EQ(camera->QueueFrame(kept[1]), VmbErrorSuccess);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queuedWhenRun, queuedBefore); // before the call queued anything
    EXPECT_EQ(runtime().framesQueued(0), queuedBefore + 2);
}

// ---- Giving a frame back from another thread --------------------------------------

// A frame queued again from a thread of the host's while its own
// notification is still in progress, inside FrameReceived or after its
// return, is refused with VmbErrorInvalidCall and stays out of the queue;
// once the notification has ended it is taken. The frame's own notification
// gives it back at any time.
struct GiveBackCase {
    const char* name;
    HoldPoint hold;
};

// The hold fixes when the first attempt is made. The same frame is then offered twice more after
// the release, once while it is outside the queue and once while it is in it.
class SimGiveBackTest : public SimTest, public ::testing::WithParamInterface<GiveBackCase> { };

TEST_P(SimGiveBackTest, FrameGivenBackDuringItsNotificationIsRefused)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, [](TestObserver& o, const FramePtr& frame) {
        // The frame is kept and not queued again here, so it is still outside the queue when the
        // test thread tries to give it back.
        o.keep(frame);
        VmbUchar_t* image = nullptr;
        frame->GetImage(image); // where InImageQuery holds
    });
    const sim::HeldStep held = runtime().holdStep(0, GetParam().hold);
    ASSERT_TRUE(held.held);
    const std::vector<FramePtr> kept = observer->kept();
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(camera->QueueFrame(kept[0]), VmbErrorInvalidCall);
    // One of the three frames is out with its holder, and the refused call must not have added it.
    EXPECT_EQ(runtime().framesQueued(0), 2);
    EXPECT_EQ(runtime().release(held), StepResult::Delivered);
    EXPECT_EQ(runtime().framesOutside(0), 1) << "the refused frame is still its holder's";
    EXPECT_EQ(camera->QueueFrame(kept[0]), VmbErrorSuccess);
    EXPECT_EQ(runtime().framesQueued(0), 3);
    EXPECT_EQ(runtime().counts(0).givenBackTwice, 0U) << "a refused frame is its holder's";
    // Given back again while queued: refused, and counted.
    EXPECT_EQ(camera->QueueFrame(kept[0]), VmbErrorInvalidCall);
    // Of the three attempts, the one during the notification adds to neither count, the second
    // makes givenBack 1 and the third makes givenBackTwice 1.
    EXPECT_EQ(runtime().counts(0).givenBack, 1U);
    EXPECT_EQ(runtime().counts(0).givenBackTwice, 1U);
}

// The two holds lie on either side of the callback's return, so the refusal is shown to last until
// the whole notification ends.
INSTANTIATE_TEST_SUITE_P(Holds, SimGiveBackTest,
    ::testing::Values(GiveBackCase{"InsideFrameReceived", HoldPoint::InImageQuery},
        GiveBackCase{"AfterItsReturn", HoldPoint::AfterNotification}),
    CaseName());

// ---- Calls inside a notification ------------------------------------------------

enum class InsideCall { Open, Close, SetPixelFormat, RunAcquisitionStop };

struct InsideCase {
    const char* name;
    InsideCall call;
};

// These calls are refused with an error and the acquisition carries on, unlike the waiting calls
// further down, which end the process.
class SimInsideNotificationTest : public SimTest,
                                  public ::testing::WithParamInterface<InsideCase> { };

TEST_P(SimInsideNotificationTest, OpenCloseAndFeatureWritesFailAndChangeNothing)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr format = feature(camera, "PixelFormat");
    const FeaturePtr stop = feature(camera, "AcquisitionStop");
    // Both results start as the opposite of what is expected, so a callback that never ran would
    // fail the checks.
    VmbErrorType result = VmbErrorSuccess;
    VmbErrorType read = VmbErrorInternalFault;
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        switch (GetParam().call) {
        case InsideCall::Open:
            result = o.camera().Open(VmbAccessModeFull);
            break;
        case InsideCall::Close:
            result = o.camera().Close();
            break;
        case InsideCall::SetPixelFormat:
            result = format->SetValue("Mono8");
            break;
        case InsideCall::RunAcquisitionStop:
            result = stop->RunCommand();
            break;
        }
        std::string value;
        read = format->GetValue(value); // reads are allowed
        o.camera().QueueFrame(frame);
    });
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(result, VmbErrorInvalidCall);
    EXPECT_EQ(read, VmbErrorSuccess);
    EXPECT_TRUE(runtime().isOpen(0));
    EXPECT_TRUE(runtime().isAcquiring(0));
    EXPECT_TRUE(runtime().deviceAcquiring(0));
    // The refused call is made again in this second notification, and delivery still works, so the
    // first refusal left the acquisition intact.
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
}

INSTANTIATE_TEST_SUITE_P(Calls, SimInsideNotificationTest,
    ::testing::Values(InsideCase{"Open", InsideCall::Open}, InsideCase{"Close", InsideCall::Close},
        InsideCase{"SetPixelFormat", InsideCall::SetPixelFormat},
        InsideCase{"RunAcquisitionStop", InsideCall::RunAcquisitionStop}),
    CaseName());

enum class WaitingCall { Stop, FlushQueue, RevokeAllFrames };

struct DeadlockCase {
    const char* name;
    WaitingCall call;
};

// Each case makes one of the calls that wait for running notifications from within a notification,
// where the wait could never be satisfied.
class SimDeadlockInsideNotificationTest : public SimTest,
                                          public ::testing::WithParamInterface<DeadlockCase> { };

// Waiting for the notification the call runs in never ends: the runtime
// shows it at once.
TEST_P(SimDeadlockInsideNotificationTest, CallThatWaitsForItsOwnNotificationIsADeadlock)
{
    // In this style the death test's child starts the test program afresh instead of continuing
    // from a fork, which matters in a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const WaitingCall call = GetParam().call;
    // The whole block runs in the child process, so the camera never exists in the parent. The
    // child must die and its error output must match "deadlock"; dying with other output fails the
    // test.
    EXPECT_DEATH(
        {
            runtime().addCamera(smallCamera());
            CameraPtr camera = openCamera();
            start(camera, [call](TestObserver& o, const FramePtr&) {
                switch (call) {
                case WaitingCall::Stop:
                    o.camera().StopContinuousImageAcquisition();
                    break;
                case WaitingCall::FlushQueue:
                    o.camera().FlushQueue();
                    break;
                case WaitingCall::RevokeAllFrames:
                    // Capture is ended first, as in the teardown test above. EndCapture does not
                    // wait, so the deadlock comes from the revoke that follows.
                    o.camera().EndCapture();
                    o.camera().RevokeAllFrames();
                    break;
                }
            });
            runtime().step(0);
        },
        "deadlock");
}

INSTANTIATE_TEST_SUITE_P(Calls, SimDeadlockInsideNotificationTest,
    ::testing::Values(DeadlockCase{"Stop", WaitingCall::Stop},
        DeadlockCase{"FlushQueue", WaitingCall::FlushQueue},
        DeadlockCase{"RevokeAllFrames", WaitingCall::RevokeAllFrames}),
    CaseName());

// ---- Notifications at the same time ----------------------------------------------

TEST_F(SimNotificationTest, WithTwoNotificationThreadsANotificationRunsWhileAnotherIsInside)
{
    sim::CameraSpec spec = smallCamera();
    // The second thread lets another notification run while the first is parked.
    spec.notificationThreads = 2;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        const int now = ++inside;
        // The first step sets this to 1 and parks in GetFrameID with inside still at 1. The second
        // step then counts up to 2 and stores that, and the first no longer writes here once it is
        // released.
        mostInside = std::max(mostInside.load(), now);
        VmbUint64_t id = 0;
        frame->GetFrameID(id); // where the first step holds
        --inside;
        o.camera().QueueFrame(frame);
    });
    const sim::HeldStep first = runtime().holdStep(0, HoldPoint::InFrameQuery);
    ASSERT_TRUE(first.held);
    // This step makes the same query but is not held, since the hold applies to the first step
    // alone. It has to finish while the first is still inside.
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(runtime().release(first), StepResult::Delivered);
    EXPECT_EQ(mostInside.load(), 2);
}

TEST_F(SimNotificationTest, StepsFromTwoThreadsAreAllDelivered)
{
    sim::CameraSpec spec = smallCamera();
    spec.notificationThreads = 2;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // Every frame is queued again by its own notification; otherwise the queue would run dry long
    // before the hundredth step.
    start(camera, giveBack);
    const auto stepper = [] {
        for (int i = 0; i < 50; ++i) {
            if (runtime().step(0) != StepResult::Delivered) {
                // A step that is not delivered ends the loop and reaches the test as the result of
                // join.
                return VmbErrorOther;
            }
        }
        return VmbErrorSuccess;
    };
    // Both threads are started before either is joined, so their steps can overlap.
    CallOnThread first(stepper);
    CallOnThread second(stepper);
    EXPECT_EQ(first.join(), VmbErrorSuccess);
    EXPECT_EQ(second.join(), VmbErrorSuccess);
    // Two threads with 50 steps each make 100, so no delivery was lost or counted twice.
    EXPECT_EQ(runtime().counts(0).delivered, 100U);
}

} // namespace
} // namespace kestrik::test
