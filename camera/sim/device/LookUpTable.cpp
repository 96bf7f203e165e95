// A simulated device's look-up table switch, "LUTEnable" (boolean, off after
// power-up), on cameras of the GigE and Usb families. It changes nothing in
// the picture; it is there as the LUT feature that VmbFeaturePersistNoLUT
// leaves out of a settings file's load.

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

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
}

} // namespace kestrik::sim
