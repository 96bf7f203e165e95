// The features of Vimba X's stream and local-device modules that a device of
// this runtime adds to its table (the stream's packet size and bandwidth are
// the transport's, device/Transport.cpp). None of them is on the Vimba face's
// camera.
//
// Stream, every family: "StreamBufferAlignment" (bytes) and
// "StreamAnnounceBufferMinimum" (frames), read only, from the spec.
// Local device, every family: "DeviceTimestampFrequency" (Hz, read only: the
// rate of the clock the frames are stamped by; absent with
// hasDeviceTimestampFrequency false); GigE also "GVCPTimeout" and
// "GevHeartbeatTimeout" (ms, writable, 1 to 60000; neither is held by user
// sets).

#include <algorithm>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

FeatureDef& addReadOnly(
    FeatureTable& table, const char* name, FeatureModule module, int64_t (*read)(const CameraSpec&))
{
    FeatureDef& def = table.add(name, FeatureKind::Integer);
    def.module = module;
    def.onVimbaCamera = false;
    def.getInt = [read](const Device& d, int64_t& value) {
        value = read(d.spec);
        return VmbErrorSuccess;
    };
    def.intLimits = [read](const Device& d) {
        const int64_t value = read(d.spec);
        return IntLimits{value, value, 1};
    };
    return def;
}

void addTimeout(FeatureTable& table, const char* name, int64_t Transport::*member)
{
    FeatureDef& def = table.add(name, FeatureKind::Integer);
    def.module = FeatureModule::LocalDevice;
    def.onVimbaCamera = false;
    def.getInt = [member](const Device& d, int64_t& value) {
        value = d.transport.*member;
        return VmbErrorSuccess;
    };
    def.setInt = [member](Device& d, int64_t value) {
        d.transport.*member = value;
        return VmbErrorSuccess;
    };
    def.intLimits = [](const Device&) { return IntLimits{1, 60000, 1}; };
}

} // namespace

void addModuleFeatures(FeatureTable& table, const CameraSpec& spec)
{
    addReadOnly(table, "StreamBufferAlignment", FeatureModule::Stream, [](const CameraSpec& s) {
        return static_cast<int64_t>(std::max<uint32_t>(1, s.streamBufferAlignment));
    });
    addReadOnly(
        table, "StreamAnnounceBufferMinimum", FeatureModule::Stream, [](const CameraSpec& s) {
            return static_cast<int64_t>(std::max(1, s.streamAnnounceBufferMinimum));
        });
    if (spec.hasDeviceTimestampFrequency) {
        addReadOnly(
            table, "DeviceTimestampFrequency", FeatureModule::LocalDevice, [](const CameraSpec& s) {
                return s.family == FeatureFamily::GigE
                    ? static_cast<int64_t>(s.timestampTickFrequency)
                    : int64_t{1000000000};
            });
    }
    if (spec.family == FeatureFamily::GigE) {
        addTimeout(table, "GVCPTimeout", &Transport::gvcpTimeout);
        addTimeout(table, "GevHeartbeatTimeout", &Transport::heartbeatTimeout);
    }
}

} // namespace kestrik::sim
