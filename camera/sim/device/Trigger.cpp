// The triggers of a simulated device (GenICam SFNC AcquisitionControl).
//
// "TriggerSelector" names the trigger that "TriggerMode", "TriggerSource" and
// "TriggerActivation" (and "TriggerSoftware") act on: GigE "FrameStart",
// "AcquisitionStart", "AcquisitionEnd", "AcquisitionRecord"; Usb
// "FrameStart", "AcquisitionStart", "AcquisitionEnd". Only the frame-start
// trigger acts on the exposures. With its TriggerMode "On" and a source that
// waits for triggers, no frame is exposed until one arrives, however long:
// "TriggerSoftware" with the source "Software", or an edge at the source's
// input (Runtime::fireLine) that its activation takes. GigE's "Freerun"
// (the default source) and "FixedRate" are the camera's own pacing, not
// triggers.
//
// What the runtime chose where the cameras' behaviour is not known:
// - Power-up: every trigger off, the source GigE "Freerun" and Usb "Line0",
//   activation "RisingEdge".
// - "TriggerMode" is locked while the device acquires when locks.triggerMode
//   says so (the default), the source and activation with
//   locks.triggerSource.
// - "TriggerSoftware" while the selected trigger is not on with the source
//   "Software", or while the device does not acquire, succeeds and does
//   nothing (the trigger is lost, as a real trigger would be).
// - A step (Runtime::step) always exposes a frame: in trigger mode it stands
//   for one trigger on whatever source the frame-start trigger listens to.

#include "device/Trigger.h"

#include <vector>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

std::vector<std::string> selectors(const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::GigE) {
        return {"FrameStart", "AcquisitionStart", "AcquisitionEnd", "AcquisitionRecord"};
    }
    return {"FrameStart", "AcquisitionStart", "AcquisitionEnd"};
}

std::vector<std::string> sources(const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::GigE) {
        return {"Freerun", "Line1", "Line2", "Line3", "Line4", "FixedRate", "Software", "Action0",
            "Action1"};
    }
    return {"Software", "Line0", "Line1", "Line2", "Line3", "UserOutput0", "UserOutput1",
        "Timer0Active", "Counter0End"};
}

std::vector<std::string> activations()
{
    return {"RisingEdge", "FallingEdge", "AnyEdge", "LevelHigh", "LevelLow"};
}

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& entry : names) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

const TriggerSetting& frameStart(const Device& d)
{
    static const TriggerSetting none;
    const auto it = d.triggers.bySelector.find("FrameStart");
    return it == d.triggers.bySelector.end() ? none : it->second;
}

// One setting of the selected trigger, as an enumeration.
void addSelected(FeatureTable& table, const char* name, std::string TriggerSetting::*member,
    std::vector<std::string> (*entries)(const CameraSpec&))
{
    FeatureDef& def = table.add(name, FeatureKind::Enumeration);
    def.persisted = true;
    def.selector = "TriggerSelector";
    def.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.triggerSource; };
    def.getText = [member](const Device& d, std::string& value) {
        value = d.triggers.bySelector.at(d.triggers.selector).*member;
        return VmbErrorSuccess;
    };
    def.setText = [member, entries](Device& d, const std::string& value) {
        if (!listed(entries(d.spec), value)) {
            return VmbErrorInvalidValue;
        }
        d.triggers.bySelector[d.triggers.selector].*member = value;
        return VmbErrorSuccess;
    };
    def.entries = [entries](const Device& d) { return entries(d.spec); };
}

} // namespace

FrameStartPacing frameStartPacing(const Device& d)
{
    if (d.spec.family == FeatureFamily::Basic) {
        return FrameStartPacing::Free;
    }
    const TriggerSetting& trigger = frameStart(d);
    if (!trigger.on) {
        return FrameStartPacing::Free;
    }
    if (trigger.source == "FixedRate") {
        return FrameStartPacing::FixedRate;
    }
    if (trigger.source == "Freerun") {
        return FrameStartPacing::Fastest;
    }
    return FrameStartPacing::Triggered;
}

bool takesEdge(const Device& d, const std::string& source, Edge edge)
{
    if (frameStartPacing(d) != FrameStartPacing::Triggered) {
        return false;
    }
    const TriggerSetting& trigger = frameStart(d);
    if (trigger.source != source) {
        return false;
    }
    const std::string& a = trigger.activation;
    if (edge == Edge::Rising) {
        return a == "RisingEdge" || a == "AnyEdge" || a == "LevelHigh";
    }
    return a == "FallingEdge" || a == "AnyEdge" || a == "LevelLow";
}

void powerUpTriggers(Device& d)
{
    d.triggers = Triggers();
    if (d.spec.family == FeatureFamily::Basic) {
        return;
    }
    const std::string source = d.spec.family == FeatureFamily::GigE ? "Freerun" : "Line0";
    for (const std::string& selector : selectors(d.spec)) {
        TriggerSetting& setting = d.triggers.bySelector[selector];
        setting.source = source;
    }
}

void addTriggerFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    FeatureDef& selector = table.add("TriggerSelector", FeatureKind::Enumeration);
    selector.persisted = true;
    selector.getText = [](const Device& d, std::string& value) {
        value = d.triggers.selector;
        return VmbErrorSuccess;
    };
    selector.setText = [](Device& d, const std::string& value) {
        if (!listed(selectors(d.spec), value)) {
            return VmbErrorInvalidValue;
        }
        d.triggers.selector = value;
        return VmbErrorSuccess;
    };
    selector.entries = [](const Device& d) { return selectors(d.spec); };

    FeatureDef& mode = table.add("TriggerMode", FeatureKind::Enumeration);
    mode.persisted = true;
    mode.selector = "TriggerSelector";
    mode.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.triggerMode; };
    mode.getText = [](const Device& d, std::string& value) {
        value = d.triggers.bySelector.at(d.triggers.selector).on ? "On" : "Off";
        return VmbErrorSuccess;
    };
    mode.setText = [](Device& d, const std::string& value) {
        if (value != "On" && value != "Off") {
            return VmbErrorInvalidValue;
        }
        d.triggers.bySelector[d.triggers.selector].on = value == "On";
        return VmbErrorSuccess;
    };
    mode.entries = [](const Device&) { return std::vector<std::string>{"Off", "On"}; };

    addSelected(table, "TriggerSource", &TriggerSetting::source, sources);
    addSelected(table, "TriggerActivation", &TriggerSetting::activation,
        [](const CameraSpec&) { return activations(); });

    FeatureDef& software = table.add("TriggerSoftware", FeatureKind::Command);
    software.run = [](CommandContext& context) {
        Device& d = *context.camera.device;
        const TriggerSetting& trigger = d.triggers.bySelector.at(d.triggers.selector);
        if (d.acquiring && d.triggers.selector == "FrameStart" && trigger.on
            && trigger.source == "Software") {
            d.stepRequests.push_back(StepRequest{0, FrameFault()});
        }
        return VmbErrorSuccess;
    };
}

} // namespace kestrik::sim
