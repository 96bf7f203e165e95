/*
 * Runs the life of a simulated camera: power-up settings, the acquisition thread, and leaving and
 * coming back to the camera list. Starting latches the region and format and launches a thread
 * that serves queued step requests first and otherwise exposes at the free-running rate. An
 * exposure takes a queued frame from the capture of the device's current object, fills it with the
 * mutex released, and hands it over. The run number ties a thread to its acquisition, so changing
 * it is what ends the loop. Stopping and leaving release the lock on the way, so callers must look
 * at shared state again afterwards.
 */
#include "device/Device.h"

#include <algorithm>
#include <utility>

#include "device/CameraImpl.h"
#include "device/ImageFormat.h"
#include "stream/FrameImpl.h"
#include "stream/Stream.h"
#include "system/CameraList.h"

namespace kestrik::sim {

using AVT::VmbAPI::Camera;
using AVT::VmbAPI::CameraPtr;
using AVT::VmbAPI::FramePtr;

// The later initialisers read spec, not s, which has been moved from by then; this relies on spec
// being declared before rng and features.
Device::Device(std::size_t i, CameraSpec s)
    : index(i)
    , spec(std::move(s))
    , rng(spec.seed)
    , features(buildFeatures(spec))
{
    powerUp(*this);
}

uint32_t Device::payloadSize() const
{
    // While acquiring, the size and layout are what the start latched (or a
    // write the device took since).
    const Region r = acquiring ? acquired : currentRegion(*this);
    const PixelFormat layout = acquiring ? acquiredFormat : format;
    return static_cast<uint32_t>(
               imageBytes(layout, static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height)))
        + spec.chunkBytes;
}

void factorySettings(Device& d)
{
    // powerUpTransport() below resets the packet size too, so it is carried across: loading
    // factory settings leaves it as it was.
    const int64_t packetSize = d.transport.packetSize;
    d.format = defaultFormat(d.spec);
    d.region = fullRegion(d.spec);
    powerUpExposure(d);
    powerUpFrameRate(d);
    powerUpTriggers(d);
    powerUpTransport(d);
    d.transport.packetSize = packetSize;
    powerUpWhiteBalance(d);
    d.lutEnable = false;
    d.lutSelector = "Luminance";
    d.lutIndex = 0;
    d.lutValues.clear();
    powerUpImageControls(d);
    powerUpAutoLimits(d);
    powerUpDeviceControl(d);
    // Must come after the format and region are set, since it copies both into the running
    // acquisition.
    relatchAcquisition(d);
}

void powerUp(Device& d)
{
    // Needed before either branch: factorySettings() preserves the packet size it finds, so
    // without this call a power-up would keep the old one.
    powerUpTransport(d);
    if (hasUserSetFeatures(d.spec)) {
        loadUserSet(d, d.userSets.powerUpSet);
    } else {
        factorySettings(d);
    }
}

void respecify(Device& d)
{
    // The caller has changed d.spec by now; the table and the region are both derived from it.
    d.features = buildFeatures(d.spec);
    conformRegion(d);
}

void relatchAcquisition(Device& d)
{
    if (d.acquiring) {
        d.acquired = currentRegion(d);
        d.acquiredFormat = d.format;
    }
}

uint64_t deviceTicks(const Device& d, Clock::time_point at)
{
    // From power-up, or from the last restart of the clock since.
    const Clock::time_point start = std::max(d.poweredUp, d.deviceControl.clockZero);
    // After a reset poweredUp lies in the future, and a negative span cast to unsigned would
    // become a huge tick count, so it is held at zero.
    const auto since = at > start ? at - start : Clock::duration::zero();
    const auto ns = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    const uint64_t hz = d.spec.family == FeatureFamily::GigE ? d.spec.timestampTickFrequency
                                                             : uint64_t{1000000000};
    constexpr uint64_t kBillion = 1000000000;
    // Whole seconds and the remainder are scaled apart because ns * hz can overflow 64 bits: at 1
    // GHz that happens after about 18 seconds. With 2.5 s at 8 MHz this gives 2 * 8000000 +
    // 500000000 * 8000000 / 1000000000 = 20000000.
    return ns / kBillion * hz + ns % kBillion * hz / kBillion;
}

namespace {

bool draw(std::mt19937& rng, double share)
{
    // A share of zero consumes no random number, so a disabled fault leaves the sequence of the
    // other draws unchanged for a given seed.
    return share > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng) < share;
}

FrameFault randomFault(Device& d)
{
    // The two draws are independent, so one frame can be both incomplete and oversized.
    FrameFault fault;
    if (draw(d.rng, d.spec.faultRates.incomplete)) {
        fault.status = VmbFrameStatusIncomplete;
    }
    if (draw(d.rng, d.spec.faultRates.oversized)) {
        fault.width = static_cast<uint32_t>(d.acquired.width) + 16;
        fault.height = static_cast<uint32_t>(d.acquired.height) + 16;
    }
    return fault;
}

// One exposure of an acquiring device. The lock is held on entry and on
// return, and given back while the frame is filled.
void expose(State& s, Device& d, const StepRequest& request, std::unique_lock<std::mutex>& lock)
{
    ++d.counts.produced;
    // The number is used up even if the frame is then dropped, so a receiver sees a gap: if 5
    // finds no queued frame, the next one delivered is 6 at the earliest.
    const uint64_t number = d.frameCounter++;
    adjustExposure(d);
    adjustWhiteBalance(d);
    Camera::Impl* target = d.current;
    if (target == nullptr || !target->stream.capturing) {
        ++d.counts.uncaptured;
        s.finish(request.ticket, StepResult::NotCaptured);
        return;
    }
    Stream& stream = target->stream;
    if (stream.queue.empty()) {
        ++d.counts.dropped;
        s.finish(request.ticket, StepResult::Dropped);
        return;
    }
    FramePtr frame = std::move(stream.queue.front());
    stream.queue.pop_front();
    AVT::VmbAPI::Frame::Impl& f = *frame->GetImpl();
    f.place = FramePlace::Filling;
    // While fills is not 0 the frame cannot be revoked nor the object torn
    // down, so neither goes away under the fill.
    ++stream.fills;
    Runtime::Region view = pictureRegion(d.acquired, d.spec);
    // A zero dimension keeps the view's own: a fault of width 656 and height 0 on a 640 x 480 view
    // gives 656 x 480.
    if (request.fault.width != 0 || request.fault.height != 0) {
        const uint32_t width = request.fault.width != 0 ? request.fault.width : view.width;
        const uint32_t height = request.fault.height != 0 ? request.fault.height : view.height;
        view = Runtime::Region{width, height, 0, 0, width, height};
    }
    FrameFault fault = request.fault;
    if (fault.status == VmbFrameStatusComplete && linkOverloaded(s, d)) {
        fault.status = VmbFrameStatusIncomplete; // packets lost on the shared port
    }
    // Everything the fill needs from the device is copied while the lock is held, since settings
    // may change once it is released.
    const uint64_t timestamp = deviceTicks(d, s.now());
    const PixelFormat format = d.acquiredFormat;
    const uint32_t chunkBytes = d.spec.chunkBytes;
    lock.unlock();
    fillFrame(f, number, view, format, fault, timestamp, chunkBytes);
    lock.lock();
    --stream.fills;
    s.changed.notify_all();
    // The capture may have ended meanwhile. The frame is still announced, so
    // dropping this thread's pointer here (under the lock) never destroys it.
    if (!handOver(s, *target, std::move(frame), request.ticket)) {
        ++d.counts.dropped;
        s.finish(request.ticket, StepResult::NotCaptured);
    }
}

// Holds the mutex except while waiting or filling. The shared pointer keeps the device alive for
// as long as the thread runs.
void acquisitionLoop(State* s, std::shared_ptr<Device> d, uint64_t run)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    Clock::time_point next = Clock::now();
    while (d->run == run) {
        if (!d->stepRequests.empty()) {
            // Copied and removed before the exposure, because a stop may clear the queue while
            // expose() has the lock released.
            const StepRequest request = d->stepRequests.front();
            d->stepRequests.pop_front();
            s->changed.notify_all(); // waitForExposures
            expose(*s, *d, request, lock);
            continue;
        }
        const double rate = freeRunningRate(*d);
        if (rate <= 0.0) {
            s->changed.wait(lock, [&] {
                return d->run != run || !d->stepRequests.empty() || freeRunningRate(*d) > 0.0;
            });
            // Restarts the schedule, so the time spent idle does not count as lag.
            next = Clock::now();
            continue;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / rate));
        // Counted from the previous due time, not from now, so a late wake-up does not push back
        // the frames after it.
        next += period;
        const Clock::time_point now = Clock::now();
        // At 10 frames per second the period is 100 ms, so a lag beyond one second is forgiven; a
        // smaller one is made up with frames in quick succession.
        if (next < now - 10 * period) {
            next = now; // fell far behind (a slow machine): do not burst
        }
        // True means the wait was interrupted and no frame is due yet; false means the due time
        // came with nothing changed.
        if (s->changed.wait_until(lock, next, [&] {
                return d->run != run || !d->stepRequests.empty() || freeRunningRate(*d) != rate;
            })) {
            if (freeRunningRate(*d) != rate) {
                next = Clock::now();
            }
            continue;
        }
        StepRequest freeRunning;
        // Drawn here and not in expose(), so requested steps keep their own fault and do not
        // advance the generator.
        freeRunning.fault = randomFault(*d);
        expose(*s, *d, freeRunning, lock);
    }
}

} // namespace

void startAcquisition(State& s, const std::shared_ptr<Device>& device)
{
    Device& d = *device;
    if (d.acquiring) {
        return;
    }
    d.acquiring = true;
    ++d.run;
    d.acquired = currentRegion(d);
    d.acquiredFormat = d.format;
    // The new thread blocks on the mutex until the caller releases it. It holds a plain pointer to
    // the State, which must therefore outlive it.
    d.thread = std::thread(acquisitionLoop, &s, device, d.run);
}

void stopAcquisition(State& s, Device& d, std::unique_lock<std::mutex>& lock)
{
    if (!d.acquiring) {
        return;
    }
    d.acquiring = false;
    // A number rather than a flag: if run 1 is stopped (2) and a new start makes it 3 before the
    // old thread wakes, that thread still sees a mismatch and ends.
    ++d.run;
    // Moved out so that a start during the unlocked join finds d.thread empty; assigning over a
    // joinable thread would terminate the program.
    std::thread thread = std::move(d.thread);
    for (const StepRequest& request : d.stepRequests) {
        s.finish(request.ticket, StepResult::NotAcquiring);
    }
    d.stepRequests.clear();
    s.changed.notify_all();
    // The thread needs the mutex to notice the new run number, so joining with it held would
    // deadlock.
    lock.unlock();
    thread.join();
    lock.lock();
}

CameraPtr leave(State& s, const std::shared_ptr<Device>& device, std::unique_lock<std::mutex>& lock)
{
    Device& d = *device;
    stopAcquisition(s, d, lock);
    // Tested after the stop, not before, since another caller may have completed the departure
    // while the lock was released.
    if (!d.reported) {
        return CameraPtr(); // away already
    }
    d.reported = false;
    CameraPtr object;
    if (d.current != nullptr) {
        const auto listed = s.list.find(d.current->cameraId);
        if (listed != s.list.end()) {
            // Copied before the erase so that the object outlives its list entry; d.current is
            // still written through below.
            object = listed->second;
            s.list.erase(listed);
        }
        d.current->stale = true;
        d.current = nullptr;
    } else if (s.started && s.listObserverCount > 0) {
        // Never listed in this appearance: the event names an object of its
        // own, stale from the start.
        object = cameraObjectOf(s, device);
        s.list.erase(d.spec.id);
        d.current->stale = true;
        d.current = nullptr;
    }
    sendListEvent(s, object, kDiscoveryMissing);
    return object;
}

void collectReturns(State& s)
{
    for (const std::shared_ptr<Device>& device : s.devices) {
        Device& d = *device;
        if (d.reported || !d.present(s)) {
            continue;
        }
        d.reported = true;
        ++d.appearance;
        // With no observer, no object is made here; cameraObjectOf() creates it when one is first
        // asked for.
        if (s.started && s.listObserverCount > 0) {
            sendListEvent(s, cameraObjectOf(s, device), kDiscoveryDetected);
        }
    }
}

CameraPtr cameraObjectOf(State& s, const std::shared_ptr<Device>& device)
{
    const auto listed = s.list.find(device->spec.id);
    if (listed != s.list.end()) {
        return listed->second;
    }
    auto* impl = new Camera::Impl(&s, device, s.nextObjectId++);
    CameraPtr object(new Camera(impl));
    s.cameraObjects.insert(impl);
    s.list.emplace(device->spec.id, object);
    device->current = impl;
    return object;
}

CameraPtr resetDevice(
    State& s, const std::shared_ptr<Device>& device, std::unique_lock<std::mutex>& lock)
{
    // Set before leave(), so present() is already false when the lock is released there. With an
    // absence of 5 s, a reset at 100 s puts power-up at 105 s, and the frame clock reads zero
    // until then.
    device->awayUntil = s.now() + device->spec.offlineAfterReset;
    device->poweredUp = device->awayUntil;
    device->transport.adjusting = false;
    powerUp(*device);
    return leave(s, device, lock);
}

} // namespace kestrik::sim
