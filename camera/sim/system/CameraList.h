// Camera-list notifications: the discovery events of the C layer and the
// runtime's discovery thread that delivers them to the registered
// ICameraListObserver objects.
//
// While at least one observer is registered (from the first registration,
// which also starts the C layer's GigE discovery, "GeVDiscoveryAllAuto",
// until the last unregistration or Shutdown, "GeVDiscoveryAllOff"), every
// change of a device's presence is queued as an event with its
// "DiscoveryCameraEvent" value: 0 (missing) when it is unplugged or drops off
// for a reset, 1 (detected) when it is plugged in or back, others only from
// Runtime::discoveryEvent. The discovery thread calls CameraListChanged of
// every observer for each, in order, under the observer list's read lock.
//
// Registering or unregistering from inside CameraListChanged takes the write
// lock the notification holds for reading: with the vendor's runtime the call
// never returns. The runtime shows such a call as the deadlock it is
// (deadlock()), rather than refusing it with a code the vendor's runtime
// never gives; so does Shutdown, which ends the discovery thread it would be
// called on.

#ifndef KESTRIK_SIM_SYSTEM_CAMERALIST_H
#define KESTRIK_SIM_SYSTEM_CAMERALIST_H

#include <deque>
#include <thread>

#include "core/State.h"

namespace kestrik::sim {

inline constexpr int kDiscoveryMissing = 0;
inline constexpr int kDiscoveryDetected = 1;

// The reason an observer is given for a "DiscoveryCameraEvent" value.
AVT::VmbAPI::UpdateTriggerType reasonOf(int eventValue);

// Queues an event for the discovery thread, while observers are registered.
void sendListEvent(State& s, const AVT::VmbAPI::CameraPtr& camera, int eventValue);

// Starts a discovery thread.
void startDiscovery(State& s);

// The end of the discovery: the thread to join and the events it will not
// deliver, both to be let go of once no lock is held.
struct DiscoveryEnd {
    std::thread thread;
    std::deque<ListEvent> events;
};
DiscoveryEnd stopDiscovery(State& s);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_SYSTEM_CAMERALIST_H
