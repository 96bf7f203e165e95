// The simulated runtime's control interface.

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "stream/FrameImpl.h"
#include "stream/Stream.h"
#include "system/CameraList.h"

namespace kestrik::sim {

using AVT::VmbAPI::Camera;
using AVT::VmbAPI::CameraPtr;

namespace {

// The caller must hold s.mutex. Indices count from 0, so with two devices index 2 throws. The
// shared pointer lets a caller keep the device while it waits with the mutex released, even if
// reset() empties the list meanwhile.
std::shared_ptr<Device> deviceAt(const State& s, std::size_t index)
{
    if (index >= s.devices.size()) {
        throw std::out_of_range("no simulated camera with that index");
    }
    return s.devices[index];
}

// For calls that wait for the runtime's own threads: made from a notification, they could end up
// waiting for themselves.
void refuseInsideNotification(const char* what)
{
    if (currentNotification != nullptr || inListNotification) {
        throw std::logic_error(std::string(what) + " from inside a notification of the runtime");
    }
}

// Sums f over the Camera objects of a device.
template <class F> int overObjects(const State& s, const Device* device, F f)
{
    int sum = 0;
    for (const Camera::Impl* camera : s.cameraObjects) {
        // Several Camera objects can belong to one device, hence a sum. Callers use it as a count
        // or, with f giving 0 or 1, test it for being above 0.
        if (camera->device.get() == device) {
            sum += f(*camera);
        }
    }
    return sum;
}

} // namespace

Runtime& Runtime::instance()
{
    static Runtime runtime;
    return runtime;
}

// Works in stages: first the observers and the discovery thread, then acquisitions and camera
// objects, then the plain settings, and last the face's own reset action. Objects taken out of the
// state are collected in locals, so that they are destroyed without s.mutex held.
void Runtime::reset()
{
    State& s = state();
    refuseInsideNotification("Runtime::reset");
    std::vector<AVT::VmbAPI::ICameraListObserverPtr> observers;
    DiscoveryEnd discovery;
    {
        std::unique_lock<std::shared_mutex> write(s.listLock);
        std::lock_guard<std::mutex> lock(s.mutex);
        // The swapped-out observers live in the local vector until the function returns, so their
        // destructors run when neither lock is held.
        observers.swap(s.listObservers);
        s.vmbxListObservers.clear();
        s.listObserverCount = 0;
        s.discoveryRunning = false;
        discovery = stopDiscovery(s);
    }
    // Joined only after both locks are given back, since the thread may need them to finish.
    // Joining a thread that is not joinable would throw, hence the test.
    if (discovery.thread.joinable()) {
        discovery.thread.join();
    }

    std::vector<Released> released;
    std::vector<CameraPtr> listed;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // Comes before the acquisitions are stopped, so that a step held by holdStep() no longer
        // waits for a release() while its device is being stopped.
        for (auto& ticket : s.tickets) {
            ticket.second.released = true;
        }
        s.changed.notify_all();
        // Iterates over a copy because stopAcquisition() is handed the lock: if it waits on it,
        // other threads can change s.devices. The camera objects below are copied for the same
        // reason.
        const std::vector<std::shared_ptr<Device>> devices = s.devices;
        for (const std::shared_ptr<Device>& device : devices) {
            stopAcquisition(s, *device, lock);
        }
        const std::vector<Camera::Impl*> objects(s.cameraObjects.begin(), s.cameraObjects.end());
        for (Camera::Impl* camera : objects) {
            // Each tear-down gets its own Released, which keeps what it gives up until the mutex
            // is unlocked. The reference from back() is used only in this call, before the next
            // emplace_back() can move the elements.
            released.emplace_back();
            tearDown(s, *camera, lock, released.back());
        }
        for (auto& entry : s.list) {
            listed.push_back(std::move(entry.second));
        }
        s.list.clear();
        for (const std::shared_ptr<Device>& device : s.devices) {
            // A shared pointer elsewhere can keep the device alive past this point; the flag tells
            // its holder that the device is out of the simulation.
            device->removed = true;
            device->current = nullptr;
        }
        s.devices.clear();
        // nextTicket is not set back, so a HeldStep from before the reset cannot match a ticket
        // handed out after it.
        s.tickets.clear();
        s.started = false;
        s.vimbaStarted = false;
        s.vmbxStarted = false;
        s.startupCalls = 0;
        s.startupResult = VmbErrorSuccess;
        s.listResult = VmbErrorSuccess;
        s.secondOpen = SecondOpen::Succeeds;
        s.calls.clear();
        s.logFrameCalls = true;
        s.throwAt.clear();
        s.beforeHostQueueFrame = nullptr;
        s.commandDonePolls = 0;
        s.manualClock = false;
        // Wakes the waiters a second time: awaitResult() and holdStep() now find their tickets
        // gone and return.
        s.changed.notify_all();
    }
    // What the objects held goes now, and with it the objects that only a
    // cycle kept alive.
    released.clear();
    listed.clear();
    std::function<void()> faceReset;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied under the lock but called without it, so the action may use functions that lock
        // s.mutex. The action itself stays set and runs again at the next reset.
        faceReset = s.onReset;
    }
    if (faceReset) {
        faceReset();
    }
}

// The value stays in force until it is set again or reset() restores success; it is not used up by
// one start.
void Runtime::setStartupResult(VmbError_t result)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.startupResult = result;
}

void Runtime::setListResult(VmbError_t result)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listResult = result;
}

void Runtime::setSecondOpen(SecondOpen answer)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.secondOpen = answer;
}

// Gives the index by which the other methods name this camera. An ID already in use throws before
// the device is made, so the list stays as it was.
std::size_t Runtime::addCamera(CameraSpec spec)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::size_t index = s.devices.size();
    // The default is built from the index: a third camera without an ID becomes DEV_SIM2, with
    // serial number SIM2. It can still clash, for if the first camera was named DEV_SIM1 by hand,
    // a second one without an ID throws. Serial numbers are not compared.
    if (spec.id.empty()) {
        spec.id = "DEV_SIM" + std::to_string(index);
    }
    if (spec.serialNumber.empty()) {
        spec.serialNumber = "SIM" + std::to_string(index);
    }
    for (const std::shared_ptr<Device>& device : s.devices) {
        if (device->spec.id == spec.id) {
            throw std::invalid_argument("a simulated camera has that ID already: " + spec.id);
        }
    }
    auto device = std::make_shared<Device>(index, std::move(spec));
    device->poweredUp = s.now();
    device->reported = false; // appears now: collected as a plug
    s.devices.push_back(device);
    collectReturns(s);
    return index;
}

std::size_t Runtime::cameraCount() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.devices.size();
}

// The change function runs with s.mutex held, so it must not call other Runtime methods that lock
// it. It edits the spec in place.
void Runtime::configure(std::size_t camera, const std::function<void(CameraSpec&)>& change)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Device& d = *deviceAt(s, camera);
    const std::string id = d.spec.id;
    const std::string serialNumber = d.spec.serialNumber;
    change(d.spec);
    d.spec.id = id; // a device's identity does not change
    d.spec.serialNumber = serialNumber;
    // The random sequence starts over at each configure(), even if the seed was not changed.
    d.rng.seed(d.spec.seed);
    // Comes after the ID and serial number are restored, so the device is brought in line with the
    // final spec. The notification lets waiting threads test their conditions against it.
    respecify(d);
    s.changed.notify_all();
}

CameraSpec Runtime::spec(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->spec;
}

void Runtime::unplug(std::size_t camera)
{
    State& s = state();
    CameraPtr left; // released once the lock is given back
    std::unique_lock<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    // A second unplug changes nothing and queues no further departure.
    if (!device->plugged) {
        return;
    }
    device->plugged = false;
    left = leave(s, device, lock);
    lock.unlock();
}

// The index of an unplugged camera still names it here, as the device keeps its place in
// s.devices.
void Runtime::plug(std::size_t camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    deviceAt(s, camera)->plugged = true;
    collectReturns(s);
}

void Runtime::discoveryEvent(std::size_t camera, int eventValue)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    // Does nothing, without an error, while the API is not started or the device is not present.
    if (s.started && device->present(s)) {
        sendListEvent(s, cameraObjectOf(s, device), eventValue);
    }
}

namespace {

// Queues a step of an acquiring device; 0 when the device cannot take one,
// with the reason in result.
uint64_t requestStep(State& s, std::size_t camera, const FrameFault& fault, StepResult& result,
    bool holds, HoldPoint where)
{
    // Needs s.mutex held by the caller. An absent device is reported as DeviceGone before its
    // acquiring flag is looked at.
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    if (!device->present(s)) {
        result = StepResult::DeviceGone;
        return 0;
    }
    if (!device->acquiring) {
        result = StepResult::NotAcquiring;
        return 0;
    }
    // Since 0 tells the callers that the step was refused, a ticket must never get that number.
    const uint64_t id = s.nextTicket++;
    Ticket& ticket = s.tickets[id];
    ticket.holds = holds;
    ticket.hold = where;
    // The request carries the fault to the device, while the ticket carries the hold and later the
    // result back. The shared id connects the two.
    device->stepRequests.push_back(StepRequest{id, fault});
    s.changed.notify_all();
    return id;
}

// Waits without a time limit until the ticket is done or gone. Reading the result erases the
// ticket, so each one can be collected once: a second release() of the same HeldStep gives
// NotAcquiring.
StepResult awaitResult(State& s, uint64_t id, std::unique_lock<std::mutex>& lock)
{
    s.changed.wait(lock, [&] {
        const auto it = s.tickets.find(id);
        return it == s.tickets.end() || it->second.done;
    });
    // Looked up afresh, because the map can have changed while the wait had the mutex unlocked.
    const auto it = s.tickets.find(id);
    if (it == s.tickets.end()) {
        return StepResult::NotAcquiring; // reset() took it
    }
    const StepResult result = it->second.result;
    s.tickets.erase(it);
    return result;
}

} // namespace

// Blocks until the step is done. A refused step returns at once with the reason from
// requestStep().
StepResult Runtime::step(std::size_t camera, const FrameFault& fault)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    StepResult result = StepResult::NotAcquiring;
    const uint64_t id = requestStep(s, camera, fault, result, false, HoldPoint::BeforeNotification);
    return id == 0 ? result : awaitResult(s, id, lock);
}

HeldStep Runtime::holdStep(std::size_t camera, HoldPoint where, const FrameFault& fault)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    StepResult result = StepResult::NotAcquiring;
    const uint64_t id = requestStep(s, camera, fault, result, true, where);
    if (id == 0) {
        // Nothing to hold: a ticket that is over already, for release().
        const uint64_t over = s.nextTicket++;
        Ticket& ticket = s.tickets[over];
        // The ticket is marked done from the start, so release() returns the reason without
        // waiting. It stays in the map until release() or reset() removes it.
        ticket.done = true;
        ticket.result = result;
        return HeldStep{over, false};
    }
    // Also ends when the step is done, since it may finish without reaching the hold point. The
    // HeldStep then says it is not held, but release() still collects its result.
    s.changed.wait(lock, [&] {
        const auto it = s.tickets.find(id);
        return it == s.tickets.end() || it->second.held || it->second.done;
    });
    const auto it = s.tickets.find(id);
    return HeldStep{id, it != s.tickets.end() && it->second.held};
}

StepResult Runtime::release(const HeldStep& step)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto it = s.tickets.find(step.ticket);
    if (it == s.tickets.end()) {
        return StepResult::NotAcquiring;
    }
    // The flag is set and announced before waiting, because the held step must go on before its
    // ticket can become done.
    it->second.released = true;
    s.changed.notify_all();
    return awaitResult(s, step.ticket, lock);
}

void Runtime::waitUntilBlockedByNotification(std::size_t camera)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    // Looks at the waiters of all Camera objects of the device; one blocked thread on one of them
    // is enough.
    s.changed.wait(lock, [&] {
        return overObjects(s, device.get(), [](const Camera::Impl& c) { return c.stream.waiters; })
            > 0;
    });
}

void Runtime::waitForExposures(std::size_t camera)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    // Watches the request queue and not the tickets. The end of the acquisition also ends the
    // wait, so that requests left in the queue cannot block it for good.
    s.changed.wait(lock, [&] { return device->stepRequests.empty() || !device->acquiring; });
}

void Runtime::waitForListNotifications()
{
    State& s = state();
    // A wait from inside the callback would last until the delivery ended, which in turn needs the
    // callback to return.
    if (inListNotification) {
        throw std::logic_error("waitForListNotifications inside CameraListChanged");
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    // Runs before the wait, so list events that it queues are waited for as well. An empty queue
    // is not enough: the last event may have left it while its delivery still runs.
    collectReturns(s);
    s.changed.wait(lock, [&] { return s.listEvents.empty() && !s.listDelivering; });
}

CameraCounts Runtime::counts(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->counts;
}

bool Runtime::isOpen(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    return overObjects(s, device.get(), [](const Camera::Impl& c) { return c.open ? 1 : 0; }) > 0;
}

// Asks the capture streams of the host's Camera objects, while deviceAcquiring() asks the device
// itself. The two are separate flags.
bool Runtime::isAcquiring(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    return overObjects(s, device.get(), [](const Camera::Impl& c) {
        return c.stream.capturing ? 1 : 0;
    }) > 0;
}

bool Runtime::deviceAcquiring(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->acquiring;
}

PixelFormat Runtime::pixelFormat(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->format;
}

std::string Runtime::featureValue(std::size_t camera, const std::string& name) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Device& d = *deviceAt(s, camera);
    const FeatureDef* def = d.features.find(name);
    std::string value;
    // An unknown name and a value that cannot be read both throw, so a returned text is one that
    // was read successfully.
    if (def == nullptr || readAsText(d, *def, value) != VmbErrorSuccess) {
        throw std::invalid_argument("the simulated camera has no feature value " + name);
    }
    return value;
}

double Runtime::frameRateInForce(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The qualifier is needed: inside this method the plain name would find the member and not the
    // free function.
    return sim::frameRateInForce(*deviceAt(s, camera));
}

// Requests a step as step() does, but first asks whether the device takes this edge from this
// source. The mutex stays held from that test to the request, so the trigger settings cannot
// change in between.
StepResult Runtime::fireLine(std::size_t camera, const std::string& source, Edge edge)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    // The edge is judged only for a present, acquiring device. Otherwise requestStep() runs and
    // gives DeviceGone or NotAcquiring, not NotTriggered.
    if (device->present(s) && device->acquiring && !takesEdge(*device, source, edge)) {
        return StepResult::NotTriggered;
    }
    StepResult result = StepResult::NotAcquiring;
    const uint64_t id
        = requestStep(s, camera, FrameFault(), result, false, HoldPoint::BeforeNotification);
    return id == 0 ? result : awaitResult(s, id, lock);
}

void Runtime::setUserSet(std::size_t camera, const std::string& set, FeatureValues values)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Device& d = *deviceAt(s, camera);
    const std::vector<std::string> names = userSetNames(d.spec);
    // The Default set cannot be preloaded, even where the camera lists it. The new values replace
    // the whole saved set and are not merged into it.
    if (set == "Default" || std::find(names.begin(), names.end(), set) == names.end()) {
        throw std::invalid_argument("the simulated camera has no user set to preload named " + set);
    }
    d.userSets.saved[set] = std::move(values);
}

FeatureValues Runtime::userSet(std::size_t camera, const std::string& set) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Device& d = *deviceAt(s, camera);
    const auto it = d.userSets.saved.find(set);
    // A set that was never saved and a name the camera does not know both give empty values,
    // without an exception.
    return it == d.userSets.saved.end() ? FeatureValues() : it->second;
}

double Runtime::exposureTime(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->exposure.value;
}

double Runtime::gain(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return deviceAt(s, camera)->gain.value;
}

std::string Runtime::exposureAuto(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return autoModeName(deviceAt(s, camera)->exposure.mode);
}

std::string Runtime::gainAuto(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return autoModeName(deviceAt(s, camera)->gain.mode);
}

int Runtime::framesQueued(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    return overObjects(s, device.get(),
        [](const Camera::Impl& c) { return static_cast<int>(c.stream.queue.size()); });
}

int Runtime::framesOutside(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::shared_ptr<Device> device = deviceAt(s, camera);
    return overObjects(s, device.get(), [](const Camera::Impl& c) {
        // A capture being stopped is not running: the frames its observer
        // gives back meanwhile are refused and stay outside until revoked.
        if (!c.stream.capturing || c.stream.stopping) {
            return 0;
        }
        int outside = 0;
        for (const AVT::VmbAPI::FramePtr& frame : c.stream.announced) {
            const AVT::VmbAPI::Frame::Impl& f = *frame->GetImpl();
            // A frame counts only if it is outside, not in a notification and not refused. Of
            // three announced frames, with one queued, one outside but in its notification and one
            // outside otherwise, the result is 1.
            outside += f.place == FramePlace::Outside && !f.inNotification && !f.refused ? 1 : 0;
        }
        return outside;
    });
}

bool Runtime::arrivalTime(
    std::size_t camera, uint64_t frameNumber, std::chrono::steady_clock::time_point& when) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The record has 256 slots, chosen by remainder, so the stored number must be compared. Frame
    // 300 is looked up in slot 44; once that slot holds frame 556, asking for 300 gives false and
    // leaves the caller's time untouched.
    const Device::Arrival& arrival = deviceAt(s, camera)->arrivals[frameNumber % 256];
    if (arrival.frameNumber != frameNumber) {
        return false;
    }
    when = arrival.when;
    return true;
}

bool Runtime::apiStarted() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.started;
}

int Runtime::startupCount() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.startupCalls;
}

// Reads a separate counter under s.mutex, because the observer list itself is guarded by listLock.
int Runtime::listObservers() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.listObserverCount;
}

bool Runtime::discoveryRunning() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.discoveryRunning;
}

// The three live counts are atomic and need no lock. reset() does not zero them, so an object that
// outlives a reset still shows.
int Runtime::liveFrames() { return State::liveFrames.load(); }

int Runtime::liveObservers() { return State::liveObservers.load(); }

int Runtime::liveCameras() { return State::liveCameras.load(); }

// Returns a copy, which later calls or clearCalls() do not change.
std::vector<std::string> Runtime::calls() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

void Runtime::clearCalls()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

void Runtime::setLogFrameCalls(bool on)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logFrameCalls = on;
}

// Holds one action: a second call replaces the first, an empty function removes it, and reset()
// drops it.
void Runtime::beforeNextHostQueueFrame(std::function<void()> action)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.beforeHostQueueFrame = std::move(action);
}

void Runtime::throwAtNextCall(const std::string& name)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.throwAt = name;
}

uint64_t Runtime::commandDonePolls() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.commandDonePolls;
}

void Runtime::useManualClock()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the first call takes the real time as the starting point; a repeated call must not undo
    // what advanceClock() added.
    if (!s.manualClock) {
        s.manualClock = true;
        s.manualNow = Clock::now();
    }
}

void Runtime::advanceClock(std::chrono::milliseconds by)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Call useManualClock() first: it sets manualNow afresh, so an advance made before it is lost.
    s.manualNow += by;
    // Follows the change of time, so that it works with the new clock reading. Waiting threads are
    // woken last and find both already updated.
    collectReturns(s);
    s.changed.notify_all();
}

} // namespace kestrik::sim
