// The capture of one operator instance: the camera it holds, starting and
// stopping acquisition on it, the frame the cook takes, and the device
// reset, behind one lock.
//
// Thread context: every public operation may be called from any host
// thread, at the same time as the others; each takes captureLock itself for
// as long as it needs it, so a caller never holds it. The device reset runs
// on a worker of the session's own, which takes captureLock only around its
// camera calls. The camera API's threads only ever enter the FrameObserver
// and the CameraListObserver, never the session.
//
// Locks: captureLock is taken before an observer's framesLock and before
// infoLock, never after.

#ifndef KESTRIK_CAPTURE_CAPTURESESSION_H
#define KESTRIK_CAPTURE_CAPTURESESSION_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CameraApi.h"
#include "CameraListObserver.h"
#include "CaptureSettings.h"
#include "FrameObserver.h"
#include "FrameSignal.h"
#include "FrameWatch.h"
#include "Images.h"
#include "Mutex.h"
#include "ResetTiming.h"
#include "StatusLog.h"

namespace kestrik {

// Frames asked for in circulation during an acquisition; Vimba X raises the
// count to its stream's minimum (see FramesAnnounced).
inline constexpr int kFrameCount = 3;
// Pause between stopping capture for a device reset and starting it again,
// for the device to come back.
inline constexpr std::chrono::milliseconds kResetWait{2500};
// How long the reset waits for the camera to report its reset command done.
// A device that drops off while resetting never answers; the reset then goes
// on with the restart.
inline constexpr std::chrono::milliseconds kResetCommandTimeout{3000};
// Pause between two questions whether the reset command is done.
inline constexpr std::chrono::milliseconds kResetPollInterval{10};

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
// The frequency of a GigE camera's time stamp clock; other cameras count
// nanoseconds (see TickFrequency in CameraModules.h for Vimba X's).
inline constexpr char kFeatureTickFrequency[] = "GevTimestampTickFrequency";
// Grey in two bytes a pixel, the value in the low bits, deepest first.
inline constexpr const char* kPixelFormatsMono16[] = {"Mono16", "Mono14", "Mono12", "Mono10"};

// What the info queries show of the capture.
struct CaptureInfo {
    std::string cameraId; // empty while no camera is held
    std::string pixelFormat; // the format the running capture set; empty while none
    std::string serialNumber;
    std::string exposureTime; // read back after a write; empty without the feature
    std::string gain;
    // Read back after the start's writes; empty without the feature.
    std::string width;
    std::string height;
    std::string offsetX;
    std::string offsetY;
    std::string binning;
    std::string frameRate;
    std::string packetSize;
    std::string bandwidth; // bytes a second
    std::string userSet; // the user set loaded at the start; empty: none
    std::string settingsFile; // empty: none set; "loaded", or the camera API's result
    std::string trigger; // the frame-start trigger's mode and source, "On, Software"
    std::string whiteBalance;
    // One row per row of the table of features: "feature:" and its name, and
    // its value as the camera reads it back (empty while no camera is held,
    // or for a command).
    std::vector<std::pair<std::string, std::string>> features;
    // One row per camera the camera API lists: "camera:" and its ID, and its
    // serial number, model and state ("free", "this node", "another node"),
    // comma-separated.
    std::vector<std::pair<std::string, std::string>> cameras;
};

// The output size the operator asks for while it holds no camera, or one
// without "Width" and "Height".
inline constexpr int32_t kDefaultOutputWidth = 1280;
inline constexpr int32_t kDefaultOutputHeight = 1024;

// The observer a frame can be taken from outside the session's lock, and
// the capture it belongs to.
struct DeliverySource {
    vmb::shared_ptr<FrameObserver> observer; // none while no frame can be shown
    uint64_t capture = 0; // counts the starts of the session's captures
};

class CaptureSession {
public:
    // timing is borrowed for the session's life. signal, when set, is
    // notified each time an observer of the session keeps a frame.
    explicit CaptureSession(ResetTiming& timing, std::shared_ptr<FrameSignal> signal = nullptr);
    // Ends the session (see End) if it was not ended.
    ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Joins the process's users of the camera API (the first starts it) and
    // has camera-list changes reported. False when the API cannot start
    // (StartupFailure says why; its library is not loaded or its start-up
    // failed): every start then writes "No Vimba", and no call is made on
    // the API.
    bool Begin() EXCLUDES(captureLock);
    // Ends a reset in progress and waits for its worker, stops capture and
    // leaves the camera API's users (the last shuts the API down). Returns
    // within a reset poll's pause and a stop.
    void End() EXCLUDES(captureLock);

    // Starts capture (see StartCapture) unless it runs or a reset is under
    // way.
    void Start() EXCLUDES(captureLock);
    // Stops capture and lets go of the camera.
    void Stop() EXCLUDES(captureLock);

    // One cook's turn of the parameters into capture: follows wanted (a new
    // camera or pixel format stops capture, to start on a following call; a
    // new exposure or gain is written at once), stops capture when active is
    // off or the camera is reported gone, and starts it when active is on
    // and capture is stopped. During a reset it only ends the reset, when
    // active went off or wanted asks for anything that needs a restart (see
    // CaptureSettings::NeedsRestart), and returns; the other changes are
    // written by the first call after the reset that finds capture running,
    // or by the restart. A camera that refused every format is passed over
    // (see TakeCamera); when no other camera was there to try, a start is
    // tried again only once the format or camera asked for changes, a
    // camera is plugged in or out, or active goes off and on. A running
    // capture whose frames stopped although its camera is listed (see
    // FrameWatch) raises the Frames problem and is restarted at once on the
    // same camera; one whose camera is no longer listed is stopped.
    // True when capture runs afterwards, not resetting.
    bool Follow(const CaptureSettings& wanted, bool active) EXCLUDES(captureLock);

    // Writes the held frame, when there is one whose format matches the
    // destination's pixel type, into destination, and gives the frame back.
    // True when destination was written. False while capture is stopped or
    // a reset is under way.
    bool Deliver(const HostImage& destination) EXCLUDES(captureLock);

    // For a node that takes its frames on a thread of its own: the running
    // capture's observer, unless capture is stopped or a reset is under way,
    // and the number of the capture (see DeliverySource). Only one thread at
    // a time may deliver from it (FrameObserver::DeliverFrame).
    DeliverySource Source() EXCLUDES(captureLock);
    // Records a frame delivered with DeliverFrame's record as shown now, or
    // one taken but never shown as dropped. Any thread.
    void Shown(const DeliveredFrame& frame);
    void Dropped();

    // Fires the camera's software trigger, while capture runs with the
    // trigger on "Software"; nothing otherwise. On the caller's thread.
    void SoftTrigger() EXCLUDES(captureLock);

    // Starts a device reset on the session's worker and returns at once:
    // the camera's "DeviceReset", a poll until the camera reports it done
    // (at most kResetCommandTimeout, kResetPollInterval between questions),
    // a stop, kResetWait for the device to come back, and a start, if
    // "Active" is still on. From the stop on, the instance keeps its claim
    // on the camera, so that no other instance takes it, until a start
    // takes it again or the instance no longer wants it ("Active" off,
    // another camera named, Stop or End). Does nothing while capture is
    // stopped or a reset is under way.
    void Reset() EXCLUDES(captureLock);

    // The pixel-type code the running capture's format is shown in; any
    // thread.
    int32_t PixelType() const { return pixelType.load(std::memory_order_acquire); }
    // The size of the frames the running capture delivers: the camera's
    // "Width" and "Height" read back after the start's writes; the default
    // while no camera is held. Any thread.
    int32_t OutputWidth() const { return outputWidth.load(std::memory_order_relaxed); }
    int32_t OutputHeight() const { return outputHeight.load(std::memory_order_relaxed); }
    // The held camera's time stamp clock in Hz, or 0 for nanoseconds (see
    // TickFrequency in CameraModules.h). Any thread.
    uint64_t TickFrequency() const { return tickFrequency.load(std::memory_order_relaxed); }
    // What the info queries show; any thread.
    CaptureInfo Info() const EXCLUDES(infoLock);
    // The cameras listed, as the info table shows them; any thread, with no
    // call on the camera API.
    std::vector<std::pair<std::string, std::string>> Cameras() const EXCLUDES(infoLock);
    const FrameCounts& Counts() const { return *frameCounts; }
    // Why Begin could not start the camera API, for the user; empty when it
    // did or was not asked yet. Any thread.
    std::string StartupFailure() const EXCLUDES(infoLock);
    // This session's status lines and the problems that stand; any thread.
    StatusLog& Log() { return statusLog; }
    const StatusLog& Log() const { return statusLog; }

    // The state, as it is at the moment of asking.
    bool Capturing() EXCLUDES(captureLock);
    bool Resetting() EXCLUDES(captureLock);
    // The running capture's observer; none while stopped.
    vmb::shared_ptr<FrameObserver> Observer() EXCLUDES(captureLock);

private:
    // Takes the camera the settings name (by default the first listed camera
    // that no other instance of the process holds), opens it, sets its pixel
    // format, exposure and gain as the settings ask and starts continuous
    // acquisition into a new FrameObserver. Does nothing while capture runs.
    // On any failure (an exception included) capture stays stopped with no
    // camera and no observer held, and the next call starts over from
    // discovery; a refused open stands as the capture problem with the
    // camera API's result. A claim kept across the node's reset stays kept
    // through a failure, unless the camera refused every format.
    void StartCapture() REQUIRES(captureLock);
    // StartCapture's steps; may throw, leaving what it took for Teardown.
    void StartSteps() REQUIRES(captureLock);
    // Takes the listed camera the settings name, if no other instance holds
    // it, and watches it. After the node's reset, the camera whose claim it
    // kept, once listed; while that one is not listed, a named camera is
    // waited for, and with "Camera" empty the first free camera is taken as
    // at creation (the kept claim is let go once one is). With "Camera"
    // empty a camera in refusedFormat is taken only when no other free
    // camera is listed. Sets failedStartClaim for the camera taken.
    void TakeCamera(const vmb::CameraPtrVector& cameras) REQUIRES(captureLock);
    // Whether the list holds a camera that a start with "Camera" empty would
    // try before those in refusedFormat: one no instance holds and not in
    // refusedFormat. False while a camera is named.
    bool OtherCameraToTry(const vmb::CameraPtrVector& cameras) REQUIRES(captureLock);
    // Sets the pixel format the settings ask for and, when the camera took
    // one, the pixel type that goes with it. Returns the name set; null when
    // the camera has no "PixelFormat" feature or refused every format asked.
    const char* SetPixelFormat() REQUIRES(captureLock);
    // Writes the exposure and gain the settings ask for and shows what the
    // camera reads back.
    void SetExposure() REQUIRES(captureLock);
    // Loads the user set and then the settings file the settings name, each
    // saying so when the camera refuses it; capture goes on either way.
    void LoadCameraSetup() REQUIRES(captureLock);
    // Writes the binning and region and the frame rate the settings ask for;
    // between a stop and a start.
    void SetImageAndTiming() REQUIRES(captureLock);
    // Keeps the camera's own pixel format where the node can show it: the
    // name, and the pixel type that goes with it; null otherwise.
    const char* KeepPixelFormat(const vmb::FeaturePtr& format) REQUIRES(captureLock);
    // Shows what the camera reads back of its region, frame rate and
    // transport, and takes the output size from it.
    void ReadBackImageAndTiming() REQUIRES(captureLock);
    // Writes the rows of the table of features (settings.features) in order
    // and reads every row's feature back for the info table, and shows the
    // rows refused in the warning. At a start (before null), while stopped:
    // every row with a value, and the commands a restart was made for.
    // While streaming: the rows of each feature whose rows differ from
    // before's, and the commands whose value changed; true, with the rest
    // left for the restart, when the camera refuses a write that a stop may
    // allow (a feature locked while streaming).
    bool WriteFeatureTable(const FeatureTable* before) REQUIRES(captureLock);
    // Reads the rows that only read (an empty value) again, once a second
    // at most, while capturing.
    void RefreshFeatureReads() REQUIRES(captureLock);
    // The table's rows in the info table, unread, and the refusals that need
    // no camera, while no capture runs.
    void ShowFeatureTable() REQUIRES(captureLock);
    // Shows the refused rows of settings.features (each line written once
    // as it is refused) in the warning, or ends the warning when none is.
    void StandFeatureRefusals() REQUIRES(captureLock);
    // Whether the camera this instance holds has gone: reported gone since
    // the last call and no longer listed. A report can come late, after the
    // camera left and came back as a new object that this instance now
    // holds; that camera is still listed and stays.
    bool CameraGone() REQUIRES(captureLock);
    // Whether the running capture's frames stopped arriving (see FrameWatch),
    // and whether its camera is still listed; the Frames problem ends once a
    // frame arrives.
    bool FramesStalled() REQUIRES(captureLock);
    // Starts watching the running capture's frames, with the trigger, frame
    // rate and exposure the camera reads back now.
    void WatchFrames() REQUIRES(captureLock);
    bool CameraListed() REQUIRES(captureLock);
    // What a stop does with the claim on the camera: lets it go (and the
    // claim kept across a reset with it), or keeps it, as the device reset
    // does, for the next start to take the same camera again.
    enum class Claim { Release, Keep };
    // Stops and closes the held camera, if any, and lets go of it and of
    // the observer, whatever either call does, and of its claim as asked.
    // Lets no exception out.
    void Teardown(Claim claim = Claim::Release) noexcept REQUIRES(captureLock);
    // Lets go of the camera and the observer, and of its claim as asked,
    // with no call on the camera.
    void LetGo(Claim claim = Claim::Release) noexcept REQUIRES(captureLock);
    // Lets the claim kept across a reset go, if any.
    void ReleaseKeptClaim() noexcept REQUIRES(captureLock);
    // Asks a reset in progress to end: its worker stops at its next step and
    // starts nothing.
    void CancelReset() REQUIRES(captureLock);
    void SetInfo(CaptureInfo captureInfo) EXCLUDES(infoLock);
    // Shows the cameras listed, each with its state for this instance.
    void ShowCameraList(const vmb::CameraPtrVector& cameras) REQUIRES(captureLock);
    // Reads the camera list again when it changed or an instance of the
    // process took or let go of a camera since it was last shown.
    void RefreshCameraList() REQUIRES(captureLock);

    // The reset worker's steps, and their failure path.
    void RunReset() EXCLUDES(captureLock);
    void ResetSteps() EXCLUDES(captureLock);
    // Waits for a finished worker; the worker no longer needs captureLock.
    void JoinResetWorker() REQUIRES(captureLock);

    Mutex captureLock;
    bool apiStarted GUARDED_BY(captureLock) = false; // this instance joined the API's users
    bool ended GUARDED_BY(captureLock) = false; // End ran: nothing starts again
    bool capturing GUARDED_BY(captureLock) = false; // acquisition is running
    // A reset's worker runs; set by Reset, cleared by the worker as its last
    // step.
    bool resetting GUARDED_BY(captureLock) = false;
    // The reset in progress is to end without starting capture again.
    bool resetCancelled GUARDED_BY(captureLock) = false;
    // "Active" as the last cook saw it; a reset starts capture again only
    // while it is on.
    bool active GUARDED_BY(captureLock) = true;
    // The camera refused every pixel format asked for and no other camera
    // was there to try: no start until the format asked for or the camera
    // named changes, a camera is plugged in or out, or "Active" goes off.
    bool formatRefused GUARDED_BY(captureLock) = false;
    // The IDs of the cameras that refused every pixel format the node asks
    // for, since "Format" last changed; a start with "Camera" empty passes
    // them over for any other free camera. A camera leaves it when a start
    // on it succeeds.
    std::set<std::string> refusedFormat GUARDED_BY(captureLock);
    // The camera API, once Begin found its library; null before (no call
    // into the API is made without it).
    CameraSystem* system GUARDED_BY(captureLock) = nullptr;
    // The camera this instance holds: claimed, open and acquiring, from a
    // successful start until the next stop; none otherwise.
    vmb::CameraPtr camera GUARDED_BY(captureLock);
    std::string cameraId GUARDED_BY(captureLock); // of camera, whose claim this instance holds
    // The ID of the camera whose claim this instance keeps across its own
    // device reset, from the stop before the wait until a start takes that
    // camera again, "Active" goes off, another camera is named, or capture
    // stops for good; empty otherwise. While it is set, a start takes that
    // camera only.
    std::string keptClaim GUARDED_BY(captureLock);
    bool cameraOpen GUARDED_BY(captureLock) = false; // camera was opened by this instance
    // What a start that fails after taking its camera (the open or the
    // acquisition start refused, an exception) does with the claim: Keep
    // when the camera is the one whose claim the node kept across its reset,
    // so that no other instance takes it before the cooks try it again.
    Claim failedStartClaim GUARDED_BY(captureLock) = Claim::Release;
    // Pixel-type code announced to the host for the running capture's
    // format. Written under captureLock, read by the general-information
    // query on any host thread.
    std::atomic<int32_t> pixelType{kPixelTypeRGBA8};
    std::atomic<int32_t> outputWidth{kDefaultOutputWidth};
    std::atomic<int32_t> outputHeight{kDefaultOutputHeight};
    std::atomic<uint64_t> tickFrequency{0};
    // The claims of the process as the camera list shown last saw them.
    uint64_t claimsSeen GUARDED_BY(captureLock) = 0;
    // The observer of the running capture, shared with the camera API; none
    // while capture is stopped.
    vmb::shared_ptr<FrameObserver> observer GUARDED_BY(captureLock);
    // What the node asks of its camera.
    CaptureSettings settings GUARDED_BY(captureLock);
    // What the running capture's camera was given: settings at its start and
    // after each cook's writes. Settings read during a reset differ from it
    // until capture goes on, by a restart or by the next cook's writes.
    CaptureSettings applied GUARDED_BY(captureLock);
    // The table of features: why the camera refused each row at its last
    // write; the features it refused as not writable
    // while stopped (no restart is made for them while streaming); the
    // commands a restart owes a run; when the rows that only read were read
    // last; the table the info table shows.
    std::map<FeatureRow, std::string> featureRefusals GUARDED_BY(captureLock);
    std::set<std::string> notWritableStopped GUARDED_BY(captureLock);
    std::set<std::string> commandsDue GUARDED_BY(captureLock);
    ResetTiming::TimePoint featuresReadAt GUARDED_BY(captureLock){};
    FeatureTable featuresShown GUARDED_BY(captureLock);
    // Frames of all this instance's captures.
    const std::shared_ptr<FrameCounts> frameCounts;
    const std::shared_ptr<FrameSignal> frameSignal; // given to each observer; may be none
    uint64_t captureNumber GUARDED_BY(captureLock) = 0;
    // Watches the running capture's frames from its start.
    FrameWatch frameWatch GUARDED_BY(captureLock);
    // Registered with the camera API between Begin and End, when the API
    // took it.
    const vmb::shared_ptr<CameraListObserver> cameraList;
    bool cameraListRegistered GUARDED_BY(captureLock) = false;

    ResetTiming& resetTiming; // borrowed; outlives the session
    std::thread resetWorker GUARDED_BY(captureLock);
    // Cuts the worker's pauses short; made anew for each reset.
    std::shared_ptr<Interruption> resetInterruption GUARDED_BY(captureLock);

    // Every status line of the session goes through it.
    StatusLog statusLog;

    mutable Mutex infoLock;
    CaptureInfo shownInfo GUARDED_BY(infoLock);
    std::string startupFailure GUARDED_BY(infoLock);
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAPTURESESSION_H
