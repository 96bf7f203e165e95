// What a simulated device of the GigE and Usb families adds for its own
// control: "SensorShutterMode" (an enumeration locked while the device
// acquires), "DeviceTemperature" (read only, a float that rises with the
// time since power-up), "DeviceUserID" (a string of at most
// kDeviceUserIdLength characters) and the command that restarts the frame
// clock ("GevTimestampControlReset" on GigE cameras, "TimestampReset" on Usb
// ones).
//
// Where the cameras' own behaviour is not known, the stricter plausible one:
// a longer user ID is refused with VmbErrorInvalidValue (not cut short); the
// shutter mode is locked while acquiring like the image format.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_DEVICECONTROL_H
#define KESTRIK_SIM_DEVICE_DEVICECONTROL_H

#include <cstddef>
#include <string>

#include "core/State.h"

namespace kestrik::sim {

struct Device;

inline constexpr std::size_t kDeviceUserIdLength = 16;

struct DeviceControl {
    std::string shutterMode = "GlobalReset";
    std::string userId;
    // The last restart of the frame clock by its command; the clock counts
    // from it or from power-up, whichever is later.
    Clock::time_point clockZero{};
};

void powerUpDeviceControl(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_DEVICECONTROL_H
