// Control interface of the simulated camera runtime.
//
// The simulated runtime implements the camera API declared under
// camera/include (AVT::VmbAPI) in a library of its own, in place of the
// vendor's, and behaves as strictly as the vendor's runtime is known to (and,
// where that is unknown, as the stricter plausible runtime). Tests and tools
// script it through this interface: which devices exist, how they behave and
// fail, and what was done to them. The plug-in never includes this header.
//
// Cameras are named here by their device index, the value addCamera returned.
// A device keeps its index for the runtime's life; the camera API's Camera
// objects for it come and go (a device that leaves and comes back gets a new
// one), and what is observed of "the camera" covers every such object.
//
// Thread context: every function may be called from any thread but not from
// inside a notification of the runtime (FrameReceived, CameraListChanged),
// unless its comment says so. step(), holdStep(), release() and the wait...()
// functions block as their comments say; all others return at once.

#ifndef KESTRIK_SIM_SIMRUNTIME_H
#define KESTRIK_SIM_SIMRUNTIME_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VimbaC/Include/VmbCommonTypes.h"

#if defined(_WIN32)
#if defined(AVT_VMBAPI_CPP_EXPORTS)
#define KESTRIK_SIM_API __declspec(dllexport)
#else
#define KESTRIK_SIM_API __declspec(dllimport)
#endif
#else
#define KESTRIK_SIM_API __attribute__((visibility("default")))
#endif

namespace kestrik::sim {

// The byte layout of a frame: VmbPixelFormatRgb8 (three bytes a pixel, R G B,
// whichever name the camera gives it), VmbPixelFormatMono8, or one of the
// 8-bit Bayer mosaics (one byte a pixel; the name gives the colours of the
// first two pixels of the first row: BayerRG8 has R G R G ... in row 0 and
// G B G B ... in row 1). A camera's "PixelFormat" names the Bayer layouts
// "BayerGR8", "BayerRG8", "BayerGB8" and "BayerBG8".
enum class PixelFormat { Rgb8Packed, Mono8, BayerGR8, BayerRG8, BayerGB8, BayerBG8 };

// Bytes per pixel of a frame layout: 3 for Rgb8Packed, 1 for the others.
KESTRIK_SIM_API std::size_t bytesPerPixel(PixelFormat format);
// The camera API's code of a frame layout: VmbPixelFormatRgb8 (0x02180014),
// VmbPixelFormatMono8 (0x01080001), VmbPixelFormatBayerGR8 (0x01080008) to
// VmbPixelFormatBayerBG8 (0x0108000B).
KESTRIK_SIM_API VmbPixelFormatType pixelFormatCode(PixelFormat format);

// The name under which a camera's "PixelFormat" lists its colour format:
// "RGB8Packed" (the GigE Vision 1.x name) or "RGB8" (the PFNC name), or no
// RGB colour format at all (the camera accepts "Mono8" and the Bayer formats
// of its CameraSpec only). Either name gives frames of VmbPixelFormatRgb8.
// "Mono8" is accepted by every camera.
enum class ColourName { Rgb8Packed, Rgb8, None };

// The name of a camera's exposure time feature: "ExposureTime" (the SFNC
// name), "ExposureTimeAbs" (older GigE cameras), or no such feature.
enum class ExposureName { ExposureTime, ExposureTimeAbs, None };

// The range of a float feature (GetRange) and its increment (GetIncrement);
// an increment of 0: the feature has none, and GetIncrement fails.
struct FloatLimits {
    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 0.0;
};

// What the "DeviceReset" command answers to IsCommandDone through the handle
// it was run on, while the device is away rebooting. The vendor's answer is
// not known, so each plausible one is an option. Once the device is back
// (noticed at the next GetCameras, advanceClock() or discovery event), that
// handle answers VmbErrorBadHandle whatever the behaviour.
enum class ResetBehaviour {
    Completes, // done after pollsUntilDone questions
    NeverDone, // succeeds but never reports done
    Errors, // answers VmbErrorIO, never done
};

// What a second full-access Open of a device already open with full access in
// this process returns. The vendor's C layer decides and its answer is not
// known. Succeeds is the default, being the stricter for a plug-in: it gives
// no sign that another user has the camera, and the shared Camera object's
// handle is overwritten (with the same device's).
enum class SecondOpen { Succeeds, Fails /* VmbErrorInvalidAccess */ };

// What the fields of a frame that was not received completely hold. The
// vendor's C layer is silent on it.
enum class IncompleteFields {
    Stale, // width, height, pixel format and image size stay as the buffer's last fill left them
    Garbage, // they hold values that fit nothing (an image size past the buffer's end)
};

// Faults of one frame, for step() and holdStep().
struct FrameFault {
    VmbFrameStatusType status = VmbFrameStatusComplete; // anything else: not received completely
    // The width and height the frame reports and is drawn at; 0: the size of
    // the acquisition. The image is written into the frame's buffer as far as
    // it fits, so a frame larger than the buffer reports a width and height
    // that do not fit its image size.
    uint32_t width = 0;
    uint32_t height = 0;
    IncompleteFields incompleteFields = IncompleteFields::Stale;
};

// Shares of free-running frames that arrive with a fault, each 0 to 1.
struct FrameFaultRates {
    double incomplete = 0.0; // status VmbFrameStatusIncomplete, stale fields
    double oversized = 0.0; // complete, reporting 16 columns and rows more than fit
};

// One simulated device. Every field may be changed while it runs
// (configure()); a change takes effect from the next call or frame, except
// width and height, which take effect from the next "AcquisitionStart".
struct CameraSpec {
    std::string id; // empty: "DEV_SIM<index>"
    std::string serialNumber; // empty: "SIM<index>"
    uint32_t width = 1280;
    uint32_t height = 1024;
    ColourName colour = ColourName::Rgb8Packed;
    // The 8-bit Bayer layouts "PixelFormat" also accepts, by their names
    // ("BayerRG8" and so on); entries that are not Bayer layouts are ignored.
    // A camera with no RGB colour format (colour None) starts in the first of
    // them, if any, else in "Mono8".
    std::vector<PixelFormat> bayerFormats;
    bool hasDeviceReset = true; // false: no "DeviceReset" feature
    // false: no "PixelFormat" feature at all; the device streams in its
    // default layout.
    bool hasPixelFormat = true;
    // false: "PixelFormat" refuses "Mono8" (VmbErrorInvalidValue); a camera
    // with no other format then accepts none, and streams Mono8 frames.
    bool offersMono8 = true;
    double frameRate = 0.0; // frames a second; 0: frames come only from step()
    FrameFaultRates faultRates;
    uint32_t seed = 1; // of the free-running fault draws
    VmbErrorType openResult = VmbErrorSuccess; // what the device answers to an open
    // What the device answers to "AcquisitionStart" (also when
    // StartContinuousImageAcquisition runs it, which then undoes its work and
    // returns this).
    VmbErrorType startResult = VmbErrorSuccess;
    ResetBehaviour resetBehaviour = ResetBehaviour::Completes;
    int pollsUntilDone = 2;
    // After "DeviceReset" runs, the device is away (off the list, no stream)
    // for this long, by the runtime's clock; it comes back with a new Camera
    // object, not acquiring, in its default pixel format.
    std::chrono::milliseconds offlineAfterReset{0};
    // Threads that notify the frames of one capture; more than one lets
    // notifications run at the same time, in any order.
    int notificationThreads = 1;
    // Frames one capture can announce; StartContinuousImageAcquisition skips
    // those beyond it and still succeeds. 0: no limit.
    int announceLimit = 0;

    // Exposure and gain, the camera's own float features: the exposure time
    // in microseconds under exposureName, "Gain" in dB, and the enumerations
    // "ExposureAuto" and "GainAuto" ("Off", "Once", "Continuous"), each auto
    // feature only beside its value feature. SetValue(double) takes a value
    // within the limits and on the increment's grid from the minimum, and
    // only while the matching auto mode is "Off"; the device's own
    // adjustments stay within the limits too. Both can be written while the
    // device acquires. After power-up and after a reset the values are the
    // ...Default ones (clamped to the limits) and the auto modes "Off"; a
    // change of the defaults by configure() shows at the next reset.
    ExposureName exposureName = ExposureName::ExposureTime;
    FloatLimits exposureLimits{10.0, 1000000.0, 1.0};
    double exposureDefault = 10000.0;
    bool hasGain = true;
    FloatLimits gainLimits{0.0, 24.0, 0.1};
    double gainDefault = 0.0;
    bool hasAutoModes = true; // false: no "ExposureAuto" nor "GainAuto"
    // Where the device's own adjustment ("Once", "Continuous") takes each
    // value, clamped to its limits: the simulated scene never changes, so
    // one adjustment settles it.
    double exposureAutoValue = 20000.0;
    double gainAutoValue = 6.0;
    // What the device answers to every SetValue(double) on the exposure time
    // or the gain that passes the checks of range, increment and auto mode
    // (a write the device refuses); nothing is written unless it is
    // VmbErrorSuccess.
    VmbErrorType valueWriteResult = VmbErrorSuccess;
};

// Frame counts of one device over the runtime's life (until reset()).
struct CameraCounts {
    uint64_t produced = 0; // exposures: delivered + dropped + uncaptured (+ in flight)
    uint64_t delivered = 0; // notifications that returned
    uint64_t givenBack = 0; // frames queued back with QueueFrame
    uint64_t dropped = 0; // exposures a capture lost: no frame queued, or the capture ended
    uint64_t uncaptured = 0; // exposures while no capture ran (the device acquiring after Close)
};

enum class StepResult {
    Delivered, // a frame went to the observer and its notification returned
    Dropped, // capture runs but no frame was queued: the camera starved
    NotCaptured, // the device acquires but no capture receives its frames
    DeviceGone, // the device is unplugged or away after a reset
    NotAcquiring, // the device does not acquire ("AcquisitionStart" has not run)
};

// Where a step held with holdStep() waits until it is released. Throughout,
// the notification is in progress: FlushQueue, RevokeAllFrames (and so
// StopContinuousImageAcquisition and Close) wait for it.
enum class HoldPoint {
    BeforeNotification, // FrameReceived has not been called yet
    InFrameQuery, // inside FrameReceived, in its first call on the frame
    // Inside FrameReceived, in its GetImage on the frame: past the screening
    // queries an observer makes first, before it keeps or gives back the
    // frame. A notification that never calls GetImage is not held.
    InImageQuery,
    AfterNotification, // FrameReceived has returned
};

// A step started by holdStep().
struct HeldStep {
    uint64_t ticket = 0;
    bool held = false; // false: the step ended without reaching its hold point
};

class KESTRIK_SIM_API Runtime {
public:
    static Runtime& instance();

    // Back to a runtime with no devices, no faults, no list observers, an
    // empty call log, zero counts, the default options and the real clock.
    // Ends every acquisition and capture, lets every held step go, and
    // releases what every Camera object still holds (frames, observers,
    // features), so that objects only a cycle kept alive are destroyed. Camera
    // objects still held elsewhere fail every call from then on.
    void reset();

    // Faults and options of the system object.
    void setStartupResult(VmbErrorType result);
    void setListResult(VmbErrorType result); // of GetCameras
    void setSecondOpen(SecondOpen answer);

    // Adds a device, present and not acquiring; returns its index. An empty id
    // becomes "DEV_SIM<index>". The camera list is ordered by ID bytes,
    // whatever the order of adding. Throws std::invalid_argument for an ID
    // already in use.
    std::size_t addCamera(CameraSpec spec);
    std::size_t cameraCount() const;
    // Changes a device's behaviour while it may be running.
    void configure(std::size_t camera, const std::function<void(CameraSpec&)>& change);
    CameraSpec spec(std::size_t camera) const;

    // The device's cable is pulled: it leaves the list, stops acquiring, and
    // its Camera object fails from then on. plug() brings it back, with a new
    // Camera object. Each change of presence is a discovery event.
    void unplug(std::size_t camera);
    void plug(std::size_t camera);
    // A discovery event of the C layer for the device with this
    // "DiscoveryCameraEvent" value and no change to the device (unplug() and
    // plug() send 0 and 1 themselves): observers get the mapping of the value.
    // Nothing while the device is not present or the API does not run.
    void discoveryEvent(std::size_t camera, int eventValue);

    // The device exposes one frame and hands it to the capture's observer;
    // returns once the notification has returned (or the frame went nowhere).
    // Several threads may step one device at once; the frames are exposed in
    // the order of the calls.
    StepResult step(std::size_t camera, const FrameFault& fault = FrameFault());
    // As step(), but returns once the notification has reached where, and
    // holds it there until release(). A step that ends without reaching where
    // (the frame went nowhere, or FrameReceived made no call on the frame)
    // returns with held false; release() then gives its result.
    HeldStep holdStep(std::size_t camera, HoldPoint where, const FrameFault& fault = FrameFault());
    // Lets a held step go on; returns its result once it has ended.
    StepResult release(const HeldStep& step);
    // Returns once a call of the camera API waits for a notification of this
    // device's frames in progress (as FlushQueue does for a held step).
    void waitUntilBlockedByNotification(std::size_t camera);

    // Returns once every camera-list notification due so far has been
    // delivered (and its CameraListChanged calls have returned).
    void waitForListNotifications();

    // What can be observed.
    CameraCounts counts(std::size_t camera) const;
    bool isOpen(std::size_t camera) const; // a Camera object of the device holds it open
    // Host side: a capture of the device's frames runs (from the start of
    // continuous acquisition until EndCapture) on one of its Camera objects.
    bool isAcquiring(std::size_t camera) const;
    // Device side: the device acquires, from "AcquisitionStart" until
    // "AcquisitionStop" (or until it leaves). Close does not end it.
    bool deviceAcquiring(std::size_t camera) const;
    PixelFormat pixelFormat(std::size_t camera) const; // the layout the device is set to
    // The device's exposure time (µs) and gain (dB) now, and its auto modes
    // ("Off", "Once", "Continuous"), whether or not it has those features
    // (without them: the defaults of its CameraSpec, "Off").
    double exposureTime(std::size_t camera) const;
    double gain(std::size_t camera) const;
    std::string exposureAuto(std::size_t camera) const;
    std::string gainAuto(std::size_t camera) const;
    int framesQueued(std::size_t camera) const; // frames in the captures' input queues
    // Frames of running captures that are neither queued nor in the runtime's
    // hands (being filled, waiting for or inside a notification): those the
    // observers hold. 0 when no capture runs or its stop has begun.
    int framesOutside(std::size_t camera) const;
    // When a frame was handed to the observer, for the last 256 frames; false
    // when the frame is not among them or was never handed over.
    bool arrivalTime(std::size_t camera, uint64_t frameNumber,
        std::chrono::steady_clock::time_point& when) const;
    bool apiStarted() const; // between a successful Startup and the next Shutdown
    // Successful Startup calls since the API last ended; it is not counted,
    // so this only tells how many were made.
    int startupCount() const;
    int listObservers() const; // registered camera-list observers
    // The C layer's GigE discovery runs ("GeVDiscoveryAllAuto" ran at the
    // first observer's registration, "GeVDiscoveryAllOff" not since).
    bool discoveryRunning() const;

    // Live objects of the API in the whole process.
    static int liveFrames();
    static int liveObservers();
    static int liveCameras();

    // The calls made on the API, in order, e.g. "Open(DEV_SIM0, 1)". Runs of
    // IsCommandDone collapse into one entry. Calls on frames (QueueFrame and
    // the Frame getters, named by the frame's exposure number) are logged
    // only while frame-call logging is on (the default). What the API does by
    // itself (the steps of starting, stopping and closing) is not logged.
    std::vector<std::string> calls() const;
    void clearCalls();
    void setLogFrameCalls(bool on);
    uint64_t commandDonePolls() const;
    // The next call of the camera API with this name (as the call log names
    // it, "GetCameras" say) throws std::bad_alloc before it does anything, as
    // the vendor's may when memory runs out: its strings and shared pointers
    // allocate. A frame call throws only while frame calls are logged.
    void throwAtNextCall(const std::string& name);
    // The next QueueFrame made outside a notification (a host thread giving a
    // frame back) first runs action on its own thread, before the runtime
    // does anything, so that a test can slot other work between what the
    // caller did before it and what it does after. action may step, hold and
    // release other frames; the runtime holds no lock meanwhile.
    void beforeNextHostQueueFrame(std::function<void()> action);

    // The runtime's clock, which times the devices' absence after a reset.
    // Manual: it moves only by advanceClock().
    void useManualClock();
    void advanceClock(std::chrono::milliseconds by);

    // The picture a device produces, asymmetric both ways so that a flip or
    // a mirror shows: colour bars from left to right, darker at the top and
    // brighter at the bottom in 16 bands, with low-bit texture that moves
    // with the frame number; a fixed white square near the top-left corner; a
    // white square that moves along the middle band with the frame number;
    // and the frame number in the image's first four bytes (little endian).
    // A Bayer layout is the mosaic of the Rgb8Packed picture: each pixel is
    // the channel of that picture's pixel which the layout puts at its site
    // (so frameNumberOf does not apply to it).
    // Writes width * height * bytesPerPixel(format) bytes.
    static void renderFrame(
        uint64_t frameNumber, uint32_t width, uint32_t height, PixelFormat format, uint8_t* out);
    // The frame number stamped into an Rgb8Packed or Mono8 image by renderFrame.
    static uint32_t frameNumberOf(const uint8_t* image);

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

private:
    Runtime() = default;
    ~Runtime() = default;
};

} // namespace kestrik::sim

#endif // KESTRIK_SIM_SIMRUNTIME_H
