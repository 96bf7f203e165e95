// How a camera's frames travel: the packet size a GigE camera negotiates
// with the link, and the bandwidth a camera may take, so that cameras that
// share a link leave each other room.

#ifndef KESTRIK_CAPTURE_TRANSPORT_H
#define KESTRIK_CAPTURE_TRANSPORT_H

#include <chrono>
#include <string>

#include "CameraFeatures.h"
#include "CaptureSettings.h"
#include "ResetTiming.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik {

inline constexpr char kFeatureAdjustPacketSize[] = "GVSPAdjustPacketSize";
inline constexpr char kFeaturePacketSize[] = "GVSPPacketSize";
inline constexpr char kFeatureStreamBytesPerSecond[] = "StreamBytesPerSecond";
inline constexpr char kFeatureThroughputLimitMode[] = "DeviceLinkThroughputLimitMode";
inline constexpr char kFeatureThroughputLimit[] = "DeviceLinkThroughputLimit";
// The longest a start waits for the packet size to be negotiated: a command
// that never reports done must not hang the cook.
inline constexpr std::chrono::milliseconds kPacketSizeTimeout{1000};

// Runs "GVSPAdjustPacketSize" where the camera has it and waits for it, at
// most kPacketSizeTimeout.
CommandResult AdjustPacketSize(AVT::VmbAPI::Camera& camera, ResetTiming& timing);

// Nothing for a bandwidth of 0. Otherwise "StreamBytesPerSecond" where the
// camera has it, else "DeviceLinkThroughputLimitMode" "On" and
// "DeviceLinkThroughputLimit", in bytes a second, clamped. The result of
// the write the camera refused, or success.
VmbErrorType WriteBandwidth(AVT::VmbAPI::Camera& camera, const CaptureSettings& settings);

// As the camera reads them back; empty without the feature. The bandwidth
// in bytes a second.
std::string ReadPacketSize(AVT::VmbAPI::Camera& camera);
std::string ReadBandwidth(AVT::VmbAPI::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_TRANSPORT_H
