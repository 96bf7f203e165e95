// Inner state of the simulated camera runtime, shared by the API classes and
// the control interface. Everything here is guarded by State::mutex unless a
// comment says otherwise.

#ifndef KESTRIK_SIM_RUNTIMESTATE_H
#define KESTRIK_SIM_RUNTIMESTATE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SimRuntime.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::sim {

using Clock = std::chrono::steady_clock;

struct State;

} // namespace kestrik::sim

struct AVT::VmbAPI::Frame::Impl {
    Impl(kestrik::sim::State* s, AVT::VmbAPI::Camera::Impl* c, uint64_t a)
        : state(s)
        , camera(c)
        , acquisition(a)
    { }

    kestrik::sim::State* state;
    AVT::VmbAPI::Camera::Impl* camera;
    uint64_t acquisition; // the acquisition that announced the frame

    // Written by the camera thread while the frame is out of every queue and
    // not yet handed over; read by whoever holds the frame afterwards.
    std::vector<VmbUchar_t> buffer;
    VmbUint32_t imageSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    VmbPixelFormatType format = VmbPixelFormatRgb8;
    uint64_t frameNumber = 0;
    kestrik::sim::FrameFault fault;
};

struct AVT::VmbAPI::Feature::Impl {
    kestrik::sim::State* state;
    AVT::VmbAPI::Camera::Impl* camera;
    std::string name;
};

struct AVT::VmbAPI::Camera::Impl {
    Impl(kestrik::sim::State* s, std::size_t i, kestrik::sim::CameraSpec camera)
        : state(s)
        , index(i)
        , spec(std::move(camera))
        , rng(spec.seed)
    { }

    kestrik::sim::State* state;
    std::size_t index;
    kestrik::sim::CameraSpec spec;

    bool plugged = true;
    kestrik::sim::Clock::time_point offlineUntil{};
    bool open = false;
    kestrik::sim::PixelFormat format = kestrik::sim::PixelFormat::Rgb8Packed;

    // Reset command.
    bool commandRun = false;
    int pollsSinceRun = 0;

    // Acquisition. An acquisition exists from a successful start until
    // RevokeAllFrames (or Close); its thread runs from the start until
    // EndCapture.
    uint64_t acquisition = 0; // id of the current acquisition; 0: none
    bool acquiring = false; // the thread runs
    bool streamDead = false; // the device reset under the running stream
    bool stopRequested = false;
    bool frameInFlight = false; // the camera thread is filling or handing over a frame
    AVT::VmbAPI::IFrameObserverPtr observer;
    std::vector<AVT::VmbAPI::FramePtr> announced;
    std::deque<AVT::VmbAPI::FramePtr> queue;
    std::thread thread;
    std::condition_variable wake; // stop, step requests, step results

    // Stepping.
    std::deque<kestrik::sim::FrameFault> stepRequests;
    uint64_t stepsRequested = 0;
    uint64_t stepsDone = 0;
    kestrik::sim::StepResult lastStepResult = kestrik::sim::StepResult::NotAcquiring;

    uint64_t frameCounter = 0;
    struct Arrival {
        uint64_t frameNumber = ~uint64_t{0};
        kestrik::sim::Clock::time_point when{};
    };
    Arrival arrivals[256];
    kestrik::sim::CameraCounts counts;
    std::mt19937 rng;
};

namespace kestrik::sim {

struct State {
    mutable std::mutex mutex;
    VmbErrorType startupResult = VmbErrorSuccess;
    VmbErrorType listResult = VmbErrorSuccess;
    int startupCount = 0;
    std::vector<AVT::VmbAPI::CameraPtr> cameras;
    std::vector<std::string> calls;
    std::atomic<bool> logFrameCalls{true}; // read without the mutex
    uint64_t commandDonePolls = 0;
    bool manualClock = false;
    Clock::time_point manualNow{};

    static std::atomic<int> liveFrames; // not guarded: counted by ctor and dtor
    static std::atomic<int> liveObservers; // not guarded: counted by ctor and dtor

    Clock::time_point now() const { return manualClock ? manualNow : Clock::now(); }

    void log(std::string call);
    // Logs a call on a frame; builds the entry only while frame-call logging
    // is on. Takes the mutex itself.
    template <class MakeEntry> void logFrame(MakeEntry makeEntry)
    {
        if (logFrameCalls.load(std::memory_order_relaxed)) {
            std::lock_guard<std::mutex> lock(mutex);
            log(makeEntry());
        }
    }

    // Whether the device can be seen and talked to now.
    bool online(const AVT::VmbAPI::Camera::Impl& camera) const
    {
        return camera.plugged && now() >= camera.offlineUntil;
    }

    // Ends the camera's acquisition thread; takes and gives back the lock.
    void endCapture(AVT::VmbAPI::Camera::Impl& camera, std::unique_lock<std::mutex>& lock);
    // Drops the acquisition's frames and observer; they are released after
    // the lock is given back, through the returned holder.
    struct Released {
        AVT::VmbAPI::IFrameObserverPtr observer;
        std::vector<AVT::VmbAPI::FramePtr> frames;
    };
    Released revokeAll(AVT::VmbAPI::Camera::Impl& camera);
};

State& state();

// The camera thread of one acquisition.
void runAcquisition(State* state, AVT::VmbAPI::Camera::Impl* camera, uint64_t acquisition);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_RUNTIMESTATE_H
