// How a camera's frames travel: the packet size a GigE camera negotiates
// with the link, and the bandwidth a camera may take, so that cameras that
// share a link leave each other room.

#ifndef KESTRIK_CAPTURE_TRANSPORT_H
#define KESTRIK_CAPTURE_TRANSPORT_H

#include <chrono>
#include <string>

#include "CameraApi.h"
#include "CameraFeatures.h"
#include "CaptureSettings.h"
#include "ResetTiming.h"

namespace kestrik {

inline constexpr char kFeatureAdjustPacketSize[] = "GVSPAdjustPacketSize";
inline constexpr char kFeaturePacketSize[] = "GVSPPacketSize";
inline constexpr char kFeatureStreamBytesPerSecond[] = "StreamBytesPerSecond";
inline constexpr char kFeatureThroughputLimitMode[] = "DeviceLinkThroughputLimitMode";
inline constexpr char kFeatureThroughputLimit[] = "DeviceLinkThroughputLimit";
// The longest a start waits for the packet size to be negotiated: a command
// that never reports done must not hang the cook.
inline constexpr std::chrono::milliseconds kPacketSizeTimeout{1000};

// Runs "GVSPAdjustPacketSize" where the camera's stream module has it (see
// CameraModules.h) and waits for it, at most kPacketSizeTimeout.
CommandResult AdjustPacketSize(vmb::Camera& camera, ResetTiming& timing);

// Nothing for a bandwidth of 0. Otherwise "StreamBytesPerSecond" where the
// camera has it (on Vimba X also on its stream, see BandwidthModule), else
// "DeviceLinkThroughputLimitMode" "On" and "DeviceLinkThroughputLimit", in bytes a second, clamped.
// The result of the write the camera refused, or success.
VmbErrorType WriteBandwidth(vmb::Camera& camera, const CaptureSettings& settings);

// As the camera reads them back; empty without the feature. The bandwidth
// in bytes a second.
std::string ReadPacketSize(vmb::Camera& camera);
std::string ReadBandwidth(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_TRANSPORT_H
