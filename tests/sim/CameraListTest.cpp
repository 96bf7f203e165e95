// Camera-list notifications: registration, the events of plugging,
// unplugging and a reset, the reasons they carry, the thread they come on,
// and the calls that would deadlock inside one.

#include <algorithm>
#include <condition_variable>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using AVT::VmbAPI::ICameraListObserver;
using AVT::VmbAPI::UpdateTriggerType;
using SimCameraListTest = SimTest;

// Keeps a reference to the camera, so an object that has left the list stays alive and can still
// be compared by identity.
struct ListEvent {
    CameraPtr camera;
    UpdateTriggerType reason;
    std::thread::id thread;
};

// Notes every event.
class Recorder : public ICameraListObserver {
public:
    // Runs on the runtime's thread while the test reads from its own, hence the mutex. It is
    // released before the notify, so that a woken waiter can take it at once.
    void CameraListChanged(CameraPtr pCam, UpdateTriggerType reason) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({pCam, reason, std::this_thread::get_id()});
        }
        arrived_.notify_all();
    }
    // Returns a copy, so the caller can go through it without the lock even if more events come.
    std::vector<ListEvent> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // Waits until count events have come; false if they do not within a
    // bound far beyond any due time (a hang shown as a failure).
    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked before the first sleep, so events that came before the call
        // count too.
        return arrived_.wait_for(lock, 30s, [&] { return events_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ListEvent> events_;
};

// Leaves out camera and thread, so that a whole sequence can be compared with a literal list.
std::vector<UpdateTriggerType> reasons(const std::vector<ListEvent>& events)
{
    std::vector<UpdateTriggerType> all;
    for (const ListEvent& event : events) {
        all.push_back(event.reason);
    }
    return all;
}

TEST_F(SimCameraListTest, AnObserverIsRegisteredOnceAndDiscoveryRunsWhileAnyIs)
{
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    const ICameraListObserverPtr first(new Recorder());
    const ICameraListObserverPtr second(new Recorder());
    EXPECT_FALSE(runtime().discoveryRunning());
    EXPECT_EQ(vimba().RegisterCameraListObserver(first), VmbErrorSuccess);
    EXPECT_TRUE(runtime().discoveryRunning());
    // A second registration of the same observer is refused and adds nothing: the count below is
    // 2, not 3.
    EXPECT_EQ(vimba().RegisterCameraListObserver(first), VmbErrorInvalidCall);
    EXPECT_EQ(vimba().RegisterCameraListObserver(second), VmbErrorSuccess);
    EXPECT_EQ(runtime().listObservers(), 2);

    EXPECT_EQ(vimba().UnregisterCameraListObserver(first), VmbErrorSuccess);
    // One observer is still registered, and discovery ends only with the last.
    EXPECT_TRUE(runtime().discoveryRunning());
    EXPECT_EQ(vimba().UnregisterCameraListObserver(first), VmbErrorNotFound);
    EXPECT_EQ(vimba().UnregisterCameraListObserver(second), VmbErrorSuccess);
    EXPECT_FALSE(runtime().discoveryRunning());
}

TEST_F(SimCameraListTest, PresenceChangesReachEveryObserverOnTheRuntimesOwnThread)
{
    sim::CameraSpec spec = smallCamera();
    spec.offlineAfterReset = 500ms;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // Plain pointers are kept beside the owning ones because events() belongs to Recorder and
    // cannot be reached through the interface. The owners below delete the objects.
    auto* first = new Recorder();
    auto* second = new Recorder();
    const ICameraListObserverPtr firstOwner(first);
    const ICameraListObserverPtr secondOwner(second);
    ASSERT_EQ(vimba().RegisterCameraListObserver(firstOwner), VmbErrorSuccess);
    ASSERT_EQ(vimba().RegisterCameraListObserver(secondOwner), VmbErrorSuccess);

    // From here on five events arise in order: this unplug, the plug, the reset taking the device
    // away, its return after 500 ms, and the added camera.
    runtime().unplug(0);
    runtime().plug(0);
    CameraPtrVector cameras;
    // Plugging in made a new camera object. It is fetched here to be compared with the one the
    // event carries, and because the reset has to be run through it.
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    const CameraPtr back = cameras.at(0);
    ASSERT_EQ(back->Open(VmbAccessModeFull), VmbErrorSuccess);
    ASSERT_EQ(feature(back, "DeviceReset")->RunCommand(), VmbErrorSuccess);
    // Exactly the time the device stays away after a reset; without this step the fourth event
    // would not come.
    runtime().advanceClock(500ms);
    sim::CameraSpec added = smallCamera();
    added.id = "DEV_SIM_ADDED";
    runtime().addCamera(added);
    // The events are delivered on another thread, so the recorders may be read only after this
    // wait.
    runtime().waitForListNotifications();

    const std::vector<ListEvent> events = first->events();
    EXPECT_EQ(reasons(events),
        (std::vector<UpdateTriggerType>{AVT::VmbAPI::UpdateTriggerPluggedOut,
            AVT::VmbAPI::UpdateTriggerPluggedIn, AVT::VmbAPI::UpdateTriggerPluggedOut,
            AVT::VmbAPI::UpdateTriggerPluggedIn, AVT::VmbAPI::UpdateTriggerPluggedIn}));
    // Stops the test here if the count is wrong, before the events are indexed.
    ASSERT_EQ(events.size(), 5U);
    // The object that left, then the new one the list gives, each time.
    EXPECT_EQ(events[0].camera, camera);
    EXPECT_EQ(events[1].camera, back);
    EXPECT_EQ(events[2].camera, back);
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 2U);
    EXPECT_EQ(events[3].camera, cameras[0]);
    // The reset too ends the life of the old object in the list; the returned device gets another
    // one.
    EXPECT_NE(events[3].camera, back);
    EXPECT_EQ(idOf(events[4].camera), "DEV_SIM_ADDED");
    for (const ListEvent& event : events) {
        EXPECT_NE(event.thread, std::this_thread::get_id());
        // A single thread delivers all the events, and it is not the one that caused them.
        EXPECT_EQ(event.thread, events[0].thread);
    }
    EXPECT_EQ(reasons(second->events()), reasons(events));
}

TEST_F(SimCameraListTest, WithTheRealClockADeviceIsNotedBackWhenItsAbsenceEnds)
{
    runtime().reset(); // the real clock
    sim::CameraSpec spec = smallCamera();
    spec.offlineAfterReset = 20ms;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    auto* recorder = new Recorder();
    const ICameraListObserverPtr owner(recorder);
    ASSERT_EQ(vimba().RegisterCameraListObserver(owner), VmbErrorSuccess);
    ASSERT_EQ(feature(camera, "DeviceReset")->RunCommand(), VmbErrorSuccess);

    // Nothing advances the clock here: the return falls due by itself 20 ms after the reset. The
    // test therefore waits for two events to arrive, not for those already pending.
    ASSERT_TRUE(recorder->waitFor(2));
    EXPECT_EQ(reasons(recorder->events()),
        (std::vector<UpdateTriggerType>{
            AVT::VmbAPI::UpdateTriggerPluggedOut, AVT::VmbAPI::UpdateTriggerPluggedIn}));
}

struct ReasonCase {
    const char* name;
    int eventValue; // "DiscoveryCameraEvent"
    UpdateTriggerType reason;
};

class SimReasonTest : public SimTest, public ::testing::WithParamInterface<ReasonCase> { };

TEST_P(SimReasonTest, DiscoveryEventValuesGiveTheVendorsReasons)
{
    runtime().addCamera(smallCamera());
    const CameraPtr camera = firstCamera();
    auto* recorder = new Recorder();
    const ICameraListObserverPtr owner(recorder);
    ASSERT_EQ(vimba().RegisterCameraListObserver(owner), VmbErrorSuccess);
    // Raises the discovery event directly, without unplugging anything, so values that no change
    // of presence produces can be tried too.
    runtime().discoveryEvent(0, GetParam().eventValue);
    runtime().waitForListNotifications();
    const std::vector<ListEvent> events = recorder->events();
    ASSERT_EQ(events.size(), 1U);
    // Compared as numbers, since the table gives the expected reasons by number.
    EXPECT_EQ(static_cast<int>(events[0].reason), static_cast<int>(GetParam().reason));
    EXPECT_EQ(events[0].camera, camera);
}

// The event value cannot simply be cast to a reason: 0 gives 1 and 1 gives 0. The other values
// tried, up to the unnamed 7, all give 3.
INSTANTIATE_TEST_SUITE_P(Values, SimReasonTest,
    ::testing::Values(ReasonCase{"Missing", 0, static_cast<UpdateTriggerType>(1)},
        ReasonCase{"Detected", 1, static_cast<UpdateTriggerType>(0)},
        ReasonCase{"Reachable", 2, static_cast<UpdateTriggerType>(3)},
        ReasonCase{"Unreachable", 3, static_cast<UpdateTriggerType>(3)},
        ReasonCase{"Other", 7, static_cast<UpdateTriggerType>(3)}),
    CaseName());

TEST_F(SimCameraListTest, NoEventsAfterTheLastUnregistrationOrAShutdown)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    auto* recorder = new Recorder();
    const ICameraListObserverPtr owner(recorder);
    ASSERT_EQ(vimba().RegisterCameraListObserver(owner), VmbErrorSuccess);
    ASSERT_EQ(vimba().UnregisterCameraListObserver(owner), VmbErrorSuccess);
    runtime().unplug(0);
    // Gives an event sent by mistake the time to arrive; without it the empty list would prove
    // nothing.
    runtime().waitForListNotifications();
    EXPECT_TRUE(recorder->events().empty());

    // An observer that was unregistered can be registered again; it is not taken for a duplicate.
    ASSERT_EQ(vimba().RegisterCameraListObserver(owner), VmbErrorSuccess);
    ASSERT_EQ(vimba().Shutdown(), VmbErrorSuccess);
    EXPECT_EQ(runtime().listObservers(), 0);
    EXPECT_FALSE(runtime().discoveryRunning());
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    // The shutdown dropped the registration and the new startup does not bring it back, so this
    // change goes unreported.
    runtime().plug(0);
    runtime().waitForListNotifications();
    EXPECT_TRUE(recorder->events().empty());
}

// ---- Calls that would deadlock inside CameraListChanged ----------------------------

enum class ListCall { Register, Unregister, Shutdown };

struct ListDeadlockCase {
    const char* name;
    ListCall call;
};

class SimListDeadlockTest : public SimTest,
                            public ::testing::WithParamInterface<ListDeadlockCase> { };

// Calls the list's own registration from inside the notification.
class Reentrant : public ICameraListObserver {
public:
    explicit Reentrant(ListCall call)
        : call_(call)
    { }
    void CameraListChanged(CameraPtr, UpdateTriggerType) override
    {
        switch (call_) {
        case ListCall::Register:
            // A new observer, so the call cannot be turned away as a repeated registration.
            vimba().RegisterCameraListObserver(ICameraListObserverPtr(new Recorder()));
            break;
        case ListCall::Unregister:
            // Passes the very pointer it was registered with, which is why the object has to hold
            // one to itself.
            vimba().UnregisterCameraListObserver(self);
            break;
        case ListCall::Shutdown:
            vimba().Shutdown();
            break;
        }
    }
    // While it is set, the object keeps itself alive and is never deleted.
    ICameraListObserverPtr self; // a cycle, for the child process only

private:
    ListCall call_;
};

TEST_P(SimListDeadlockTest, RegistrationInsideTheNotificationIsShownAsTheDeadlockItIs)
{
    // In this style GoogleTest starts the test program afresh for the child instead of only
    // forking. That matters here because the runtime delivers notifications on its own thread, and
    // a fork copies only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ListCall call = GetParam().call;
    // The block runs in the child process alone, so the parent's runtime never sees this camera or
    // observer. The test passes only if the child dies with "deadlock" in its error output; a
    // child that merely hung or finished would not do.
    EXPECT_DEATH(
        {
            runtime().addCamera(smallCamera());
            ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
            auto* observer = new Reentrant(call);
            observer->self = ICameraListObserverPtr(observer);
            vimba().RegisterCameraListObserver(observer->self);
            runtime().unplug(0);
            runtime().waitForListNotifications();
        },
        "deadlock");
}

INSTANTIATE_TEST_SUITE_P(Calls, SimListDeadlockTest,
    ::testing::Values(ListDeadlockCase{"Register", ListCall::Register},
        ListDeadlockCase{"Unregister", ListCall::Unregister},
        ListDeadlockCase{"Shutdown", ListCall::Shutdown}),
    CaseName());

} // namespace
} // namespace kestrik::test
