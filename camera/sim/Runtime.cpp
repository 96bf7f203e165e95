// The simulated runtime's state, its camera threads and its control interface.

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "RuntimeState.h"

namespace kestrik::sim {

using AVT::VmbAPI::Camera;
using AVT::VmbAPI::CameraPtr;
using AVT::VmbAPI::FramePtr;
using AVT::VmbAPI::IFrameObserverPtr;

// Runs the simulated cameras and gives tests control over them. Each acquisition has a thread that
// takes a queued frame, draws a picture into it and hands it to the observer, paced by a frame
// rate or by single step requests. Runtime's methods change or read the same State that the API
// calls use, under one mutex, and wake the thread through the camera's condition variable. The
// mutex is released while a picture is drawn, an observer is notified or a thread is joined, since
// each of these would otherwise block other callers or deadlock.
std::atomic<int> State::liveFrames{0};
std::atomic<int> State::liveObservers{0};

State& state()
{
    static State* s = new State(); // never destroyed: camera threads may outlive main
    return *s;
}

// The caller must hold the mutex. Repeated equal IsCommandDone entries are folded into one, so a
// loop of 500 polls adds a single line unless another call comes between; commandDonePolls keeps
// the full number.
void State::log(std::string call)
{
    if (call.rfind("IsCommandDone", 0) == 0 && !calls.empty() && calls.back() == call) {
        return;
    }
    calls.push_back(std::move(call));
}

// The caller must hold the lock and must not be the camera thread, for instance inside
// FrameReceived, because a thread can't join itself. State may change while the lock is open, so
// callers can't rely on what they read before.
void State::endCapture(Camera::Impl& camera, std::unique_lock<std::mutex>& lock)
{
    if (!camera.acquiring) {
        return;
    }
    camera.stopRequested = true;
    // Cleared before the lock is opened, so that a second caller returns above and doesn't try to
    // join the same thread.
    camera.acquiring = false;
    camera.wake.notify_all();
    std::thread thread = std::move(camera.thread);
    // The thread needs the mutex to leave its wait and to finish a delivery; joining with it held
    // would never end.
    lock.unlock();
    // The thread may be inside a notification: it is waited for, so no
    // notification runs once capture has ended.
    thread.join();
    lock.lock();
}

// Call it with the mutex held and the capture ended. A frame that a client still holds lives on,
// but with the acquisition set to 0 it can't be queued again.
State::Released State::revokeAll(Camera::Impl& camera)
{
    Released released;
    released.observer = camera.observer;
    camera.observer.reset();
    released.frames = std::move(camera.announced);
    camera.announced.clear();
    camera.queue.clear();
    camera.acquisition = 0;
    return released;
}

std::size_t bytesPerPixel(PixelFormat format) { return format == PixelFormat::Mono8 ? 1 : 3; }

namespace {

// A share of 0.25 hits about one time in four. A share of 0 uses up no random number, so a
// disabled fault doesn't shift the sequence for the others.
bool draw(std::mt19937& rng, double share)
{
    return share > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng) < share;
}

// The draws are independent, so one frame can have several faults. Their order is fixed: the same
// seed and rates give the same run of faults.
FrameFault randomFault(Camera::Impl& c)
{
    FrameFault fault;
    if (draw(c.rng, c.spec.faultRates.incomplete)) {
        fault.status = VmbFrameStatusIncomplete;
    }
    if (draw(c.rng, c.spec.faultRates.statusQueryFails)) {
        fault.statusQuery = VmbErrorInternalFault;
    }
    if (draw(c.rng, c.spec.faultRates.imageQueryFails)) {
        fault.imageQuery = VmbErrorInternalFault;
    }
    return fault;
}

// Needs the mutex. The result and the counter change together under it, so a waiting step() can't
// see one without the other.
void finishStep(Camera::Impl& c, bool stepped, StepResult result)
{
    if (stepped) {
        ++c.stepsDone;
        c.lastStepResult = result;
        c.wake.notify_all();
    }
}

} // namespace

// Holds the mutex except while waiting, drawing or notifying. The frame rate is read anew on each
// pass, which lets configure() switch between stepping and free running during an acquisition.
void runAcquisition(State* s, Camera::Impl* c, uint64_t acquisition)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    Clock::time_point next = Clock::now();
    for (;;) {
        FrameFault fault;
        const bool stepped = c->spec.frameRate <= 0.0;
        if (stepped) {
            c->wake.wait(lock, [&] {
                return c->stopRequested || !c->stepRequests.empty() || c->spec.frameRate > 0.0;
            });
            if (c->stopRequested) {
                break;
            }
            if (c->stepRequests.empty()) {
                continue; // switched to free-running
            }
            fault = c->stepRequests.front();
            c->stepRequests.pop_front();
        } else {
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / c->spec.frameRate));
            // Counting on from the last due time, not from now, keeps the average rate exact. At
            // 25 frames a second the frames are due 40 ms apart, however long a notification took.
            next += period;
            const Clock::time_point now = Clock::now();
            // At 25 frames a second the limit is 400 ms. A smaller delay is made up by shorter
            // waits. This also renews a due time that went stale while the camera was being
            // stepped.
            if (next < now - 10 * period) {
                next = now; // fell far behind (a slow machine): do not burst
            }
            // The result is that of the condition: true means stop, false means the frame is due.
            // Other wake-ups, such as from configure(), don't cut the wait short.
            if (c->wake.wait_until(lock, next, [&] { return c->stopRequested; })) {
                break;
            }
            if (c->spec.frameRate <= 0.0) {
                continue; // switched to stepping
            }
            fault = randomFault(*c);
        }

        // A dead stream produces nothing: no frame number is used and no counter moves, but a
        // waiting stepper still gets its answer.
        if (c->streamDead || !s->online(*c)) {
            finishStep(*c, stepped, StepResult::DeviceGone);
            continue;
        }
        ++c->counts.produced;
        // The number is taken before the queue is checked, so a dropped image leaves a gap: 5,
        // then 7 if 6 found no buffer. Counting goes on across acquisitions.
        const uint64_t number = c->frameCounter++;
        if (c->queue.empty()) {
            ++c->counts.dropped;
            finishStep(*c, stepped, StepResult::Dropped);
            continue;
        }
        FramePtr frame = c->queue.front();
        c->queue.pop_front();
        c->frameInFlight = true;
        // A copy of its own keeps the observer alive while the mutex is open.
        IFrameObserverPtr observer = c->observer;
        const PixelFormat format = c->format;
        const uint32_t width = fault.width != 0 ? fault.width : c->spec.width;
        const uint32_t height = fault.height != 0 ? fault.height : c->spec.height;
        lock.unlock();

        // The frame is out of every queue: only this thread touches it until
        // it is handed to the observer.
        AVT::VmbAPI::Frame::Impl& f = *frame->GetImpl();
        f.frameNumber = number;
        f.fault = fault;
        // Widening first keeps the product from wrapping at 32 bits. An RGB frame of 640 x 480
        // takes 921600 bytes.
        f.imageSize = static_cast<VmbUint32_t>(std::size_t{width} * height * bytesPerPixel(format));
        f.width = width;
        f.height = height;
        f.format = format == PixelFormat::Mono8 ? VmbPixelFormatMono8 : VmbPixelFormatRgb8;
        f.buffer.resize(f.imageSize);
        Runtime::renderFrame(number, width, height, format, f.buffer.data());

        lock.lock();
        // Stored before the notification, so that an observer can already ask for the arrival
        // time. The table keeps the last 256 numbers: frame 300 goes to slot 44 and replaces frame
        // 44.
        c->arrivals[number % 256] = {number, Clock::now()};
        lock.unlock();
        // Called without the mutex, because observers use GetImage and QueueFrame, which lock it.
        observer->FrameReceived(frame);
        // Both references go before the lock is taken again, in case one is the last and its
        // destructor calls the API.
        frame.reset();
        observer.reset();

        lock.lock();
        c->frameInFlight = false;
        if (c->acquisition == acquisition) {
            ++c->counts.delivered;
        }
        finishStep(*c, stepped, StepResult::Delivered);
    }
    // Steppers still waiting learn that the acquisition is over.
    c->stepRequests.clear();
    c->wake.notify_all();
}

// ---- Runtime --------------------------------------------------------------

namespace {

// Needs the mutex. The reference holds until reset() removes the cameras.
Camera::Impl& cameraAt(State& s, std::size_t index)
{
    if (index >= s.cameras.size()) {
        throw std::out_of_range("no simulated camera with that index");
    }
    return *s.cameras[index]->GetImpl();
}

} // namespace

Runtime& Runtime::instance()
{
    static Runtime runtime;
    return runtime;
}

// Returns the simulator to its starting state and removes the cameras, so indices begin at 0
// again. Observers, frames and cameras are collected under the lock but destroyed after it. A
// camera that a client still holds survives, unlisted.
void Runtime::reset()
{
    State& s = state();
    std::vector<CameraPtr> cameras;
    std::vector<State::Released> released;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        for (CameraPtr& camera : s.cameras) {
            s.endCapture(*camera->GetImpl(), lock);
            released.push_back(s.revokeAll(*camera->GetImpl()));
        }
        cameras.swap(s.cameras);
        s.startupResult = VmbErrorSuccess;
        s.listResult = VmbErrorSuccess;
        s.startupCount = 0;
        s.calls.clear();
        s.logFrameCalls = true;
        s.commandDonePolls = 0;
        s.manualClock = false;
    }
    released.clear();
    cameras.clear();
}

void Runtime::setStartupResult(VmbErrorType result)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.startupResult = result;
}

void Runtime::setListResult(VmbErrorType result)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listResult = result;
}

// The index is the camera's position and the handle for all later control calls. A third camera
// without an ID becomes DEV_SIM2. The Camera takes ownership of impl.
std::size_t Runtime::addCamera(CameraSpec spec)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::size_t index = s.cameras.size();
    if (spec.id.empty()) {
        spec.id = "DEV_SIM" + std::to_string(index);
    }
    auto* impl = new Camera::Impl(&s, index, std::move(spec));
    s.cameras.emplace_back(new Camera(impl));
    return index;
}

std::size_t Runtime::cameraCount() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cameras.size();
}

// The change function runs with the mutex held, so it must not call Runtime or the camera API. The
// fault sequence starts over even if the seed stays the same.
void Runtime::configure(std::size_t camera, const std::function<void(CameraSpec&)>& change)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera::Impl& c = cameraAt(s, camera);
    change(c.spec);
    c.rng.seed(c.spec.seed);
    // Wakes a thread that waits for steps, so that it notices a new frame rate.
    c.wake.notify_all();
}

CameraSpec Runtime::spec(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return cameraAt(s, camera).spec;
}

// The open and acquiring flags stay set, as the client has yet to notice the loss. Plugging the
// camera in again doesn't revive the stream; a new acquisition is needed.
void Runtime::unplug(std::size_t camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera::Impl& c = cameraAt(s, camera);
    c.plugged = false;
    c.streamDead = c.acquiring; // the running stream never comes back
    c.wake.notify_all();
}

void Runtime::plug(std::size_t camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    cameraAt(s, camera).plugged = true;
}

// Asks for one frame and waits until the thread has dealt with it, notification included. The
// camera must be in stepping mode, as a free-running thread doesn't serve requests. Calling this
// from inside FrameReceived would wait forever.
StepResult Runtime::step(std::size_t camera, const FrameFault& fault)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    Camera::Impl& c = cameraAt(s, camera);
    if (!c.acquiring) {
        return StepResult::NotAcquiring;
    }
    const uint64_t ticket = ++c.stepsRequested;
    c.stepRequests.push_back(fault);
    // The thread and the steppers share one condition variable, so all are woken; a single wake-up
    // could reach the wrong one.
    c.wake.notify_all();
    c.wake.wait(lock, [&] { return c.stepsDone >= ticket || !c.acquiring; });
    if (c.stepsDone < ticket) {
        // Takes back the unserved ticket. With 4 steps done and ticket 5 lost, the next call must
        // get 5 again; with 6 it would wait for a step nobody requested.
        c.stepsRequested = c.stepsDone;
        return StepResult::NotAcquiring;
    }
    return c.lastStepResult;
}

CameraCounts Runtime::counts(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return cameraAt(s, camera).counts;
}

bool Runtime::isOpen(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return cameraAt(s, camera).open;
}

bool Runtime::isAcquiring(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return cameraAt(s, camera).acquiring;
}

PixelFormat Runtime::pixelFormat(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return cameraAt(s, camera).format;
}

int Runtime::framesQueued(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(cameraAt(s, camera).queue.size());
}

bool Runtime::arrivalTime(
    std::size_t camera, uint64_t frameNumber, std::chrono::steady_clock::time_point& when) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto& arrival = cameraAt(s, camera).arrivals[frameNumber % 256];
    // The slot may hold a newer frame: once 266 has arrived, 10 is no longer known. An unused slot
    // holds the highest 64-bit value, which doesn't match a real frame number.
    if (arrival.frameNumber != frameNumber) {
        return false;
    }
    when = arrival.when;
    return true;
}

int Runtime::framesOutside(std::size_t camera) const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Camera::Impl& c = cameraAt(s, camera);
    if (!c.acquiring) {
        return 0; // the queue is being flushed and revoked, or nothing runs
    }
    // With 5 frames announced, 2 queued and 1 in the thread's hands, 2 are held by the client.
    return static_cast<int>(c.announced.size() - c.queue.size()) - (c.frameInFlight ? 1 : 0);
}

int Runtime::startupCount() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.startupCount;
}

int Runtime::liveFrames() { return State::liveFrames.load(); }

int Runtime::liveObservers() { return State::liveObservers.load(); }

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
    // A second call keeps the time already reached and doesn't jump back to the real clock.
    if (!s.manualClock) {
        s.manualClock = true;
        s.manualNow = Clock::now();
    }
}

// Moves only the time used for coming back online; frame pacing follows the real clock. It has an
// effect only after useManualClock(), which sets the starting time itself.
void Runtime::advanceClock(std::chrono::milliseconds by)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manualNow += by;
}

// ---- The picture ----------------------------------------------------------

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Colour bars at 75 %, left to right.
constexpr Rgb kBars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0}, {191, 0, 191},
    {191, 0, 0}, {0, 0, 191}, {0, 0, 0}};

constexpr uint32_t kMarkerSize = 64;

// Replaces the low three bits: level 191 with phase 3 gives 184 + 3 = 187. The colour shifts by 7
// at most.
uint8_t textured(uint8_t level, uint32_t phase)
{
    return static_cast<uint8_t>((level & 0xF8U) | (phase & 0x07U));
}

} // namespace

// The same arguments give the same picture. The buffer at out must hold width * height * bytes per
// pixel. The layers are drawn in order, with the frame number last so that the marker can't cover
// it.
void Runtime::renderFrame(
    uint64_t frameNumber, uint32_t width, uint32_t height, PixelFormat format, uint8_t* out)
{
    const std::size_t bpp = bytesPerPixel(format);
    const std::size_t rowBytes = std::size_t{width} * bpp;
    if (rowBytes == 0 || height == 0) {
        return;
    }
    // The texture of pixel (x, y) is (x + y + frameNumber) mod 8, so a row
    // is one of eight templates.
    std::vector<uint8_t> templates(8 * rowBytes);
    for (uint32_t t = 0; t < 8; ++t) {
        uint8_t* row = &templates[t * rowBytes];
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb bar
                = kBars[std::min<uint32_t>(7, static_cast<uint32_t>(uint64_t{x} * 8 / width))];
            const uint32_t phase = x + t;
            if (format == PixelFormat::Mono8) {
                const auto luma
                    = static_cast<uint8_t>((77 * bar.r + 150 * bar.g + 29 * bar.b) >> 8);
                row[x] = textured(luma, phase);
            } else {
                uint8_t* pixel = row + std::size_t{3} * x;
                pixel[0] = textured(bar.r, phase);
                pixel[1] = textured(bar.g, phase);
                pixel[2] = textured(bar.b, phase);
            }
        }
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t t = static_cast<uint32_t>((y + frameNumber) & 7U);
        std::memcpy(out + y * rowBytes, &templates[t * rowBytes], rowBytes);
    }
    // The marker runs along the middle band, 8 pixels a frame.
    const uint32_t markerW = std::min(kMarkerSize, width);
    const uint32_t markerH = std::min(kMarkerSize, height);
    // Counts the possible left edges. A width of 640 gives 577, so frame 72 touches the right edge
    // at 576 and frame 73 restarts at 7. It is at least 1, which keeps the remainder below defined
    // for narrow images.
    const uint32_t travel = width - markerW + 1;
    const auto x0 = static_cast<uint32_t>((frameNumber * 8) % travel);
    const uint32_t y0 = (height - markerH) / 2;
    for (uint32_t y = y0; y < y0 + markerH; ++y) {
        std::memset(out + y * rowBytes + x0 * bpp, 255, markerW * bpp);
    }
    // The frame number, so that a picture tells which frame it came from.
    const auto stamp = static_cast<uint32_t>(frameNumber);
    // Low byte first: frame 300 is stored as 44, 1, 0, 0. An image of fewer than four bytes gets
    // only the part that fits.
    for (std::size_t i = 0; i < 4 && i < rowBytes * height; ++i) {
        out[i] = static_cast<uint8_t>(stamp >> (8 * i));
    }
}

// Reverses the stamp: 44 + 1 * 256 = 300. The image must have at least four bytes, and only the
// low 32 bits of the number come back.
uint32_t Runtime::frameNumberOf(const uint8_t* image)
{
    return uint32_t{image[0]} | uint32_t{image[1]} << 8 | uint32_t{image[2]} << 16
        | uint32_t{image[3]} << 24;
}

} // namespace kestrik::sim
