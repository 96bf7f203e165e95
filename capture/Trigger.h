// The frame-start trigger: free running, fired by software, or by an edge
// on one of the camera's input lines. All of it acts on the trigger that
// "TriggerSelector" "FrameStart" names.

#ifndef KESTRIK_CAPTURE_TRIGGER_H
#define KESTRIK_CAPTURE_TRIGGER_H

#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"

namespace kestrik {

inline constexpr char kFeatureTriggerMode[] = "TriggerMode";
inline constexpr char kFeatureTriggerActivation[] = "TriggerActivation";
inline constexpr char kFeatureTriggerSoftware[] = "TriggerSoftware";

// Nothing for TriggerChoice::Camera. Freerun: "TriggerMode" "Off", and on
// cameras whose "TriggerSource" has the entries "Freerun" and "FixedRate"
// (older GigE ones) also that source: "FixedRate" while the frame rate is
// Fixed, else "Freerun". Software: "TriggerSource" "Software", "TriggerMode"
// "On". A line: "TriggerSource" the line, "TriggerActivation" the edge,
// "TriggerMode" "On". The result of the first write refused, or success.
VmbErrorType WriteTrigger(vmb::Camera& camera, const CaptureSettings& settings);

// Runs "TriggerSoftware"; its result.
VmbErrorType FireSoftwareTrigger(vmb::Camera& camera);

// The frame-start trigger as the camera reads it back, "On, Software" say;
// empty without the features. Reads the trigger the selector names now.
std::string ReadTrigger(vmb::Camera& camera);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_TRIGGER_H
