// A simulated device's triggers: "TriggerSelector", and for the selected
// trigger "TriggerMode", "TriggerSource" and "TriggerActivation", and the
// command "TriggerSoftware". Only the frame-start trigger acts on the
// device's exposures; the others keep their settings and do nothing.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_TRIGGER_H
#define KESTRIK_SIM_DEVICE_TRIGGER_H

#include <map>
#include <string>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;

struct TriggerSetting {
    bool on = false; // "TriggerMode"
    std::string source;
    std::string activation = "RisingEdge";
};

struct Triggers {
    std::string selector = "FrameStart";
    std::map<std::string, TriggerSetting> bySelector;
};

// How the frame-start trigger paces the exposures.
enum class FrameStartPacing {
    Free, // the trigger is off: the frame rate features pace them
    FixedRate, // GigE "FixedRate": "AcquisitionFrameRateAbs" paces them
    Fastest, // GigE "Freerun": as fast as the camera can
    Triggered, // one exposure a trigger, none otherwise
};

FrameStartPacing frameStartPacing(const Device& device);
// Whether an edge at this source starts an exposure now.
bool takesEdge(const Device& device, const std::string& source, Edge edge);
void powerUpTriggers(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_TRIGGER_H
