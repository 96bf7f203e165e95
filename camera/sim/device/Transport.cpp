// The transport features of a simulated device.
//
// GigE (the vendor's 1.x runtime): the command "GVSPAdjustPacketSize"
// negotiates the largest packet the link carries and "GVSPPacketSize" reads
// it back; the vendor's examples run it after Open and poll IsCommandDone
// with no bound, so a camera whose adjust never reports done is an option
// (packetAdjustNeverDone). Both are locked while the device acquires (the
// one feature many GigE models lock). "StreamBytesPerSecond" (integer,
// bytes a second, minimum 1,000,000) is not locked, and caps the frame rate
// (see FrameRate.cpp). Cameras of one link share a port (see
// linkOverloaded).
//
// Usb: "DeviceLinkThroughputLimitMode" ("Off", "On") and
// "DeviceLinkThroughputLimit" (integer, bytes a second). The limit is
// writable only while the mode is "On" (VmbErrorInvalidAccess otherwise):
// the stricter of the plausible behaviours, as the vendor's is not known.
// Neither is locked while acquiring.

#include "device/Transport.h"

#include <algorithm>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

int64_t clampTo(int64_t value, const IntRange& range)
{
    return std::clamp(value, range.minimum, range.maximum);
}

FeatureDef& addInt(
    FeatureTable& table, const char* name, int64_t Transport::*member, IntRange CameraSpec::*range)
{
    FeatureDef& def = table.add(name, FeatureKind::Integer);
    def.persisted = true;
    def.streamable = false;
    def.getInt = [member](const Device& d, int64_t& value) {
        value = d.transport.*member;
        return VmbErrorSuccess;
    };
    def.setInt = [member](Device& d, int64_t value) {
        d.transport.*member = value;
        return VmbErrorSuccess;
    };
    def.intLimits = [range](const Device& d) { return d.spec.*range; };
    return def;
}

} // namespace

bool linkOverloaded(const State& s, const Device& device)
{
    if (device.spec.family != FeatureFamily::GigE || device.spec.link < 0) {
        return false;
    }
    int64_t total = 0;
    for (const std::shared_ptr<Device>& other : s.devices) {
        if (other->spec.family == FeatureFamily::GigE && other->spec.link == device.spec.link
            && other->acquiring) {
            // Each camera's share as far as the port's capacity: a range may
            // reach the limits of int64_t, and the sum must not overflow.
            total += std::clamp<int64_t>(
                other->transport.streamBytesPerSecond, 0, kGigEPortBytesPerSecond + 1);
        }
    }
    return total > kGigEPortBytesPerSecond;
}

void powerUpTransport(Device& d)
{
    d.transport.packetSize = clampTo(d.spec.packetSizeDefault, d.spec.packetSizeRange);
    d.transport.streamBytesPerSecond = clampTo(d.spec.streamBytesDefault, d.spec.streamBytesRange);
    d.transport.throughputLimitOn = false;
    d.transport.throughputLimit
        = clampTo(d.spec.throughputLimitDefault, d.spec.throughputLimitRange);
    d.transport.gvcpTimeout = d.spec.gvcpTimeoutDefault;
    d.transport.heartbeatTimeout = d.spec.heartbeatTimeoutDefault;
}

void addTransportFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::GigE) {
        // On Vimba X the stream module's, as the packet size: where the
        // bandwidth lives there is not established, and on the stream is the
        // stricter reading (a lookup on the camera fails).
        addInt(table, "StreamBytesPerSecond", &Transport::streamBytesPerSecond,
            &CameraSpec::streamBytesRange)
            .module
            = FeatureModule::Stream;
        FeatureDef& packetSize
            = addInt(table, "GVSPPacketSize", &Transport::packetSize, &CameraSpec::packetSizeRange);
        packetSize.persisted = false; // negotiated with the link, not a setting
        packetSize.module = FeatureModule::Stream;
        packetSize.lockedWhileAcquiring = [](const Device&) { return true; };

        FeatureDef& adjust = table.add("GVSPAdjustPacketSize", FeatureKind::Command);
        adjust.module = FeatureModule::Stream;
        adjust.lockedWhileAcquiring = [](const Device&) { return true; };
        adjust.run = [](CommandContext& context) {
            Transport& t = context.camera.device->transport;
            t.adjusting = true;
            t.adjustPolls = 0;
            return VmbErrorSuccess;
        };
        adjust.isDone = [](Device& d, bool& done) {
            Transport& t = d.transport;
            if (t.adjusting && !d.spec.packetAdjustNeverDone
                && ++t.adjustPolls >= d.spec.packetAdjustPolls) {
                t.adjusting = false;
                t.packetSize = clampTo(d.spec.adjustedPacketSize, d.spec.packetSizeRange);
            }
            done = !t.adjusting;
            return VmbErrorSuccess;
        };
    } else if (spec.family == FeatureFamily::Usb) {
        FeatureDef& mode = table.add("DeviceLinkThroughputLimitMode", FeatureKind::Enumeration);
        mode.persisted = true;
        mode.streamable = false;
        mode.getText = [](const Device& d, std::string& value) {
            value = d.transport.throughputLimitOn ? "On" : "Off";
            return VmbErrorSuccess;
        };
        mode.setText = [](Device& d, const std::string& value) {
            if (value != "On" && value != "Off") {
                return VmbErrorInvalidValue;
            }
            d.transport.throughputLimitOn = value == "On";
            return VmbErrorSuccess;
        };
        mode.entries = [](const Device&) { return std::vector<std::string>{"Off", "On"}; };
        FeatureDef& limit = addInt(table, "DeviceLinkThroughputLimit", &Transport::throughputLimit,
            &CameraSpec::throughputLimitRange);
        limit.writable = [](const Device& d) { return d.transport.throughputLimitOn; };
    }
}

} // namespace kestrik::sim
