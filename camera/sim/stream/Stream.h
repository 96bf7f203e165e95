// The host side of a camera's acquisition, one per Camera object: the frames
// announced, the input queue, the capture and its notification threads.
//
// A capture runs from StartContinuousImageAcquisition until EndCapture. The
// device's acquisition thread takes a queued frame, fills it and hands it
// over; one of the capture's notification threads then calls the frame's
// observer inside the frame's notification lock (its `inNotification` flag),
// which FlushQueue and RevokeAllFrames wait for, frame by frame. EndCapture
// does not wait for a notification in progress: it only keeps new ones from
// starting. The notification threads of an ended capture are reaped once
// they have left (at the next start, or when the frames are revoked).
//
// Ownership: the stream holds each announced frame strongly, and each frame
// holds its observer; revoking drops only the stream's links. A frame is
// never released for the last time by a thread of the runtime while that
// thread is needed (a notification thread drops its copy while the frame is
// still announced and its notification still in progress).
//
// Everything here is guarded by State::mutex.

#ifndef KESTRIK_SIM_STREAM_STREAM_H
#define KESTRIK_SIM_STREAM_STREAM_H

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/State.h"

namespace kestrik::sim {

// A feature a Camera object handed out, with the state behind it.
struct CachedFeature {
    AVT::VmbAPI::FeaturePtr feature;
    AVT::VmbAPI::Feature::Impl* impl = nullptr;
};

struct Delivery {
    AVT::VmbAPI::FramePtr frame;
    uint64_t ticket = 0;
};

struct NotificationThread {
    std::thread thread;
    bool exited = false; // it has left its loop; joining it does not wait
};

struct Stream {
    std::vector<AVT::VmbAPI::FramePtr> announced;
    std::deque<AVT::VmbAPI::FramePtr> queue;
    bool capturing = false;
    bool stopping = false; // StopContinuousImageAcquisition runs: QueueFrame is refused
    uint64_t generation = 0; // numbers captures; notification threads of an older one leave
    std::deque<Delivery> handoff; // filled frames waiting for a notification thread
    int fills = 0; // frames the device's acquisition thread is filling for this stream
    int notifying = 0; // notifications in progress
    int waiters = 0; // calls waiting for a notification in progress
    std::vector<std::unique_ptr<NotificationThread>> threads;
};

// What a stream let go of, to be released once State::mutex is given back
// (their destructors may run user code).
struct Released {
    std::vector<AVT::VmbAPI::FramePtr> frames;
    std::deque<AVT::VmbAPI::FramePtr> queue;
    std::deque<Delivery> handoff;
    std::map<std::string, CachedFeature> features;
    std::vector<std::shared_ptr<void>> faceFrames; // the Vimba X face's Frames
};

// Starts the capture: a new generation of `threads` notification threads.
void startCapture(State& s, AVT::VmbAPI::Camera::Impl& camera, int threads);
// Ends the capture: no notification starts from now on; frames handed over
// but not yet notified are kept back (their steps end NotCaptured).
void endCapture(State& s, AVT::VmbAPI::Camera::Impl& camera, Released& released);
// Waits, frame by frame, until no notification of the stream's announced
// frames is in progress, as taking each frame's notification lock would.
// A call from inside such a notification would wait for itself: deadlock().
// The frames waited for are kept in released.
void waitForNotifications(State& s, AVT::VmbAPI::Camera::Impl& camera,
    std::unique_lock<std::mutex>& lock, const char* caller, Released& released);
// Empties the input queue.
void flushQueue(AVT::VmbAPI::Camera::Impl& camera, Released& released);
// Drops the stream's links to its frames, once the capture has ended: waits
// for notifications and fills in progress, and reaps the notification
// threads.
void revokeFrames(State& s, AVT::VmbAPI::Camera::Impl& camera, std::unique_lock<std::mutex>& lock,
    Released& released);
// Joins the notification threads that have left (all of them, with
// waitForAll, which must not be called from one of them).
void reapThreads(
    AVT::VmbAPI::Camera::Impl& camera, std::unique_lock<std::mutex>& lock, bool waitForAll);
// Everything at once, for an object's end and reset(): ends the capture,
// waits, revokes, reaps and detaches the features; the object is closed and
// stale afterwards.
void tearDown(State& s, AVT::VmbAPI::Camera::Impl& camera, std::unique_lock<std::mutex>& lock,
    Released& released);

// The C layer's capture calls on a Camera object's handle, as EndCapture,
// FlushQueue and RevokeAllFrames make them (and Close and
// StopContinuousImageAcquisition on their way). They work on the host side
// only, so they succeed on a stale object; without the API or a handle they
// fail.
VmbErrorType endCaptureCall(State& s, AVT::VmbAPI::Camera::Impl& camera, Released& released);
VmbErrorType flushQueueCall(State& s, AVT::VmbAPI::Camera::Impl& camera,
    std::unique_lock<std::mutex>& lock, Released& released);
VmbErrorType revokeAllFramesCall(State& s, AVT::VmbAPI::Camera::Impl& camera,
    std::unique_lock<std::mutex>& lock, Released& released);

// The device's acquisition thread hands a filled frame to the stream's
// notification threads; false when no capture takes it any more.
bool handOver(
    State& s, AVT::VmbAPI::Camera::Impl& camera, AVT::VmbAPI::FramePtr frame, uint64_t ticket);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_STREAM_STREAM_H
