// A simulated device's image format: "PixelFormat" (enumeration) and
// "PayloadSize" (integer, read only), and the names of the layouts.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_IMAGEFORMAT_H
#define KESTRIK_SIM_DEVICE_IMAGEFORMAT_H

#include <string>
#include <vector>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;

// The layout the device starts in after power-up or a reset: its RGB colour
// format, else its first Bayer format, else Mono8.
PixelFormat defaultFormat(const CameraSpec& spec);
// Whether "PixelFormat" accepts this layout (by its Bayer or grey name).
bool offersLayout(const CameraSpec& spec, PixelFormat layout);
// Whether the camera is a colour one: an RGB or a Bayer format.
bool isColour(const CameraSpec& spec);
// The name "PixelFormat" reads for the device's layout.
std::string formatName(const Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_IMAGEFORMAT_H
