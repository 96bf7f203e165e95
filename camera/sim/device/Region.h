// A simulated device's region and binning: "Width", "Height", "OffsetX",
// "OffsetY", "BinningHorizontal" and "BinningVertical" (integers), on cameras
// of the GigE and Usb families. A Basic camera's region is its whole sensor,
// taken from its CameraSpec at each "AcquisitionStart".
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_REGION_H
#define KESTRIK_SIM_DEVICE_REGION_H

#include <cstdint>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;

// Sizes and offsets in binned pixels.
struct Region {
    int64_t width = 0;
    int64_t height = 0;
    int64_t offsetX = 0;
    int64_t offsetY = 0;
    int64_t binningH = 1;
    int64_t binningV = 1;
};

bool hasRegionFeatures(const CameraSpec& spec);
// The whole sensor, unbinned.
Region fullRegion(const CameraSpec& spec);
// The region the device is set to now (a Basic camera: its whole sensor).
Region currentRegion(const Device& device);
// Brings the region back within its ranges and onto its grids, after a
// change of the pixel format (the width's step), the binning or the sensor:
// each size is rounded down onto its grid and clamped to the binned
// sensor, then each offset clamped to what the size leaves. A region that
// fits stays as it is.
void conformRegion(Device& device);
// Where a frame of this region lies in the picture of the binned sensor.
Runtime::Region pictureRegion(const Region& region, const CameraSpec& spec);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_REGION_H
