// The user sets of a simulated device (GenICam SFNC UserSetControl).
//
// "UserSetSelector" names the set "UserSetLoad" and "UserSetSave" act on:
// "Default" (the factory settings) and "UserSet1" to "UserSet5" on GigE
// cameras, to "UserSet4" on Usb ones. A set holds the values of the
// persisted features (pixel format, binning and region, exposure and gain
// with their auto modes, white balance, LUT, triggers, frame rate,
// bandwidth); "GVSPPacketSize", which the link negotiates, is not among
// them. "UserSetDefaultSelector" (GigE) or "UserSetDefault" (Usb) names the
// set the device loads at power-up and after a reset.
//
// What the runtime chose where the cameras' behaviour is not known:
// - "UserSetLoad" is locked while the device acquires (VmbErrorInvalidAccess);
//   "UserSetSave" is not.
// - Saving over "Default" is refused with VmbErrorInvalidAccess (the command
//   is not writable while "Default" is selected).
// - A set never saved holds the factory settings.
// - A load writes the factory settings, then the set's values in table
//   order, in up to five passes (see applySettings); a value the device
//   refuses even then is left at its factory setting, and the command still
//   succeeds.

#include "device/UserSets.h"

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/Settings.h"

namespace kestrik::sim {

namespace {

constexpr unsigned kLoadPasses = 5;

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& entry : names) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

FeatureDef& addSetChoice(FeatureTable& table, const char* name, std::string UserSets::*member)
{
    FeatureDef& def = table.add(name, FeatureKind::Enumeration);
    def.getText = [member](const Device& d, std::string& value) {
        value = d.userSets.*member;
        return VmbErrorSuccess;
    };
    def.setText = [member](Device& d, const std::string& value) {
        if (!listed(userSetNames(d.spec), value)) {
            return VmbErrorInvalidValue;
        }
        d.userSets.*member = value;
        return VmbErrorSuccess;
    };
    def.entries = [](const Device& d) { return userSetNames(d.spec); };
    return def;
}

} // namespace

bool hasUserSetFeatures(const CameraSpec& spec)
{
    return spec.family != FeatureFamily::Basic && spec.hasUserSets;
}

std::vector<std::string> userSetNames(const CameraSpec& spec)
{
    if (!hasUserSetFeatures(spec)) {
        return {};
    }
    std::vector<std::string> names{"Default"};
    const int sets = spec.family == FeatureFamily::GigE ? 5 : 4;
    for (int i = 1; i <= sets; ++i) {
        names.push_back("UserSet" + std::to_string(i));
    }
    return names;
}

void loadUserSet(Device& d, const std::string& set)
{
    factorySettings(d);
    const auto saved = d.userSets.saved.find(set);
    if (set == "Default" || saved == d.userSets.saved.end()) {
        return;
    }
    const FeatureValues values = saved->second; // the writes may not touch the sets, but copy
    applySettings(d, values, kLoadPasses, [](const FeatureDef&) { return true; });
}

void addUserSetFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (!hasUserSetFeatures(spec)) {
        return;
    }
    addSetChoice(table, "UserSetSelector", &UserSets::selector);
    FeatureDef& load = table.add("UserSetLoad", FeatureKind::Command);
    load.lockedWhileAcquiring = [](const Device&) { return true; };
    load.run = [](CommandContext& context) {
        Device& d = *context.camera.device;
        loadUserSet(d, d.userSets.selector);
        return VmbErrorSuccess;
    };
    FeatureDef& save = table.add("UserSetSave", FeatureKind::Command);
    save.writable = [](const Device& d) { return d.userSets.selector != "Default"; };
    save.run = [](CommandContext& context) {
        Device& d = *context.camera.device;
        d.userSets.saved[d.userSets.selector] = captureSettings(d);
        return VmbErrorSuccess;
    };
    addSetChoice(table,
        spec.family == FeatureFamily::GigE ? "UserSetDefaultSelector" : "UserSetDefault",
        &UserSets::powerUpSet);
}

} // namespace kestrik::sim
