// The simulated runtime's shared state: the one lock that guards it, the
// devices, the camera list, the Camera objects alive, the list observers,
// the call log, the clock and the tickets of steps.
//
// Locks: State::mutex guards every field here and in the structures of
// device/, stream/ and system/ unless a comment says otherwise. listLock
// guards the list observers; it is the observer list's lock of the vendor's
// runtime (read while CameraListChanged runs, written to register and
// unregister). Whoever needs both takes listLock first. No user code (a
// notification, an observer's destructor) runs while mutex is held.

#ifndef KESTRIK_SIM_CORE_STATE_H
#define KESTRIK_SIM_CORE_STATE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimRuntime.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::sim {

using Clock = std::chrono::steady_clock;

struct Device;

// One step of a device, from step() or holdStep() to its end.
struct Ticket {
    HoldPoint hold = HoldPoint::BeforeNotification;
    bool holds = false; // the step is to be held at `hold`
    bool held = false; // it waits there now
    bool released = false;
    bool done = false;
    StepResult result = StepResult::NotAcquiring;
};

// A discovery event waiting for the discovery thread.
struct ListEvent {
    AVT::VmbAPI::CameraPtr camera;
    int eventValue = 0; // the C layer's "DiscoveryCameraEvent"
};

// What a notification thread is doing, seen from the calls it makes.
struct NotificationContext {
    AVT::VmbAPI::Camera::Impl* camera = nullptr; // whose frame is notified
    AVT::VmbAPI::Frame::Impl* frame = nullptr;
    uint64_t ticket = 0; // of the step, 0 for a free-running frame
    // Where in FrameReceived the step is to be held: InFrameQuery (its first
    // call on the frame) or InImageQuery (its GetImage); none once held.
    HoldPoint holdIn = HoldPoint::BeforeNotification;
};

// The notification in progress on this thread, if any; set only by the
// notification threads around FrameReceived.
extern thread_local NotificationContext* currentNotification;
// Whether this thread runs CameraListChanged now.
extern thread_local bool inListNotification;

// A call the vendor's runtime would never return from. The runtime shows it
// at once, with what was called, instead of hanging.
[[noreturn]] void deadlock(const char* what);

struct State {
    mutable std::mutex mutex;
    // Signalled on every change that a wait of the runtime may be for; every
    // wait rechecks its own condition.
    std::condition_variable changed;

    // The system object. Each face starts the API for itself: Vimba's
    // Startup is not counted, Vimba X's once until its Shutdown; `started`
    // while either runs. The faces share the devices and the Camera objects
    // (a device is the same hardware whichever API reaches it): a face's
    // Shutdown while the other runs closes only the cameras it opened and
    // drops only its own list observers.
    bool started = false;
    bool vimbaStarted = false;
    bool vmbxStarted = false;
    int startupCalls = 0;
    VmbError_t startupResult = VmbErrorSuccess;
    VmbError_t listResult = VmbErrorSuccess;
    SecondOpen secondOpen = SecondOpen::Succeeds;

    // The devices by index, and the camera list by ID (std::string orders by
    // unsigned bytes): one Camera object for each present device that was
    // listed or named by a discovery event since it appeared.
    std::vector<std::shared_ptr<Device>> devices;
    std::map<std::string, AVT::VmbAPI::CameraPtr> list;
    // Every Camera object alive, for reset() and the observations.
    std::set<AVT::VmbAPI::Camera::Impl*> cameraObjects;
    uint64_t nextObjectId = 1;

    // Camera-list observers (guarded by listLock) and their discovery thread.
    std::shared_mutex listLock;
    std::vector<AVT::VmbAPI::ICameraListObserverPtr> listObservers;
    // The Vimba X face's among them (its adapters), guarded by listLock.
    std::set<const AVT::VmbAPI::ICameraListObserver*> vmbxListObservers;
    int listObserverCount = 0; // mirrors listObservers.size(), under mutex
    bool discoveryRunning = false;
    std::deque<ListEvent> listEvents;
    bool listDelivering = false; // the discovery thread is between pop and return
    uint64_t discoveryRun = 0; // numbers discovery threads; the one of run r ends when it changes
    std::thread discoveryThread;

    // The call log.
    std::vector<std::string> calls;
    std::atomic<bool> logFrameCalls{true}; // read without mutex
    uint64_t commandDonePolls = 0;
    // The name of the next logged call that throws std::bad_alloc; empty:
    // none.
    std::string throwAt;
    // Runs once, at the next QueueFrame made outside a notification, before
    // that call does anything; guarded by mutex.
    std::function<void()> beforeHostQueueFrame;
    // Takes beforeHostQueueFrame under mutex and runs it without; the calling
    // thread must not hold mutex.
    void runBeforeHostQueueFrame();

    // Runs at the end of every Runtime::reset(), without a lock: the Vimba X
    // face lets go of what it holds (its Camera objects). Set once by that
    // face.
    std::function<void()> onReset;

    // The clock.
    bool manualClock = false;
    Clock::time_point manualNow{};

    // Steps.
    uint64_t nextTicket = 1;
    std::map<uint64_t, Ticket> tickets;

    // Counted by the objects' constructors and destructors; not guarded.
    static std::atomic<int> liveFrames;
    static std::atomic<int> liveObservers;
    static std::atomic<int> liveCameras;

    Clock::time_point now() const { return manualClock ? manualNow : Clock::now(); }

    void log(std::string call);
    // Logs a call on a frame; builds the entry only while frame-call logging
    // is on. Takes mutex itself.
    template <class MakeEntry> void logFrame(MakeEntry makeEntry)
    {
        if (logFrameCalls.load(std::memory_order_relaxed)) {
            std::lock_guard<std::mutex> lock(mutex);
            log(makeEntry());
        }
    }

    // Ends a ticket with its result and wakes its waiters.
    void finish(uint64_t ticket, StepResult result);
    // Called by a notification thread at a ticket's hold point: marks it held
    // and waits until it is released.
    void holdAt(uint64_t ticket, std::unique_lock<std::mutex>& lock);
};

// The one runtime state of the process; never destroyed, as threads of the
// runtime may outlive main.
State& state();

} // namespace kestrik::sim

#endif // KESTRIK_SIM_CORE_STATE_H
