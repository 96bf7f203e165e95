/*
 * Carries filled frames to their observers and takes that path apart when a capture ends. handOver
 * queues a delivery, a thread in notificationLoop takes it and calls the observer with the lock
 * released, and the frame ends Outside unless it was queued again meanwhile. The waits share
 * State::changed, each rechecking its own condition. endCapture must come before revokeFrames,
 * because the generation it advances is what makes the joined threads leave. Pointers let go of
 * are moved into Released, for the caller to destroy after unlocking.
 */
#include "stream/Stream.h"

#include <algorithm>
#include <utility>

#include "device/CameraImpl.h"
#include "device/FeatureImpl.h"
#include "stream/FrameImpl.h"

namespace kestrik::sim {

using AVT::VmbAPI::Camera;
using AVT::VmbAPI::FramePtr;
using AVT::VmbAPI::IFrameObserverPtr;

namespace {

// One notification thread of one capture (generation) of a stream.
void notificationLoop(State* s, Camera::Impl* c, uint64_t generation, NotificationThread* self)
{
    Stream& stream = c->stream;
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        s->changed.wait(
            lock, [&] { return stream.generation != generation || !stream.handoff.empty(); });
        // Tested before the deque is touched: a thread of an ended capture leaves even when a
        // newer capture has already queued deliveries.
        if (stream.generation != generation) {
            break;
        }
        Delivery delivery = std::move(stream.handoff.front());
        stream.handoff.pop_front();
        AVT::VmbAPI::Frame::Impl& f = *delivery.frame->GetImpl();
        f.place = FramePlace::Notifying;
        // Counted before the wait below, so that revokeFrames also waits for a delivery that was
        // taken but whose notification has not begun.
        ++stream.notifying;
        // The frame's notification lock: a second notification of one frame
        // waits for the first.
        s->changed.wait(lock, [&] { return !f.inNotification; });
        f.inNotification = true;

        Device& device = *c->device;
        // A ring of 256 slots: exposure 300 lands in slot 44 and overwrites exposure 44, so the
        // number is stored beside the time.
        device.arrivals[f.exposure % 256] = {f.exposure, Clock::now()};
        const auto ticket = s->tickets.find(delivery.ticket);
        const bool holds = ticket != s->tickets.end() && ticket->second.holds;
        const HoldPoint hold = holds ? ticket->second.hold : HoldPoint::BeforeNotification;
        if (holds && hold == HoldPoint::BeforeNotification) {
            s->holdAt(delivery.ticket, lock);
        }
        const bool holdsInQuery
            = holds && (hold == HoldPoint::InFrameQuery || hold == HoldPoint::InImageQuery);
        // BeforeNotification stands for "no hold in a query" here; holdIfAsked writes the same
        // value back, so a step is held once.
        NotificationContext context{
            c, &f, delivery.ticket, holdsInQuery ? hold : HoldPoint::BeforeNotification};
        IFrameObserverPtr observer = f.observer;
        // The observer may call QueueFrame, which locks this same mutex.
        lock.unlock();

        // A frame the Vimba X face announced without an observer is told to
        // nobody: it is out of the queue until given back.
        currentNotification = &context;
        if (!SP_ISNULL(observer)) {
            observer->FrameReceived(delivery.frame);
        }
        currentNotification = nullptr;
        // Still announced, as revoking waits for this notification: these are
        // never the last pointers.
        SP_RESET(observer);
        SP_RESET(delivery.frame);

        lock.lock();
        if (holds && hold == HoldPoint::AfterNotification) {
            s->holdAt(delivery.ticket, lock);
        }
        f.inNotification = false;
        // A QueueFrame during the notification has already set Queued. Overwriting that with
        // Outside would let the frame enter the queue twice.
        if (f.place == FramePlace::Notifying) {
            f.place = FramePlace::Outside;
        }
        --stream.notifying;
        ++device.counts.delivered;
        s->finish(delivery.ticket, StepResult::Delivered);
        s->changed.notify_all();
    }
    self->exited = true;
    s->changed.notify_all();
}

// Waits for cond, counted as a call blocked by a notification.
template <class Condition>
void waitBlocked(State& s, Stream& stream, std::unique_lock<std::mutex>& lock, Condition cond)
{
    if (cond()) {
        return;
    }
    // Announced before sleeping, so that others waiting on `changed` can see this call is blocked.
    ++stream.waiters;
    s.changed.notify_all();
    s.changed.wait(lock, cond);
    --stream.waiters;
}

void refuseInsideOwnNotification(const Camera::Impl& camera, const char* caller)
{
    // Compares Camera objects: waiting for another camera's notifications from inside this one is
    // let through.
    if (currentNotification != nullptr && currentNotification->camera == &camera) {
        deadlock(caller);
    }
}

} // namespace

void startCapture(State& s, Camera::Impl& camera, int threads)
{
    Stream& stream = camera.stream;
    stream.capturing = true;
    // From generation 4, the new threads get 5; endCapture makes it 6 and they leave, and the next
    // start uses 7.
    ++stream.generation;
    // A count of zero or less still gives one thread; without it nothing would empty the handoff.
    for (int i = 0; i < std::max(1, threads); ++i) {
        auto thread = std::make_unique<NotificationThread>();
        thread->thread
            = std::thread(notificationLoop, &s, &camera, stream.generation, thread.get());
        stream.threads.push_back(std::move(thread));
    }
}

void endCapture(State& s, Camera::Impl& camera, Released& released)
{
    Stream& stream = camera.stream;
    // A repeated end changes nothing, so tearDown can follow an explicit EndCapture.
    if (!stream.capturing) {
        return;
    }
    stream.capturing = false;
    ++stream.generation;
    for (Delivery& delivery : stream.handoff) {
        delivery.frame->GetImpl()->place = FramePlace::Outside;
        ++camera.device->counts.dropped;
        s.finish(delivery.ticket, StepResult::NotCaptured);
        released.handoff.push_back(std::move(delivery));
    }
    stream.handoff.clear();
    s.changed.notify_all();
}

void waitForNotifications(State& s, Camera::Impl& camera, std::unique_lock<std::mutex>& lock,
    const char* caller, Released& released)
{
    refuseInsideOwnNotification(camera, caller);
    // The frames may be revoked by another thread while this one waits: its
    // copies are let go of with the rest, once the lock is given back.
    const std::size_t first = released.frames.size();
    released.frames.insert(
        released.frames.end(), camera.stream.announced.begin(), camera.stream.announced.end());
    // Starts past what released already held: with 2 frames there and 3 announced, it waits for
    // indices 2 to 4. A frame already passed may be notified again meanwhile, which revokeFrames
    // covers by waiting for `notifying` to reach 0.
    for (std::size_t i = first; i < released.frames.size(); ++i) {
        const AVT::VmbAPI::Frame::Impl& f = *released.frames[i]->GetImpl();
        waitBlocked(s, camera.stream, lock, [&] { return !f.inNotification; });
    }
}

void flushQueue(Camera::Impl& camera, Released& released)
{
    for (FramePtr& frame : camera.stream.queue) {
        frame->GetImpl()->place = FramePlace::Outside;
        released.queue.push_back(std::move(frame));
    }
    camera.stream.queue.clear();
}

void revokeFrames(
    State& s, Camera::Impl& camera, std::unique_lock<std::mutex>& lock, Released& released)
{
    Stream& stream = camera.stream;
    waitForNotifications(s, camera, lock,
        "RevokeAllFrames inside FrameReceived of its camera (it "
        "waits for the notification it runs in)",
        released);
    // A notification thread may be waiting to start a notification it took
    // before the capture ended, and the device may be filling a frame.
    waitBlocked(s, stream, lock, [&] { return stream.notifying == 0 && stream.fills == 0; });
    flushQueue(camera, released);
    for (FramePtr& frame : stream.announced) {
        frame->GetImpl()->announced = false;
        frame->GetImpl()->place = FramePlace::Outside;
        released.faceFrames.push_back(std::move(frame->GetImpl()->faceFrame));
        released.frames.push_back(std::move(frame));
    }
    stream.announced.clear();
    reapThreads(camera, lock, true);
}

void reapThreads(Camera::Impl& camera, std::unique_lock<std::mutex>& lock, bool waitForAll)
{
    // Moved out under the lock, so no other caller can join the same thread.
    std::vector<std::unique_ptr<NotificationThread>> leaving;
    auto& threads = camera.stream.threads;
    for (auto it = threads.begin(); it != threads.end();) {
        if ((*it)->exited || waitForAll) {
            leaving.push_back(std::move(*it));
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
    if (leaving.empty()) {
        return;
    }
    // A leaving thread needs the lock to wake and set `exited`; joining while holding it would
    // hang. Callers must expect the stream to have changed on return.
    lock.unlock();
    for (auto& thread : leaving) {
        thread->thread.join();
    }
    lock.lock();
}

void tearDown(
    State& s, Camera::Impl& camera, std::unique_lock<std::mutex>& lock, Released& released)
{
    endCapture(s, camera, released);
    revokeFrames(s, camera, lock, released);
    for (auto& feature : camera.features) {
        feature.second.impl->camera = nullptr;
    }
    released.features.insert(camera.features.begin(), camera.features.end());
    camera.features.clear();
    camera.open = false;
    camera.stale = true;
}

bool handOver(State& s, Camera::Impl& camera, FramePtr frame, uint64_t ticket)
{
    // Stays valid after the move below, as the Delivery then owns the frame.
    AVT::VmbAPI::Frame::Impl& f = *frame->GetImpl();
    // On refusal the ticket is not finished here; the caller learns of it from the false.
    if (!camera.stream.capturing || !f.announced) {
        f.place = FramePlace::Outside;
        return false;
    }
    f.place = FramePlace::HandedOver;
    camera.stream.handoff.push_back(Delivery{std::move(frame), ticket});
    s.changed.notify_all();
    return true;
}

} // namespace kestrik::sim
