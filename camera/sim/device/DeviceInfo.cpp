// What a simulated device tells of itself: "DeviceModelName", its serial
// number ("DeviceID" on GigE cameras, "DeviceSerialNumber" on Usb ones) and,
// on GigE cameras, the frequency of its frame clock,
// "GevTimestampTickFrequency" (Hz). All read only (strings and an integer);
// a Basic camera has none of them. The names Camera::GetModel and
// GetSerialNumber give come from the camera list and need no open.

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

void addString(FeatureTable& table, const char* name, std::string (*read)(const CameraSpec&))
{
    FeatureDef& def = table.add(name, FeatureKind::String);
    def.getText = [read](const Device& d, std::string& value) {
        value = read(d.spec);
        return VmbErrorSuccess;
    };
}

} // namespace

std::string modelName(const CameraSpec& spec)
{
    return spec.model.empty() ? "Simulated Camera" : spec.model;
}

void addDeviceInfoFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    addString(table, "DeviceModelName", modelName);
    addString(table, spec.family == FeatureFamily::GigE ? "DeviceID" : "DeviceSerialNumber",
        [](const CameraSpec& s) { return s.serialNumber; });
    if (spec.family == FeatureFamily::GigE) {
        FeatureDef& ticks = table.add("GevTimestampTickFrequency", FeatureKind::Integer);
        ticks.getInt = [](const Device& d, int64_t& value) {
            value = static_cast<int64_t>(d.spec.timestampTickFrequency);
            return VmbErrorSuccess;
        };
        ticks.intLimits = [](const Device& d) {
            const auto hz = static_cast<int64_t>(d.spec.timestampTickFrequency);
            return IntLimits{hz, hz, 1};
        };
    }
}

} // namespace kestrik::sim
