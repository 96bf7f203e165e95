// A simulated device's look-up table, on cameras of the GigE and Usb
// families: "LUTEnable" (boolean, off after power-up), "LUTSelector"
// ("Luminance"; colour cameras also "Red", "Green", "Blue"), "LUTIndex" (0 to
// kLutEntries - 1) and "LUTValue", the entry the selector and index name (0 to
// 4095 in steps of 4; an entry never written reads as the identity, its index
// times 4). It changes nothing in the picture; "LUTEnable" is there as the
// LUT feature that VmbFeaturePersistNoLUT leaves out of a settings file's
// load. Where the cameras' own steps are not known, the entry's increment is
// the stricter one of a 10-bit table in 12-bit units.

#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/ImageFormat.h"

namespace kestrik::sim {

namespace {

constexpr int64_t kLutEntries = 1024;
constexpr int64_t kLutStep = 4;

std::vector<std::string> lutSelectors(const CameraSpec& spec)
{
    if (isColour(spec)) {
        return {"Luminance", "Red", "Green", "Blue"};
    }
    return {"Luminance"};
}

} // namespace

void addLookUpTableFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    FeatureDef& enable = table.add("LUTEnable", FeatureKind::Boolean);
    enable.persisted = true;
    enable.getBool = [](const Device& d, bool& value) {
        value = d.lutEnable;
        return VmbErrorSuccess;
    };
    enable.setBool = [](Device& d, bool value) {
        d.lutEnable = value;
        return VmbErrorSuccess;
    };

    FeatureDef& selector = table.add("LUTSelector", FeatureKind::Enumeration);
    selector.entries = [](const Device& d) { return lutSelectors(d.spec); };
    selector.getText = [](const Device& d, std::string& value) {
        value = d.lutSelector;
        return VmbErrorSuccess;
    };
    selector.setText = [](Device& d, const std::string& value) {
        for (const std::string& entry : lutSelectors(d.spec)) {
            if (entry == value) {
                d.lutSelector = value;
                return VmbErrorSuccess;
            }
        }
        return VmbErrorInvalidValue;
    };

    FeatureDef& index = table.add("LUTIndex", FeatureKind::Integer);
    index.getInt = [](const Device& d, int64_t& value) {
        value = d.lutIndex;
        return VmbErrorSuccess;
    };
    index.setInt = [](Device& d, int64_t value) {
        d.lutIndex = value;
        return VmbErrorSuccess;
    };
    index.intLimits = [](const Device&) { return IntLimits{0, kLutEntries - 1, 1}; };

    FeatureDef& entry = table.add("LUTValue", FeatureKind::Integer);
    entry.getInt = [](const Device& d, int64_t& value) {
        const auto found = d.lutValues.find({d.lutSelector, d.lutIndex});
        value = found != d.lutValues.end() ? found->second : d.lutIndex * kLutStep;
        return VmbErrorSuccess;
    };
    entry.setInt = [](Device& d, int64_t value) {
        d.lutValues[{d.lutSelector, d.lutIndex}] = value;
        return VmbErrorSuccess;
    };
    entry.intLimits = [](const Device&) { return IntLimits{0, 4095, kLutStep}; };
}

} // namespace kestrik::sim
