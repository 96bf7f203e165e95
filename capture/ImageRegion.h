// The part of the sensor the camera sends: its binning and its region
// ("Width", "Height", "OffsetX", "OffsetY"). Cameras lock these while they
// stream, and their ranges depend on one another (the width's maximum on
// the offset and the binning), so they are written only between a stop and
// a start, in an order that works whether the region shrinks or grows.

#ifndef KESTRIK_CAPTURE_IMAGEREGION_H
#define KESTRIK_CAPTURE_IMAGEREGION_H

#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"

namespace kestrik {

inline constexpr char kFeatureWidth[] = "Width";
inline constexpr char kFeatureHeight[] = "Height";
inline constexpr char kFeatureOffsetX[] = "OffsetX";
inline constexpr char kFeatureOffsetY[] = "OffsetY";
inline constexpr char kFeatureBinningHorizontal[] = "BinningHorizontal";
inline constexpr char kFeatureBinningVertical[] = "BinningVertical";

// "BinningHorizontal" and "BinningVertical", where the camera has them,
// clamped; nothing for a binning of 0. Before the region: binning changes
// the region's limits.
void WriteBinning(vmb::Camera& camera, const CaptureSettings& settings);

// Nothing for RegionMode::Camera. Full: the offsets to their minimum, then
// the width and height to their maximum. Custom: the offsets to their
// minimum, then the width and height, each clamped to the range the camera
// gives at that moment and to its increment, then the offsets (-1: half
// the offset's range, to the increment), clamped likewise.
void WriteRegion(vmb::Camera& camera, const CaptureSettings& settings);

// What the info queries show of them, read back from the camera.
struct RegionReadback {
    std::string width;
    std::string height;
    std::string offsetX;
    std::string offsetY;
    std::string binning; // horizontal
};
RegionReadback ReadRegion(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_IMAGEREGION_H
