// A simulated device: the hardware behind the Camera objects, with its own
// state (presence, pixel format, exposure and gain, acquisition, frame
// counter) that outlives any one object and any one open.
//
// The device acquires from "AcquisitionStart" until "AcquisitionStop", or
// until it leaves (unplugged, or rebooting after "DeviceReset"); opening and
// closing do not change it. While it acquires, its acquisition thread
// exposes frames (free-running at its CameraSpec's frame rate, or on step
// requests) and hands each to the capture of the device's current Camera
// object, if one runs and has a frame queued. The acquisition thread never
// runs user code, so any thread but itself may wait for its end.
//
// Everything here is guarded by State::mutex.

#ifndef KESTRIK_SIM_DEVICE_DEVICE_H
#define KESTRIK_SIM_DEVICE_DEVICE_H

#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "core/State.h"
#include "device/Exposure.h"

namespace kestrik::sim {

struct StepRequest {
    uint64_t ticket = 0;
    FrameFault fault;
};

struct Device {
    Device(std::size_t i, CameraSpec s);

    std::size_t index;
    CameraSpec spec;
    std::mt19937 rng; // of the free-running fault draws
    bool removed = false; // reset() has taken it away for good

    // Presence. The device is present while plugged and not away after a
    // reset; `reported` follows it at the runtime's checks (a return is
    // noticed by the clock, so it is collected when next looked for), and
    // each appearance is numbered.
    bool plugged = true;
    Clock::time_point awayUntil{};
    bool reported = true;
    uint64_t appearance = 1;
    // The Camera object of the device's present appearance, while it is in
    // the camera list; the list owns it.
    AVT::VmbAPI::Camera::Impl* current = nullptr;

    PixelFormat format; // what "PixelFormat" is set to
    FloatSetting exposure; // the exposure time (µs) and "ExposureAuto"
    FloatSetting gain; // "Gain" (dB) and "GainAuto"

    // Acquisition. The size and layout are latched at "AcquisitionStart".
    bool acquiring = false;
    uint64_t run = 0; // numbers the acquisitions; the thread of run r ends when it changes
    std::thread thread;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelFormat acquiredFormat = PixelFormat::Rgb8Packed;
    std::deque<StepRequest> stepRequests;

    uint64_t frameCounter = 0;
    struct Arrival {
        uint64_t frameNumber = ~uint64_t{0};
        Clock::time_point when{};
    };
    Arrival arrivals[256];
    CameraCounts counts;

    bool present(const State& s) const { return !removed && plugged && s.now() >= awayUntil; }
    // The layout the device starts in after power-up or a reset: its RGB
    // colour format, else its first Bayer format, else Mono8.
    PixelFormat defaultFormat() const;
    // Whether "PixelFormat" accepts this layout by its Bayer name.
    bool offersBayer(PixelFormat bayer) const;
    // The byte size of one frame as the device is set now ("PayloadSize").
    uint32_t payloadSize() const;
};

// "AcquisitionStart": latches size and layout and starts the acquisition
// thread; does nothing while the device acquires already.
void startAcquisition(State& s, const std::shared_ptr<Device>& device);
// "AcquisitionStop", and the end of acquisition when the device leaves: ends
// the acquisition thread and waits for it (lock is given back meanwhile).
// Pending steps end with NotAcquiring.
void stopAcquisition(State& s, Device& device, std::unique_lock<std::mutex>& lock);

// The device leaves: it stops acquiring, its Camera object leaves the list
// and fails from then on, and a discovery event says it is missing. Returns
// the object that left the list, to be released once the lock is given back
// (it may be the last pointer to it).
AVT::VmbAPI::CameraPtr leave(
    State& s, const std::shared_ptr<Device>& device, std::unique_lock<std::mutex>& lock);
// Notices devices that have become present since last looked at (the end of
// an absence after a reset, a plug) and sends their discovery events.
void collectReturns(State& s);
// The Camera object of a present device's appearance: the listed one, or a
// new one, put on the list. Only while the API runs.
AVT::VmbAPI::CameraPtr cameraObjectOf(State& s, const std::shared_ptr<Device>& device);
// The device's "DeviceReset": it stops acquiring, leaves (see leave()),
// returns to its default pixel format, exposure and gain and is away for
// offlineAfterReset.
AVT::VmbAPI::CameraPtr resetDevice(
    State& s, const std::shared_ptr<Device>& device, std::unique_lock<std::mutex>& lock);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_DEVICE_H
