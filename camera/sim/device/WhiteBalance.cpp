// The white balance of a simulated colour camera (GenICam SFNC
// AnalogControl): "BalanceWhiteAuto" ("Off", "Once", "Continuous"),
// "BalanceRatioSelector" ("Red", "Blue") and the selected ratio,
// "BalanceRatio" (Usb) or "BalanceRatioAbs" (GigE).
//
// As with exposure and gain (device/Exposure.cpp), where the cameras' own
// behaviour is not known: the ratio is refused with VmbErrorInvalidAccess
// while the auto mode is "Continuous" (and with VmbErrorInvalidValue off its
// range or increment); "Once" adjusts at once and goes back to "Off";
// "Continuous" adjusts at once and at each frame. Nothing here is locked
// while the device acquires.

#include "device/WhiteBalance.h"

#include <algorithm>

#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/ImageFormat.h"

namespace kestrik::sim {

namespace {

double& selectedRatio(Device& d)
{
    return d.whiteBalance.selector == "Red" ? d.whiteBalance.red : d.whiteBalance.blue;
}

void adjust(Device& d)
{
    const FloatLimits& limits = d.spec.balanceRatioLimits;
    d.whiteBalance.red = std::clamp(d.spec.balanceAutoRed, limits.minimum, limits.maximum);
    d.whiteBalance.blue = std::clamp(d.spec.balanceAutoBlue, limits.minimum, limits.maximum);
}

} // namespace

bool hasWhiteBalance(const CameraSpec& spec)
{
    return spec.family != FeatureFamily::Basic && isColour(spec);
}

void powerUpWhiteBalance(Device& d)
{
    const FloatLimits& limits = d.spec.balanceRatioLimits;
    const double unity = std::clamp(1.0, limits.minimum, limits.maximum);
    d.whiteBalance = WhiteBalance{AutoMode::Off, "Red", unity, unity};
}

void adjustWhiteBalance(Device& d)
{
    if (hasWhiteBalance(d.spec) && d.whiteBalance.mode == AutoMode::Continuous) {
        adjust(d);
    }
}

void addWhiteBalanceFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (!hasWhiteBalance(spec)) {
        return;
    }
    FeatureDef& selector = table.add("BalanceRatioSelector", FeatureKind::Enumeration);
    selector.persisted = true;
    selector.getText = [](const Device& d, std::string& value) {
        value = d.whiteBalance.selector;
        return VmbErrorSuccess;
    };
    selector.setText = [](Device& d, const std::string& value) {
        if (value != "Red" && value != "Blue") {
            return VmbErrorInvalidValue;
        }
        d.whiteBalance.selector = value;
        return VmbErrorSuccess;
    };
    selector.entries = [](const Device&) { return std::vector<std::string>{"Red", "Blue"}; };

    FeatureDef& ratio
        = table.add(spec.family == FeatureFamily::GigE ? "BalanceRatioAbs" : "BalanceRatio",
            FeatureKind::Float);
    ratio.persisted = true;
    ratio.selector = "BalanceRatioSelector";
    ratio.getFloat = [](const Device& d, double& value) {
        value = d.whiteBalance.selector == "Red" ? d.whiteBalance.red : d.whiteBalance.blue;
        return VmbErrorSuccess;
    };
    ratio.setFloat = [](Device& d, double value) {
        if (d.whiteBalance.mode == AutoMode::Continuous) {
            return VmbErrorInvalidAccess;
        }
        if (const VmbErrorType refused = checkFloat(value, d.spec.balanceRatioLimits);
            refused != VmbErrorSuccess) {
            return refused;
        }
        selectedRatio(d) = value;
        return VmbErrorSuccess;
    };
    ratio.floatLimits = [](const Device& d, FloatLimits& limits) {
        limits = d.spec.balanceRatioLimits;
        return VmbErrorSuccess;
    };

    FeatureDef& mode = table.add("BalanceWhiteAuto", FeatureKind::Enumeration);
    mode.persisted = true;
    mode.getText = [](const Device& d, std::string& value) {
        value = autoModeName(d.whiteBalance.mode);
        return VmbErrorSuccess;
    };
    mode.setText = [](Device& d, const std::string& value) {
        AutoMode next = AutoMode::Off;
        if (value == "Once") {
            next = AutoMode::Once;
        } else if (value == "Continuous") {
            next = AutoMode::Continuous;
        } else if (value != "Off") {
            return VmbErrorInvalidValue;
        }
        if (next != AutoMode::Off) {
            adjust(d);
        }
        d.whiteBalance.mode = next == AutoMode::Once ? AutoMode::Off : next;
        return VmbErrorSuccess;
    };
    mode.entries = [](const Device&) {
        return std::vector<std::string>{"Off", "Once", "Continuous"};
    };
}

} // namespace kestrik::sim
