/*
 * Passes camera presence changes to the list observers on a thread of its own. sendListEvent
 * queues an event under State::mutex, and discoveryLoop takes them out one by one and calls the
 * observers with that mutex given back. startDiscovery and stopDiscovery steer the loop through
 * discoveryRun: a loop whose number is no longer the current one leaves.
 */
#include "system/CameraList.h"

#include <optional>
#include <utility>

#include "device/Device.h"

namespace kestrik::sim {

using AVT::VmbAPI::UpdateTriggerType;

UpdateTriggerType reasonOf(int eventValue)
{
    switch (eventValue) {
    case kDiscoveryMissing:
        return AVT::VmbAPI::UpdateTriggerPluggedOut;
    case kDiscoveryDetected:
        return AVT::VmbAPI::UpdateTriggerPluggedIn;
    default:
        return AVT::VmbAPI::UpdateTriggerOpenStateChanged;
    }
}

void sendListEvent(State& s, const AVT::VmbAPI::CameraPtr& camera, int eventValue)
{
    if (s.listObserverCount == 0 || SP_ISNULL(camera)) {
        return;
    }
    s.listEvents.push_back(ListEvent{camera, eventValue});
    s.changed.notify_all();
}

namespace {

// When the next absent device is due back by the real clock, if any.
std::optional<Clock::time_point> nextReturn(const State& s)
{
    std::optional<Clock::time_point> due;
    if (s.manualClock) {
        return due; // advanceClock() collects the returns itself
    }
    for (const std::shared_ptr<Device>& d : s.devices) {
        if (!d->reported && d->plugged && !d->removed && (!due || d->awayUntil < *due)) {
            due = d->awayUntil;
        }
    }
    return due;
}

void discoveryLoop(State* s, uint64_t run)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        collectReturns(*s);
        if (s->discoveryRun != run) {
            break;
        }
        if (s->listEvents.empty()) {
            // A changed run number must wake the loop too, or joining the thread after
            // stopDiscovery could wait forever.
            const auto wake = [&] { return s->discoveryRun != run || !s->listEvents.empty(); };
            if (const std::optional<Clock::time_point> due = nextReturn(*s)) {
                s->changed.wait_until(lock, *due, wake);
            } else {
                s->changed.wait(lock, wake);
            }
            // Back to the top, because a wake by timeout leaves the queue empty until
            // collectReturns has dealt with the device now due.
            continue;
        }
        ListEvent event = std::move(s->listEvents.front());
        s->listEvents.pop_front();
        // Stays true until the event's object is let go, so an empty queue alone does not mean
        // that delivery is finished.
        s->listDelivering = true;
        lock.unlock();
        {
            // Taken only after State::mutex is given back: registration and Shutdown lock listLock
            // first and the mutex second, so holding both here in the other order could deadlock.
            std::shared_lock<std::shared_mutex> read(s->listLock);
            inListNotification = true;
            for (const AVT::VmbAPI::ICameraListObserverPtr& observer : s->listObservers) {
                observer->CameraListChanged(event.camera, reasonOf(event.eventValue));
            }
            inListNotification = false;
        }
        SP_RESET(event.camera); // may end the object: without the lock
        lock.lock();
        s->listDelivering = false;
        s->changed.notify_all();
    }
}

} // namespace

void startDiscovery(State& s)
{
    s.discoveryThread = std::thread(discoveryLoop, &s, ++s.discoveryRun);
}

DiscoveryEnd stopDiscovery(State& s)
{
    DiscoveryEnd end;
    // Start and stop both count up: run 1 is stopped by 2, and the next start gets 3, so an old
    // loop never takes a new run for its own.
    ++s.discoveryRun;
    end.thread = std::move(s.discoveryThread);
    end.events.swap(s.listEvents);
    s.changed.notify_all();
    return end;
}

} // namespace kestrik::sim
