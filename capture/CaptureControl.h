// The capture state of one operator instance, and starting, stopping and
// resetting the camera on it.
//
// Thread context: every operation runs on the host's threads. The camera
// API's own thread only ever enters the FrameObserver.
//
// Locks: captureLock serialises the cook, StopCapture and the command phase
// of ResetDevice. When it is held together with an observer's framesLock,
// captureLock is taken first.

#ifndef KESTRIK_CAPTURE_CAPTURECONTROL_H
#define KESTRIK_CAPTURE_CAPTURECONTROL_H

#include <chrono>
#include <cstdint>
#include <mutex>

#include "FrameObserver.h"
#include "PixelCopy.h"
#include "ResetTiming.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik {

// Frames in circulation during an acquisition.
inline constexpr int kFrameCount = 3;
// Pause between stopping capture for a device reset and starting it again,
// for the device to come back.
inline constexpr std::chrono::milliseconds kResetWait{2500};
// How long the reset waits for the camera to report its reset command done.
// A device that drops off while resetting never answers; the reset then goes
// on with the restart.
inline constexpr std::chrono::milliseconds kResetCommandTimeout{3000};

inline constexpr char kFeaturePixelFormat[] = "PixelFormat";
inline constexpr char kFeatureDeviceReset[] = "DeviceReset";
inline constexpr char kPixelFormatRgb[] = "RGB8Packed";
inline constexpr char kPixelFormatMono[] = "Mono8";

class CaptureControl {
protected:
    explicit CaptureControl(ResetTiming& timing);
    ~CaptureControl();

    CaptureControl(const CaptureControl&) = delete;
    CaptureControl& operator=(const CaptureControl&) = delete;

    // Takes the first listed camera, opens it, sets its pixel format and
    // starts continuous acquisition into a new FrameObserver. On any failure
    // capture stays stopped with no observer, and the next call starts over
    // from discovery. The caller holds captureLock (or, during construction,
    // is the only one who can reach the instance); never takes it.
    void StartCapture();

    // Ends acquisition and closes the camera, if this instance has one open,
    // and lets go of it. Afterwards no
    // observer is referred to; the camera API destroys the old one, and the
    // frame it may hold, once it lets go of it. Takes captureLock.
    void StopCapture();

    // Runs the camera's "DeviceReset" command, then stops capture, waits
    // kResetWait and starts capture again. Does nothing while capture is
    // stopped. Blocks the calling host thread for the whole reset. Takes
    // captureLock for its command phase and for the restart; cooks that come
    // in between return at once.
    void ResetDevice();

    bool apiStarted = false; // the camera API's start-up succeeded
    bool capturing = false; // acquisition is running; guarded by captureLock
    bool resetting = false; // a device reset is under way; guarded by captureLock
    std::mutex captureLock;
    AVT::VmbAPI::VimbaSystem& system;
    // The camera this instance has open, from a successful open until it is
    // closed; none otherwise. The camera API shares one object per device
    // between instances, so a camera that is not ours is never stopped or
    // closed. Guarded by captureLock.
    AVT::VmbAPI::CameraPtr camera;
    // Pixel-type code announced to the host: 1 while the camera runs in
    // "RGB8Packed", 3 once it has refused that and runs in "Mono8".
    int32_t pixelType = kPixelTypeRGBA8;
    // The current observer, while capture runs; not an owner. Guarded by
    // captureLock.
    FrameObserver* observer = nullptr;

private:
    ResetTiming& resetTiming; // borrowed; outlives the instance
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAPTURECONTROL_H
