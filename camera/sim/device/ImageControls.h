// The image controls of a simulated device that change nothing the runtime
// draws: "Gamma", "BlackLevel", "Sharpness" and, on colour cameras, "Hue" and
// "Saturation" (GenICam SFNC names), on cameras of the GigE and Usb
// families. They are there for a user's table of features to set by name:
// each has a range (and "BlackLevel" an increment) that a write must keep.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_IMAGECONTROLS_H
#define KESTRIK_SIM_DEVICE_IMAGECONTROLS_H

#include <cstdint>

namespace kestrik::sim {

struct Device;

struct ImageControls {
    double gamma = 1.0;
    double blackLevel = 0.0;
    double hue = 0.0; // degrees
    double saturation = 1.0;
    int64_t sharpness = 0;
};

// The values after power-up and after a reset.
void powerUpImageControls(Device& device);
// The bounds of the auto exposure after power-up: the exposure's range.
void powerUpAutoLimits(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_IMAGECONTROLS_H
