// Control interface of the simulated camera runtime.
//
// The simulated runtime implements the camera API declared under
// camera/include (Vimba, AVT::VmbAPI) in a library of its own, in place of the
// vendor's, and behaves as strictly as the vendor's runtime is known to (and,
// where that is unknown, as the stricter plausible runtime). The library
// VmbCPP is a second face of the same runtime: Vimba X's API, declared under
// camera/include-vmbx (VmbCPP), over the same devices and state, so that
// this one interface drives the cameras seen through either. Tests and tools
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
#include <utility>
#include <vector>

// The C layer's types of the API the including code uses: Vimba X's with
// KESTRIK_CAMERA_API_VMBCPP=1, else Vimba's (one translation unit sees one of
// them). Results are passed as VmbError_t, so that Vimba X's codes (-21 to
// -41) pass through whichever the runtime was built with.
#if defined(KESTRIK_CAMERA_API_VMBCPP) && KESTRIK_CAMERA_API_VMBCPP
#include "VmbC/VmbC.h"
#else
#include "VimbaC/Include/VmbCommonTypes.h"
#endif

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

// Settings files (Camera::LoadCameraSettings). The vendor's runtime loads
// XML of its own; the simulated runtime loads text of its own: one
// "key = value" a line (spaces around either trimmed), blank lines and lines
// starting with '#' ignored. The key "model" names the camera model the
// file is for (required; Camera::GetModel's name), "id" the camera ID
// (optional; when given it must match too); every other key is a feature
// name, written with its value as text ("640", "12.5", "true", "Mono8") in
// the file's order, in passes (maxIterations) over the writes that failed.
// A selector's entry is named before the features that act through it:
//
//     model = Simulated USB Mono
//     PixelFormat = Mono12
//     OffsetX = 0
//     Width = 640
//     TriggerSelector = FrameStart
//     TriggerMode = On
//
// Every failure of the loader is VmbErrorOther (see device/SettingsFile.cpp).

// The byte layout of a frame: VmbPixelFormatRgb8 (three bytes a pixel, R G B,
// whichever name the camera gives it), VmbPixelFormatMono8, one of the
// 8-bit Bayer mosaics (one byte a pixel; the name gives the colours of the
// first two pixels of the first row: BayerRG8 has R G R G ... in row 0 and
// G B G B ... in row 1), or a deeper grey: Mono10, Mono12, Mono14 and Mono16
// two bytes a pixel, little-endian, the value in the low bits ("10 bits in
// 16"), and Mono12Packed two pixels in three bytes (GigE Vision's layout:
// byte 0 the high 8 bits of pixel 0, byte 1 the low 4 bits of pixel 0 in its
// low nibble and those of pixel 1 in its high nibble, byte 2 the high 8 bits
// of pixel 1). A camera's "PixelFormat" names the layouts "BayerGR8",
// "BayerRG8", "BayerGB8", "BayerBG8", "Mono10", "Mono12", "Mono12Packed",
// "Mono14" and "Mono16".
enum class PixelFormat {
    Rgb8Packed,
    Mono8,
    BayerGR8,
    BayerRG8,
    BayerGB8,
    BayerBG8,
    Mono10,
    Mono12,
    Mono12Packed,
    Mono14,
    Mono16,
};

// Bytes per pixel of a frame layout: 3 for Rgb8Packed, 2 for Mono10 to
// Mono16, 1 for Mono8 and the Bayer layouts, and 0 for Mono12Packed, which
// has no whole number (see imageBytes).
KESTRIK_SIM_API std::size_t bytesPerPixel(PixelFormat format);
// The byte size of an image of that layout and size (Mono12Packed: three
// bytes for each two pixels, rounded up).
KESTRIK_SIM_API std::size_t imageBytes(PixelFormat format, uint32_t width, uint32_t height);
// The bits of a pixel's value: 8 for Rgb8Packed (a channel), Mono8 and the
// Bayer layouts, 10, 12, 14 or 16 for the deeper greys.
KESTRIK_SIM_API uint32_t significantBits(PixelFormat format);
// The camera API's code of a frame layout: VmbPixelFormatRgb8 (0x02180014),
// VmbPixelFormatMono8 (0x01080001), VmbPixelFormatBayerGR8 (0x01080008) to
// VmbPixelFormatBayerBG8 (0x0108000B), VmbPixelFormatMono10 (0x01100003),
// Mono12 (0x01100005), Mono12Packed (0x010C0006), Mono14 (0x01100025),
// Mono16 (0x01100007).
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

// The range of an integer feature (GetRange) and its increment
// (GetIncrement, at least 1): a value is accepted when it lies within the
// range and on minimum + n * increment.
struct IntRange {
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 1;
};

// The minimum and increment of an integer feature whose maximum depends on
// others (a region's sizes).
struct IntStep {
    int64_t minimum = 1;
    int64_t increment = 1;
};

// The width's minimum and increment of a camera in one pixel format, where
// they differ from its widthStep.
struct FormatWidthStep {
    PixelFormat format = PixelFormat::Mono8;
    IntStep step;
};

// The feature set of a camera, by the names its family gives them (see
// CameraSpec::family).
enum class FeatureFamily {
    Basic, // the pixel format, payload size, acquisition and reset commands, exposure and gain
    GigE, // the vendor's GigE cameras under its 1.x runtime
    Usb, // the vendor's USB cameras, SFNC names
};

// Whether a preset camera is grey or colour.
enum class Sensor { Mono, Colour };

// The transport a camera is reached through, as Camera::GetInterfaceType
// gives it: Vimba's VmbInterfaceEthernet (2) and VmbInterfaceUsb (3), Vimba
// X's transport-layer types VmbTransportLayerTypeGEV (1) and
// VmbTransportLayerTypeU3V (7).
enum class TransportLayer { GigE, Usb };

// Which features a camera refuses to write while it acquires (from
// "AcquisitionStart" to "AcquisitionStop"), with VmbErrorInvalidAccess.
// GenICam marks the image format features TLParamsLocked, but the models
// lock different sets, so each is an option; the defaults lock the most.
struct StreamingLocks {
    bool pixelFormat = true; // "PixelFormat"
    // "Width", "Height", "OffsetX", "OffsetY". Unlocked, a write while the
    // device acquires is taken at once: "PayloadSize" and the frames change
    // size under the frames already announced, so they report a width and
    // height that do not fit their buffers.
    bool region = true;
    bool binning = true; // "BinningHorizontal", "BinningVertical"; unlocked, as region
    bool frameRateEnable = true; // "AcquisitionFrameRateEnable" (Usb)
    bool frameRate = false; // "AcquisitionFrameRate" (Usb), "AcquisitionFrameRateAbs" (GigE)
    bool triggerMode = true; // "TriggerMode"
    bool triggerSource = false; // "TriggerSource", "TriggerActivation"
};

// An edge on a camera's trigger input (Runtime::fireLine).
enum class Edge { Rising, Falling };

// Feature values by name, as user sets and settings files hold them, in the
// order they are written: each as its text ("640", "12.5", "true", "Mono8").
// A selector's entry is named before the features that act through it
// ("TriggerSelector" "FrameStart", then "TriggerMode" "On").
using FeatureValues = std::vector<std::pair<std::string, std::string>>;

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
// width and height, which take effect from the next "AcquisitionStart" (on a
// camera with region features: the region is clamped into the new sensor at
// once). With every field at its default the camera has the Basic family's
// features only.
struct CameraSpec {
    // A GigE camera of the vendor's older models (Mako, Manta, Prosilica):
    // family GigE, "ExposureTimeAbs", grey formats Mono10, Mono12,
    // Mono12Packed and Mono14 (no Mono16), or colour "RGB8Packed" and
    // "BayerRG8"; transport GigE; 1280 x 1024.
    static KESTRIK_SIM_API CameraSpec gige(Sensor sensor = Sensor::Mono);
    // A USB camera of the vendor's (Alvium): family Usb, "ExposureTime",
    // grey formats Mono10 to Mono16, or colour "RGB8" and "BayerRG8";
    // transport Usb; 1280 x 1024.
    static KESTRIK_SIM_API CameraSpec usb(Sensor sensor = Sensor::Mono);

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
    VmbError_t openResult = VmbErrorSuccess; // what the device answers to an open
    // Another program holds the device open with full access (the vendor's
    // viewer, say): an Open here asking for full or configuration access is
    // refused with VmbErrorInvalidAccess, one asking for read access only is
    // taken, and the device stays listed. The vendor's 1.x C layer does not
    // name its answer; VmbErrorInvalidAccess is its code for an access the
    // device does not permit (Vimba X answers VmbErrorInUse, which 1.x
    // lacks: so does the Vimba X face, for full and exclusive access). Whether the C layer reports
    // the other program's open or close as a camera-list change is not known either: none is sent,
    // the stricter, so a node learns that the device is free again only by trying again.
    bool openInAnotherProgram = false;
    // What the device answers to "AcquisitionStart" (also when
    // StartContinuousImageAcquisition runs it, which then undoes its work and
    // returns this).
    VmbError_t startResult = VmbErrorSuccess;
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
    VmbError_t valueWriteResult = VmbErrorSuccess;

    // The deeper grey layouts "PixelFormat" also accepts, by their names
    // (Mono10 to Mono16, Mono12Packed); other entries are ignored. Any family.
    std::vector<PixelFormat> greyFormats;

    // ---- What the GigE and Usb families add (nothing with Basic) ----

    // The feature names of the camera: the frame rate ("AcquisitionFrameRateAbs"
    // or "AcquisitionFrameRate" with "AcquisitionFrameRateEnable"), the
    // trigger sources, the bandwidth ("StreamBytesPerSecond" and the packet
    // size, or "DeviceLinkThroughputLimitMode" and "DeviceLinkThroughputLimit"),
    // the user sets, the white balance ratio ("BalanceRatioAbs" or
    // "BalanceRatio"), the serial number ("DeviceID" or "DeviceSerialNumber")
    // and the frame clock ("GevTimestampTickFrequency" or nanoseconds). Both
    // add the region and binning, the trigger, "DeviceModelName", "LUTEnable"
    // and, on colour cameras (an RGB or Bayer format), the white balance.
    FeatureFamily family = FeatureFamily::Basic;
    // What Camera::GetModel gives (and "DeviceModelName"); empty: "Simulated
    // Camera". Any family.
    std::string model;
    // What Camera::GetInterfaceType gives, in each face's values. Any family.
    TransportLayer transportLayer = TransportLayer::GigE;
    StreamingLocks locks;

    // The region: "Width", "Height", "OffsetX", "OffsetY" in binned pixels,
    // within the sensor (width x height above) at the binning in force. The
    // maximum of Width is the binned sensor width less OffsetX, and that of
    // OffsetX the binned sensor width less Width, each on its grid (the same
    // for heights); the offsets' minimum is 0. The width's minimum and
    // increment may depend on the pixel format (widthStepByFormat).
    IntStep widthStep{8, 8};
    IntStep heightStep{8, 2};
    int64_t offsetXIncrement = 8;
    int64_t offsetYIncrement = 2;
    std::vector<FormatWidthStep> widthStepByFormat;
    // "BinningHorizontal" and "BinningVertical", 1 to binningMaximum (less
    // where the binned sensor would not hold the smallest width or height).
    bool hasBinning = true;
    int64_t binningMaximum = 4;

    // The frame rate features' range and increment, and their value after
    // power-up (clamped to the range). The rate's maximum is also the
    // fastest the camera runs free. The device's free-running rate is what
    // the features put in force (Runtime::frameRateInForce), at most
    // frameRate above; frameRate 0 keeps it stepped whatever the features.
    FloatLimits frameRateLimits{1.0, 120.0, 0.0};
    double frameRateDefault = 120.0;

    // GigE transport: "GVSPPacketSize" (locked while acquiring) and the
    // command "GVSPAdjustPacketSize", which reports done after
    // packetAdjustPolls IsCommandDone questions and then reads back
    // adjustedPacketSize (never, with packetAdjustNeverDone); the packet
    // size is not changed until it is done. "StreamBytesPerSecond", which
    // also caps the frame rate at its value / "PayloadSize".
    IntRange packetSizeRange{500, 9973, 1};
    int64_t packetSizeDefault = 1500;
    int64_t adjustedPacketSize = 8228;
    int packetAdjustPolls = 2;
    bool packetAdjustNeverDone = false;
    IntRange streamBytesRange{1000000, 124000000, 1};
    int64_t streamBytesDefault = 115000000;
    // GigE cameras with the same link (0 and up) share one port of about
    // 115,000,000 bytes a second: while those acquiring together allow more
    // "StreamBytesPerSecond" than that, every frame of theirs arrives
    // incomplete (VmbFrameStatusIncomplete). -1: a port of its own.
    int link = -1;
    // USB bandwidth: "DeviceLinkThroughputLimitMode" ("Off" after power-up)
    // and "DeviceLinkThroughputLimit" (writable only while the mode is "On").
    IntRange throughputLimitRange{5000000, 450000000, 1};
    int64_t throughputLimitDefault = 450000000;

    // "UserSetSelector" ("Default", "UserSet1" to "UserSet5" on GigE, to
    // "UserSet4" on Usb), "UserSetLoad", "UserSetSave" and
    // "UserSetDefaultSelector" (GigE) or "UserSetDefault" (Usb).
    bool hasUserSets = true;

    // White balance of colour cameras: "BalanceRatioSelector" ("Red",
    // "Blue"), the ratio of each (default 1.0, clamped to the limits), and
    // "BalanceWhiteAuto" ("Off", "Once", "Continuous"), which takes the
    // ratios to balanceAutoRed and balanceAutoBlue; the ratio is not
    // writable while the auto mode is "Continuous".
    FloatLimits balanceRatioLimits{0.8, 3.0, 0.01};
    double balanceAutoRed = 1.6;
    double balanceAutoBlue = 2.1;

    // The frame clock of GigE cameras, "GevTimestampTickFrequency" (Hz);
    // frames are stamped in its ticks since power-up. Other families stamp
    // nanoseconds since power-up.
    uint64_t timestampTickFrequency = 1000000000;

    // ---- What the Vimba X face adds (the Vimba face sees none of it but
    // chunkBytes) ----

    // Chunk data after the image in every frame's buffer: "PayloadSize" and
    // the payload size the runtime reports grow by it (on Vimba, ancillary
    // data the frame's image size does not count).
    uint32_t chunkBytes = 0;
    // The stream's "StreamBufferAlignment" (bytes, at least 1) and
    // "StreamAnnounceBufferMinimum" (frames, at least 1): the alignment of
    // the frames StartContinuousImageAcquisition makes, and the fewest
    // frames a capture starts with.
    uint32_t streamBufferAlignment = 1;
    int streamAnnounceBufferMinimum = 1;
    // The local device's "DeviceTimestampFrequency" (the device clock's
    // rate: timestampTickFrequency on GigE, 1e9 elsewhere); false: the local
    // device has no such feature. GigE local devices also hold
    // "GVCPTimeout" and "GevHeartbeatTimeout" (integers, ms).
    bool hasDeviceTimestampFrequency = true;
    int64_t gvcpTimeoutDefault = 200;
    int64_t heartbeatTimeoutDefault = 3000;
};

// Frame counts of one device over the runtime's life (until reset()).
struct CameraCounts {
    uint64_t produced = 0; // exposures: delivered + dropped + uncaptured (+ in flight)
    uint64_t delivered = 0; // notifications that returned
    uint64_t givenBack = 0; // frames queued back with QueueFrame
    // QueueFrame of a frame already queued or in the runtime's hands (being
    // filled, handed over): its holder gave back what it no longer held.
    uint64_t givenBackTwice = 0;
    uint64_t dropped = 0; // exposures a capture lost: no frame queued, or the capture ended
    uint64_t uncaptured = 0; // exposures while no capture ran (the device acquiring after Close)
};

enum class StepResult {
    Delivered, // a frame went to the observer and its notification returned
    Dropped, // capture runs but no frame was queued: the camera starved
    NotCaptured, // the device acquires but no capture receives its frames
    DeviceGone, // the device is unplugged or away after a reset
    NotAcquiring, // the device does not acquire ("AcquisitionStart" has not run)
    NotTriggered, // fireLine(): the frame-start trigger does not listen to that edge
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
    // What Startup answers (Vimba X's TL codes included, e.g.
    // VmbErrorTLNotFound), and GetCameras.
    void setStartupResult(VmbError_t result);
    void setListResult(VmbError_t result); // of GetCameras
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

    // The device exposes one frame and hands it to the capture's observer
    // (with its frame-start trigger on, a step stands for one trigger on
    // whatever source it listens to, so it always exposes);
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
    // Returns once the device has taken up every step and trigger queued so
    // far ("TriggerSoftware" runs on the device's own thread), or stopped
    // acquiring: each of them is counted in counts().produced by then.
    void waitForExposures(std::size_t camera);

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
    // A feature's value now, as its text ("640", "12.5", "true", "Mono8"),
    // whether or not a Camera object is open: any feature of the device but
    // a command. Throws std::invalid_argument when the device has no such
    // feature (or it is a command).
    std::string featureValue(std::size_t camera, const std::string& name) const;
    // The frame rate the device's features put in force (Hz): the frame rate
    // feature's value where it applies (Usb: while "AcquisitionFrameRateEnable"
    // is true and the frame-start trigger is off; GigE: while the frame-start
    // "TriggerMode" is "Off" or its "TriggerSource" is "FixedRate"), else the
    // fastest the camera runs (frameRateLimits.maximum; GigE "Freerun"); on
    // GigE at most "StreamBytesPerSecond" / "PayloadSize"; 0 while the
    // frame-start trigger waits for triggers. Basic: the spec's frameRate.
    // The device free-runs at this rate, at most its spec's frameRate.
    double frameRateInForce(std::size_t camera) const;
    // An edge arrives at a trigger input of the device, named as
    // "TriggerSource" names it ("Line1", "Line0", "Action0", ...): when the
    // frame-start trigger is on, listens to that source and its
    // "TriggerActivation" takes the edge ("RisingEdge", "FallingEdge",
    // "AnyEdge"; "LevelHigh" a rising and "LevelLow" a falling one), the
    // device exposes one frame, as step() does, and this returns its result;
    // otherwise NotTriggered (DeviceGone, NotAcquiring as step()).
    StepResult fireLine(std::size_t camera, const std::string& source, Edge edge = Edge::Rising);
    // What a user set holds ("UserSet1", ...), as "UserSetSave" would store
    // it, and what "UserSetLoad" writes from it. A set never saved holds the
    // factory settings ("Default"): its values read as the empty list.
    // setUserSet throws std::invalid_argument for a device without user sets
    // or a set it does not have, and for "Default".
    void setUserSet(std::size_t camera, const std::string& set, FeatureValues values);
    FeatureValues userSet(std::size_t camera, const std::string& set) const;
    // The device's exposure time (µs) and gain (dB) now, and its auto modes
    // ("Off", "Once", "Continuous"), whether or not it has those features
    // (without them: the defaults of its CameraSpec, "Off").
    double exposureTime(std::size_t camera) const;
    double gain(std::size_t camera) const;
    std::string exposureAuto(std::size_t camera) const;
    std::string gainAuto(std::size_t camera) const;
    int framesQueued(std::size_t camera) const; // frames in the captures' input queues
    // Frames of running captures that are neither queued nor in the runtime's
    // hands (being filled, waiting for or inside a notification) nor given
    // back and refused (by a Camera object gone stale with its device):
    // those the observers hold. 0 when no capture runs or its stop has begun.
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
    // a mirror shows (on a camera with region features: the picture of
    // its whole sensor, see renderRegion): colour bars from left to right, darker at the top and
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
    // The deeper greys: the Mono8 picture (stamp included) at the same size,
    // each value m spread over the format's n bits as
    // (m << (n - 8)) | (m >> (16 - n)) (so 255 is the format's full scale and
    // the top 8 of its n bits are the Mono8 picture), two bytes a pixel
    // little-endian; Mono12Packed packs the Mono12 values.
    //
    // The picture of a region: a frame shows the part of the whole sensor's
    // picture (drawn at the sensor's size at the binning in force, so a
    // binned frame shows the whole picture smaller) that its region covers,
    // with the frame number stamped into the frame's first four bytes as
    // renderFrame does (Rgb8Packed, Mono8 and the deeper greys). A region
    // that is the whole sensor gives renderFrame's picture at that size.
    struct Region {
        uint32_t sensorWidth = 0; // of the binned sensor
        uint32_t sensorHeight = 0;
        uint32_t offsetX = 0;
        uint32_t offsetY = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    static void renderRegion(
        uint64_t frameNumber, const Region& region, PixelFormat format, uint8_t* out);

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

private:
    Runtime() = default;
    ~Runtime() = default;
};

} // namespace kestrik::sim

#endif // KESTRIK_SIM_SIMRUNTIME_H
