// The receiver of a camera's frames: it holds at most one completely received
// frame for the host's cook and gives every other frame straight back.
//
// Ownership: created by StartCapture and owned from then on by the camera
// API's pointers; the operator keeps a plain reference only while capture
// runs. The frames it holds belong to the camera API and are borrowed until
// DeliverFrame gives them back (or the observer is destroyed).

#ifndef KESTRIK_CAPTURE_FRAMEOBSERVER_H
#define KESTRIK_CAPTURE_FRAMEOBSERVER_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik {

class FrameObserver : virtual public AVT::VmbAPI::IFrameObserver {
public:
    // camera: the camera whose frames are given back.
    explicit FrameObserver(const AVT::VmbAPI::CameraPtr& camera);

    // Camera thread. Screens the frame: keeps it when no frame is pending,
    // it was received completely and its image can be read; otherwise gives
    // it back at once. Takes only framesLock, around one append.
    void FrameReceived(const AVT::VmbAPI::FramePtr pFrame) override;

    // Releases the held frames.
    ~FrameObserver() override;

    // Host thread, under the operator's captureLock. Writes the pending frame,
    // if any, into destination in the host layout of pixelType (see
    // CopyToHost) and gives it back to the camera.
    void DeliverFrame(void* destination, int32_t pixelType);

private:
    // A frame is held for the cook. Set (release) by the camera thread after
    // imageSize and frames are written; cleared (release) by the cook after
    // the frame has been given back.
    std::atomic<bool> framePending{false};
    // Byte size of the held frame's image. Written only while framePending
    // is false, read only while it is true.
    VmbUint32_t imageSize = 0;
    // The held frames (one at most). Guarded by framesLock.
    std::deque<AVT::VmbAPI::FramePtr> frames;
    std::mutex framesLock;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FRAMEOBSERVER_H
