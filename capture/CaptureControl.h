// The capture state of one operator instance, and starting, stopping and
// resetting the camera on it.
//
// Thread context: every operation runs on the host's threads, which may be
// more than one. The camera API's own threads only ever enter the
// FrameObserver.
//
// Locks: captureLock serialises the cook, StartCapture, StopCapture and the
// command phase of ResetDevice. When it is held together with an observer's
// framesLock, captureLock is taken first. infoLock guards only what the info
// queries read, and is taken last.

#ifndef KESTRIK_CAPTURE_CAPTURECONTROL_H
#define KESTRIK_CAPTURE_CAPTURECONTROL_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "CameraListObserver.h"
#include "CaptureSettings.h"
#include "FrameObserver.h"
#include "Images.h"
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
// The colour format under its GigE Vision 1.x name, which older cameras
// list, and under its PFNC name, which newer ones list: the same bytes.
inline constexpr char kPixelFormatRgb[] = "RGB8Packed";
inline constexpr char kPixelFormatRgbPfnc[] = "RGB8";
inline constexpr char kPixelFormatMono[] = "Mono8";
// 8-bit Bayer formats, in the order they are asked for.
inline constexpr const char* kPixelFormatsBayer[]
    = {"BayerRG8", "BayerGR8", "BayerGB8", "BayerBG8"};

// What the info queries show of the capture.
struct CaptureInfo {
    std::string cameraId; // empty while no camera is held
    std::string pixelFormat; // the format the running capture set; empty while none
    std::string serialNumber;
    std::string exposureTime; // read back after a write; empty without the feature
    std::string gain;
};

class CaptureControl {
protected:
    explicit CaptureControl(ResetTiming& timing);
    ~CaptureControl();

    CaptureControl(const CaptureControl&) = delete;
    CaptureControl& operator=(const CaptureControl&) = delete;

    // Joins the process's users of the camera API (the first starts it) and
    // has camera-list changes reported; sets apiStarted. False when the API
    // cannot start.
    bool JoinApi();
    // Undoes JoinApi (the last user shuts the API down). Capture is stopped.
    void LeaveApi();

    // Whether the camera this instance holds has gone: reported gone since
    // the last call and no longer listed. A report can come late, after the
    // camera left and came back as a new object that this instance now
    // holds; that camera is still listed and stays. One relaxed load while
    // nothing was reported. The caller holds captureLock.
    bool CameraGone();

    // Takes the camera the settings name (by default the first listed camera
    // that no other instance of the process holds), opens it, sets its pixel
    // format, exposure and gain as the settings ask and starts continuous
    // acquisition into a new FrameObserver. Does nothing while capture runs.
    // On any failure (an exception included) capture stays stopped with no
    // camera and no observer held, and the next call starts over from
    // discovery. The caller holds captureLock (or, during construction, is
    // the only one who can reach the instance); never takes it.
    void StartCapture();

    // Stops continuous acquisition and closes the camera, if this instance
    // holds one, lets go of it and of the observer and its held frame. Takes
    // captureLock.
    void StopCapture();

    // Runs the camera's "DeviceReset" command, then stops capture, waits
    // kResetWait and starts capture again. Does nothing while capture is
    // stopped or another reset runs. Blocks the calling host thread for the
    // whole reset. Takes captureLock for its command phase and for the
    // restart; cooks that come in between return at once.
    void ResetDevice();

    // Follows changed settings: a new camera or pixel format stops a running
    // capture, to start again on a following cook; a new exposure or gain is
    // written to the running capture's camera at once. The caller holds
    // captureLock. True when it stopped capture.
    bool Follow(const CaptureSettings& wanted);

    // What the info queries show; any thread.
    CaptureInfo Info() const;

    bool apiStarted = false; // this instance joined the camera API's users
    bool capturing = false; // acquisition is running; guarded by captureLock
    bool resetting = false; // a device reset is under way; guarded by captureLock
    std::mutex captureLock;
    AVT::VmbAPI::VimbaSystem& system;
    // The camera this instance holds: claimed, open and acquiring, from a
    // successful start until the next stop; none otherwise. Guarded by
    // captureLock.
    AVT::VmbAPI::CameraPtr camera;
    // Pixel-type code announced to the host: 1 while the camera runs in a
    // colour format, 3 once it runs in "Mono8". Written under captureLock,
    // read by the general-information query on any host thread.
    std::atomic<int32_t> pixelType{kPixelTypeRGBA8};
    // The observer of the running capture, shared with the camera API; none
    // while capture is stopped. Guarded by captureLock.
    AVT::VmbAPI::shared_ptr<FrameObserver> observer;
    // What the node asks of its camera. Guarded by captureLock.
    CaptureSettings settings;
    // Frames of all this instance's captures.
    const std::shared_ptr<FrameCounts> frameCounts;
    // Registered with the camera API between JoinApi and LeaveApi, when the
    // API took it.
    const AVT::VmbAPI::shared_ptr<CameraListObserver> cameraList;
    bool cameraListRegistered = false;

private:
    // ResetDevice's steps; may throw.
    void ResetSteps();
    // StartCapture's steps; may throw, leaving what it took for Teardown.
    void StartSteps();
    // Takes the listed camera the settings name, if no other instance holds
    // it, and watches it.
    void TakeCamera(const AVT::VmbAPI::CameraPtrVector& cameras);
    // Sets the pixel format the settings ask for, and the pixel type that
    // goes with it. Returns the name set; empty when the camera has no
    // "PixelFormat" feature.
    const char* SetPixelFormat();
    // Writes the exposure and gain the settings ask for and shows what the
    // camera reads back.
    void SetExposure();
    // Stops and closes the held camera, if any, lets go of it, of its claim
    // and of the observer. The caller holds captureLock. Lets no exception
    // out.
    void Teardown() noexcept;
    // Lets go of the camera, its claim and the observer, with no call on the
    // camera. The caller holds captureLock.
    void LetGo() noexcept;
    void SetInfo(CaptureInfo captureInfo);

    std::string cameraId; // of camera, whose claim this instance holds; guarded by captureLock
    bool cameraOpen = false; // camera was opened by this instance; guarded by captureLock
    ResetTiming& resetTiming; // borrowed; outlives the instance
    mutable std::mutex infoLock;
    CaptureInfo shownInfo; // guarded by infoLock
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAPTURECONTROL_H
