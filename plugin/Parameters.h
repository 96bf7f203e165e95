// The operator's parameters: their names, how they are declared to the host
// (kind, label, page, default, range, menu items), and how a cook reads them
// into what the node asks of its camera.

#ifndef KESTRIK_PLUGIN_PARAMETERS_H
#define KESTRIK_PLUGIN_PARAMETERS_H

#include "CaptureSettings.h"
#include "HostInterface.h"

inline constexpr char kParActive[] = "Active";
inline constexpr char kParReset[] = "Reset";
inline constexpr char kParCamera[] = "Camera";
inline constexpr char kParFormat[] = "Format";
inline constexpr char kParExposuremode[] = "Exposuremode";
inline constexpr char kParExposuretime[] = "Exposuretime";
inline constexpr char kParGain[] = "Gain";
inline constexpr char kParNewestframe[] = "Newestframe";
inline constexpr char kParRegion[] = "Region";
inline constexpr char kParWidth[] = "Width";
inline constexpr char kParHeight[] = "Height";
inline constexpr char kParOffsetx[] = "Offsetx";
inline constexpr char kParOffsety[] = "Offsety";
inline constexpr char kParBinning[] = "Binning";
inline constexpr char kParFrameratemode[] = "Frameratemode";
inline constexpr char kParFramerate[] = "Framerate";
inline constexpr char kParBandwidth[] = "Bandwidth";
inline constexpr char kParUserset[] = "Userset";
inline constexpr char kParSettingsfile[] = "Settingsfile";
inline constexpr char kParTrigger[] = "Trigger";
inline constexpr char kParTriggeredge[] = "Triggeredge";
inline constexpr char kParSofttrigger[] = "Softtrigger";
inline constexpr char kParWhitebalance[] = "Whitebalance";
inline constexpr char kParFeatures[] = "Features";

namespace kestrik {

// Declares every parameter, in order.
void DeclareParameters(hostapi::OP_ParameterManager& manager);

// The camera settings the parameters ask for: an unset string as empty, a
// menu index out of range as the first item, a value that is not a finite
// number as the parameter's default; the table of features copied from the
// DAT "Features" names (its cells are the host's only during the call): no
// DAT or an empty path gives no table, a DAT that is not a table one that
// says so.
CaptureSettings ReadSettings(const hostapi::OP_Inputs& inputs);

} // namespace kestrik

#endif // KESTRIK_PLUGIN_PARAMETERS_H
