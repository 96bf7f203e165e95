// A simulated device's frame rate: "AcquisitionFrameRate" with
// "AcquisitionFrameRateEnable" (Usb), or "AcquisitionFrameRateAbs" (GigE),
// and the rate the device's acquisition thread runs at.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_FRAMERATE_H
#define KESTRIK_SIM_DEVICE_FRAMERATE_H

namespace kestrik::sim {

struct Device;

struct FrameRateSetting {
    double value = 0.0; // Hz
    bool enable = false; // "AcquisitionFrameRateEnable"
};

// See Runtime::frameRateInForce.
double frameRateInForce(const Device& device);
// The rate of the device's free-running frames: frameRateInForce, at most its
// spec's frameRate; 0 (stepped only) when either is 0.
double freeRunningRate(const Device& device);
void powerUpFrameRate(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_FRAMERATE_H
