// A simulated device's transport: on GigE cameras the packet size
// ("GVSPPacketSize", the command "GVSPAdjustPacketSize") and the bandwidth
// ("StreamBytesPerSecond"), with the port that cameras of one link share; on
// Usb cameras "DeviceLinkThroughputLimitMode" and "DeviceLinkThroughputLimit".
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_TRANSPORT_H
#define KESTRIK_SIM_DEVICE_TRANSPORT_H

#include <cstdint>

namespace kestrik::sim {

struct Device;
struct State;

// What a GigE port carries, bytes a second.
inline constexpr int64_t kGigEPortBytesPerSecond = 115000000;

struct Transport {
    int64_t packetSize = 0;
    bool adjusting = false; // "GVSPAdjustPacketSize" has run and is not done
    int adjustPolls = 0;
    int64_t streamBytesPerSecond = 0;
    bool throughputLimitOn = false;
    int64_t throughputLimit = 0;
    // The local device's "GVCPTimeout" and "GevHeartbeatTimeout" (GigE, ms).
    int64_t gvcpTimeout = 0;
    int64_t heartbeatTimeout = 0;
};

// Whether the device's link carries more than its port can: the devices of
// its link that acquire allow more "StreamBytesPerSecond" together than
// kGigEPortBytesPerSecond.
bool linkOverloaded(const State& s, const Device& device);
void powerUpTransport(Device& device);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_TRANSPORT_H
