// The copy of interface 11, off the host's thread: each frame the capture
// keeps is copied into a buffer of the host's, on a thread of the copier's
// own, as soon as it arrives, and the camera frame is given back at once.
// The host's cook then only uploads a buffer that is ready.
//
// Which frame a cook shows: with the newest frame asked for, the newest one
// copied; otherwise the first frame that arrived after the last upload, as
// interface 10's cook shows it: frames that arrived before an upload are not
// shown by a later one (their buffers are kept for reuse, the frames counted
// dropped).
//
// Buffers: made with the host's createOutputBuffer (which the host allows on
// any thread), kept and reused when the next frame's size is the same, given
// back with returnBuffer on the cook's thread otherwise. With the newest
// frame asked for, at most two filled buffers wait for the cook, and a third
// frame takes the place of the oldest; otherwise one waits, and the copier
// waits for the cook.
// Every buffer is uploaded, returned or released exactly once, and none is
// written after the cook took it.
//
// Thread context: the cook's operations (Take, Discard, ReturnUnused,
// SetNewest) on host threads; the copy on the copier's thread. Their lock is
// held only around moves of buffers, never during a copy or a host call.

#ifndef KESTRIK_PLUGIN_V11_FRAMECOPIER_H
#define KESTRIK_PLUGIN_V11_FRAMECOPIER_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "CaptureSession.h"
#include "FrameSignal.h"
#include "Mutex.h"
#include "TOP_CPlusPlusBase.h"

namespace kestrik {

class FrameCopier {
public:
    // A buffer that holds one frame, ready for the host.
    struct Filled {
        TD::OP_SmartRef<TD::TOP_Buffer> buffer;
        TD::TOP_UploadInfo info;
        DeliveredFrame frame;
        uint64_t capture = 0; // the number of the capture it came from
    };

    // Filled buffers that may wait for the cook, with the newest frame asked
    // for.
    static constexpr std::size_t kWaiting = 2;

    // session, context and signal are borrowed for the copier's life; the
    // signal is the one the session's observers notify. Starts the copier's
    // thread.
    FrameCopier(CaptureSession& session, TD::TOP_Context& context, FrameSignal& signal);
    // Stops the thread, within the copy in progress if any, and releases
    // every buffer still held.
    ~FrameCopier();
    FrameCopier(const FrameCopier&) = delete;
    FrameCopier& operator=(const FrameCopier&) = delete;

    // Cook: whether the newest frame is shown, or the first after the last.
    void SetNewest(bool newest);
    // Cook: the buffer to upload, of the running capture: the first frame
    // that arrived after the last upload, or with the newest frame asked for
    // the newest; the others are dropped, and so is a frame the capture still
    // holds from before this upload. Buffers of other captures are dropped.
    // Nothing while capture is stopped or a reset is under way. Queues again
    // the frames the camera API refused (FrameObserver::RequeueRefused).
    std::optional<Filled> Take() EXCLUDES(lock);
    // Cook: drops the waiting buffers (capture stopped or resetting).
    void Discard() EXCLUDES(lock);
    // Cook: gives back to the host the buffers that no frame fits.
    void ReturnUnused() EXCLUDES(lock);

private:
    void Run();
    // Copies the frame held now into a buffer, if one is held and there is
    // room. False when there was nothing to do.
    bool CopyHeld() EXCLUDES(lock);
    // A kept buffer of exactly bytes, or a new one from the host; may be
    // empty or too small when the host gives none.
    // kept: whether it is one kept for reuse, which an earlier copy most
    // often wrote.
    TD::OP_SmartRef<TD::TOP_Buffer> BufferOf(uint64_t bytes, bool& kept) EXCLUDES(lock);
    // Keeps the waiting buffers for reuse, their frames counted dropped.
    void DropWaiting() REQUIRES(lock);
    // The same for the waiting buffers that can no longer be shown: of
    // another capture than the one given, or, with the newest frame not
    // asked for, arrived before the last upload.
    void DropUnshowable(uint64_t capture, bool newest) REQUIRES(lock);

    CaptureSession& session;
    TD::TOP_Context& context;
    FrameSignal& signal;
    std::atomic<bool> newestFrame{false};

    Mutex lock;
    std::deque<Filled> filled GUARDED_BY(lock); // oldest first
    std::vector<TD::OP_SmartRef<TD::TOP_Buffer>> spare GUARDED_BY(lock); // for reuse
    std::vector<TD::OP_SmartRef<TD::TOP_Buffer>> unfit GUARDED_BY(lock); // for the cook to return
    // When the last upload was handed over; frames that arrived before it
    // are not shown with the newest frame not asked for.
    std::chrono::steady_clock::time_point lastUpload GUARDED_BY(lock){};

    std::thread worker; // last: started once the rest is built
};

} // namespace kestrik

#endif // KESTRIK_PLUGIN_V11_FRAMECOPIER_H
