// A simulated device's user sets: "UserSetSelector", the commands
// "UserSetLoad" and "UserSetSave", and the set loaded at power-up
// ("UserSetDefaultSelector" on GigE, "UserSetDefault" on Usb).
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_USERSETS_H
#define KESTRIK_SIM_DEVICE_USERSETS_H

#include <map>
#include <string>
#include <vector>

#include "SimRuntime.h"

namespace kestrik::sim {

struct Device;

struct UserSets {
    std::string selector = "Default";
    std::string powerUpSet = "Default";
    // What each set saved holds; a set not here holds the factory settings.
    std::map<std::string, FeatureValues> saved;
};

bool hasUserSetFeatures(const CameraSpec& spec);
// "Default", then "UserSet1" and up; empty without user sets.
std::vector<std::string> userSetNames(const CameraSpec& spec);
// Loads a set into the device's features: the factory settings, then what
// the set holds.
void loadUserSet(Device& device, const std::string& set);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_USERSETS_H
