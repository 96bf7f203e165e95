// A simulated colour camera's white balance: "BalanceWhiteAuto",
// "BalanceRatioSelector" and "BalanceRatio" (Usb) or "BalanceRatioAbs"
// (GigE). Grey cameras, and Basic ones, have none of them.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_WHITEBALANCE_H
#define KESTRIK_SIM_DEVICE_WHITEBALANCE_H

#include <string>

#include "device/Exposure.h"

namespace kestrik::sim {

struct Device;

struct WhiteBalance {
    AutoMode mode = AutoMode::Off;
    std::string selector = "Red";
    double red = 1.0;
    double blue = 1.0;
};

bool hasWhiteBalance(const CameraSpec& spec);
void powerUpWhiteBalance(Device& device);
// The device's own adjustment at each frame, while "Continuous".
void adjustWhiteBalance(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_WHITEBALANCE_H
