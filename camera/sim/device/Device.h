// A simulated device: the hardware behind the Camera objects, with its own
// state (presence, its features and their values, acquisition, frame
// counter, clock) that outlives any one object and any one open.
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
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "core/State.h"
#include "device/DeviceControl.h"
#include "device/Exposure.h"
#include "device/FeatureTable.h"
#include "device/FrameRate.h"
#include "device/ImageControls.h"
#include "device/Region.h"
#include "device/Transport.h"
#include "device/Trigger.h"
#include "device/UserSets.h"
#include "device/WhiteBalance.h"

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

    // The features of its spec, rebuilt at every configure().
    FeatureTable features;
    PixelFormat format = PixelFormat::Mono8; // what "PixelFormat" is set to
    Region region; // of a camera with region features
    FloatSetting exposure; // the exposure time (µs) and "ExposureAuto"
    FloatSetting gain; // "Gain" (dB) and "GainAuto"
    FrameRateSetting frameRate;
    Triggers triggers;
    Transport transport;
    WhiteBalance whiteBalance;
    bool lutEnable = false; // "LUTEnable"
    // The look-up table: "LUTSelector", "LUTIndex" and each entry's
    // "LUTValue" by selector and index (an entry never written reads as the
    // identity).
    std::string lutSelector = "Luminance";
    int64_t lutIndex = 0;
    std::map<std::pair<std::string, int64_t>, int64_t> lutValues;
    ImageControls imageControls; // gamma, black level, hue, saturation, sharpness
    // "ExposureAutoMin" and "ExposureAutoMax" (µs): the bounds of the auto
    // exposure.
    double exposureAutoMin = 0.0;
    double exposureAutoMax = 0.0;
    DeviceControl deviceControl; // sensor shutter mode, user ID
    UserSets userSets;
    // The start of the device's clock, the frames' time stamps: its
    // power-up (addCamera) or its return from a reset.
    Clock::time_point poweredUp{};

    // Acquisition. The region and layout are latched at "AcquisitionStart";
    // a write the device takes while it acquires (a feature not locked)
    // changes them at once.
    bool acquiring = false;
    uint64_t run = 0; // numbers the acquisitions; the thread of run r ends when it changes
    std::thread thread;
    Region acquired;
    PixelFormat acquiredFormat = PixelFormat::Rgb8Packed;
    std::deque<StepRequest> stepRequests; // steps, triggers; ticket 0: nobody waits

    uint64_t frameCounter = 0;
    struct Arrival {
        uint64_t frameNumber = ~uint64_t{0};
        Clock::time_point when{};
    };
    Arrival arrivals[256];
    CameraCounts counts;

    bool present(const State& s) const { return !removed && plugged && s.now() >= awayUntil; }
    // The byte size of one frame as the device is set now ("PayloadSize").
    uint32_t payloadSize() const;
};

// Every setting user sets hold to its factory value.
void factorySettings(Device& device);
// The factory settings, the transport's own (the packet size), then the
// user set chosen for power-up (after addCamera and after a reset).
void powerUp(Device& device);
// After a change of the spec: the features again, and the settings brought
// within what the spec now allows.
void respecify(Device& device);
// The latched acquisition follows a write the device took while acquiring.
void relatchAcquisition(Device& device);
// The device's clock at a time of the runtime's clock: ticks of its
// "GevTimestampTickFrequency" since power-up (GigE), else nanoseconds.
uint64_t deviceTicks(const Device& device, Clock::time_point at);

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
// powers up again (its factory settings, then its power-up user set) and is
// away for offlineAfterReset; its clock starts again when it is back.
AVT::VmbAPI::CameraPtr resetDevice(
    State& s, const std::shared_ptr<Device>& device, std::unique_lock<std::mutex>& lock);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_DEVICE_H
