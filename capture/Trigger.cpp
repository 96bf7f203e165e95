/*
 * Puts the chosen frame-start trigger into the camera, fires it by software and reads it back.
 * WriteTrigger selects the trigger first, since the mode, source and edge features act on
 * whichever one the selector names, and stops at the first refused write, leaving the earlier ones
 * in place. The other two functions don't touch the selector, so they act on whatever it names at
 * that moment.
 */
#include "Trigger.h"

#include "CameraFeatures.h"
#include "FrameRate.h"

namespace kestrik {

namespace {

inline constexpr char kOn[] = "On";
inline constexpr char kOff[] = "Off";
inline constexpr char kSourceFreerun[] = "Freerun";
inline constexpr char kSourceSoftware[] = "Software";

// Null for the choices that are no line. The switch has no default, so a compiler can warn when a
// new choice is not handled.
const char* LineName(TriggerChoice choice)
{
    switch (choice) {
    case TriggerChoice::Line0:
        return "Line0";
    case TriggerChoice::Line1:
        return "Line1";
    case TriggerChoice::Line2:
        return "Line2";
    case TriggerChoice::Line3:
        return "Line3";
    case TriggerChoice::Line4:
        return "Line4";
    case TriggerChoice::Camera:
    case TriggerChoice::Freerun:
    case TriggerChoice::Software:
        break;
    }
    return nullptr;
}

} // namespace

VmbErrorType WriteTrigger(vmb::Camera& camera, const CaptureSettings& settings)
{
    // Leaves before the selector is written, so this choice changes nothing in the camera.
    if (settings.trigger == TriggerChoice::Camera) {
        return VmbErrorSuccess;
    }
    const VmbErrorType selected = SetEntry(camera, kFeatureTriggerSelector, kTriggerFrameStart);
    if (selected != VmbErrorSuccess) {
        return selected;
    }
    switch (settings.trigger) {
    case TriggerChoice::Camera:
        return VmbErrorSuccess;
    case TriggerChoice::Freerun: {
        const VmbErrorType off = SetEntry(camera, kFeatureTriggerMode, kOff);
        // Both entries must exist before the source is touched. Otherwise the result of switching
        // the mode off is the answer, be it an error or success.
        if (off != VmbErrorSuccess || !HasEntry(camera, kFeatureTriggerSource, kSourceFreerun)
            || !HasEntry(camera, kFeatureTriggerSource, kTriggerSourceFixedRate)) {
            return off;
        }
        return SetEntry(camera, kFeatureTriggerSource,
            settings.frameRateMode == FrameRateMode::Fixed ? kTriggerSourceFixedRate
                                                           : kSourceFreerun);
    }
    case TriggerChoice::Software: {
        // The mode goes "On" only once the source is set: on with a source
        // nobody fires, the camera would wait for ever.
        const VmbErrorType source = SetEntry(camera, kFeatureTriggerSource, kSourceSoftware);
        return source != VmbErrorSuccess ? source : SetEntry(camera, kFeatureTriggerMode, kOn);
    }
    case TriggerChoice::Line0:
    case TriggerChoice::Line1:
    case TriggerChoice::Line2:
    case TriggerChoice::Line3:
    case TriggerChoice::Line4:
        break;
    }
    // LineName can't give null here: the switch above has already returned for every choice that
    // is not a line.
    const VmbErrorType source = SetEntry(camera, kFeatureTriggerSource, LineName(settings.trigger));
    if (source != VmbErrorSuccess) {
        return source;
    }
    const VmbErrorType edge = SetEntry(camera, kFeatureTriggerActivation,
        settings.triggerEdge == TriggerEdge::Rising ? "RisingEdge" : "FallingEdge");
    if (edge != VmbErrorSuccess) {
        return edge;
    }
    // Switched on last, so the camera never starts waiting on a source or edge that was refused.
    return SetEntry(camera, kFeatureTriggerMode, kOn);
}

VmbErrorType FireSoftwareTrigger(vmb::Camera& camera)
{
    // Looked up on each call. The result tells whether the command was accepted; its completion is
    // not awaited.
    const vmb::FeaturePtr command = FindFeature(camera, kFeatureTriggerSoftware);
    return SP_ISNULL(command) ? VmbErrorNotFound : SP_ACCESS(command)->RunCommand();
}

std::string ReadTrigger(vmb::Camera& camera)
{
    const std::string mode = ReadText(camera, kFeatureTriggerMode, FeatureType::Enumeration);
    if (mode.empty()) {
        return mode;
    }
    // The source is added even when the mode is off, as in "Off, Line1".
    const std::string source = ReadText(camera, kFeatureTriggerSource, FeatureType::Enumeration);
    return source.empty() ? mode : mode + ", " + source;
}

} // namespace kestrik
