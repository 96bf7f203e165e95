// The simulated runtime as the Vimba X face (camera/sim/vmbx, the library
// VmbCPP) reaches it: the same state, devices and call log as the Vimba face,
// with Vimba X's rules where they differ, in terms of neither API. The C
// layers of Vimba and Vimba X declare the same names differently, so no
// translation unit sees both: this header names no type of either. Results
// are the C layers' codes as ints (Vimba's, and Vimba X's own from -21 on).
//
// In the runtime's library (VimbaCPP), for the face only; tests and tools
// use the control interface (SimRuntime.h), and this header only to reach a
// check the face never fails (the settings record's size).
//
// Threads: every function may be called from any thread, from inside a
// notification too (where the API refuses a call, so does the function).
// None holds a lock of the runtime while it calls a sink or makeFrame's
// result's destructor; the sinks are called on the runtime's notification
// and discovery threads.

#ifndef KESTRIK_SIM_BRIDGE_BRIDGE_H
#define KESTRIK_SIM_BRIDGE_BRIDGE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(AVT_VMBAPI_CPP_EXPORTS)
#define KESTRIK_BRIDGE_API __declspec(dllexport)
#else
#define KESTRIK_BRIDGE_API __declspec(dllimport)
#endif
#else
#define KESTRIK_BRIDGE_API __attribute__((visibility("default")))
#endif

namespace kestrik::sim::bridge {

using Result = int;

// The codes the bridge itself gives, by their C layers' names.
inline constexpr Result kSuccess = 0;
inline constexpr Result kNotFound = -3;
inline constexpr Result kBadHandle = -4;
inline constexpr Result kDeviceNotOpen = -5;
inline constexpr Result kBadParameter = -7;
inline constexpr Result kStructSize = -8;
inline constexpr Result kOther = -13;
inline constexpr Result kInvalidCall = -15;
inline constexpr Result kInUse = -27;
inline constexpr Result kNotAvailable = -30;
inline constexpr Result kAlready = -33;
inline constexpr Result kAmbiguous = -39;
inline constexpr Result kRetriesExceeded = -40;
inline constexpr Result kInsufficientBufferCount = -41;

// The runtime's objects behind the face's: a Camera object of the runtime
// (one per device appearance, as the Vimba face lists it), a feature of one
// of its modules, a frame. Opaque here.
struct CameraRef;
struct FeatureRef;
struct FrameRef;
using CameraRefPtr = std::shared_ptr<CameraRef>;
using FeatureRefPtr = std::shared_ptr<FeatureRef>;
using FrameRefPtr = std::shared_ptr<FrameRef>;

enum class Module { RemoteDevice, Stream, LocalDevice };

// Receives the filled frames of a capture: the face's Frame of each (what
// announceFrame or makeFrame gave), on a notification thread.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void frameReceived(const std::shared_ptr<void>& faceFrame) = 0;
};

// Receives camera-list changes (the reason as UpdateTriggerType's value), on
// the discovery thread under the observer list's read lock.
class ListSink {
public:
    virtual ~ListSink() = default;
    virtual void cameraListChanged(int reason) = 0;
};

// ---- The system ----

// Startup with the default configuration (null) or the one named: the
// control's startup result applies, and a second Startup without Shutdown
// gives kAlready. Logged "Startup()" or "Startup(<configuration>)".
KESTRIK_BRIDGE_API Result startup(const std::string* configuration);
// Shutdown as on Vimba; from inside a notification (frame or camera list)
// ignored, logged "Shutdown() ignored in a callback".
KESTRIK_BRIDGE_API Result shutdown();
// The listed cameras (logged "GetCameras()").
KESTRIK_BRIDGE_API Result listCameras(std::vector<CameraRefPtr>& cameras);
// Identifies the runtime's Camera object: the same object, the same key.
KESTRIK_BRIDGE_API const void* keyOf(const CameraRef& camera);
// What the list says, logged as on Vimba ("GetID(<id>)", ...); usb: the
// camera's transport is USB, else GigE.
KESTRIK_BRIDGE_API Result getID(const CameraRef& camera, std::string& id);
KESTRIK_BRIDGE_API Result getSerialNumber(const CameraRef& camera, std::string& serialNumber);
KESTRIK_BRIDGE_API Result getModel(const CameraRef& camera, std::string& model);
KESTRIK_BRIDGE_API Result getTransportLayer(const CameraRef& camera, bool& usb);
// The plain ID, without logging.
KESTRIK_BRIDGE_API std::string idOf(const CameraRef& camera);
// Whether this thread runs a notification (FrameReceived or
// CameraListChanged).
KESTRIK_BRIDGE_API bool inNotification();
// Registers what Runtime::reset() runs at its end, without a lock.
KESTRIK_BRIDGE_API void setOnReset(std::function<void()> action);
// Adds an entry to the call log.
KESTRIK_BRIDGE_API void log(const std::string& entry);
// Counted by Runtime::liveObservers().
KESTRIK_BRIDGE_API void observerMade();
KESTRIK_BRIDGE_API void observerGone();
// Camera-list observers by a key of the face's (its observer's address):
// "RegisterCameraListObserver()" and "UnregisterCameraListObserver()" as on
// Vimba; the same key twice gives kInvalidCall, an unknown one kNotFound.
KESTRIK_BRIDGE_API Result registerListObserver(const void* key, std::shared_ptr<ListSink> sink);
KESTRIK_BRIDGE_API Result unregisterListObserver(const void* key);

// ---- A camera ----

// Open with Vimba X's access modes (Full 1, Read 2, Exclusive 8 taken as
// full; others kBadParameter); kInUse when the device is open already
// (through any Camera object of either face) or, for full access, by
// another program. Logged "Open(<id>, <mode>)".
KESTRIK_BRIDGE_API Result open(const CameraRef& camera, unsigned accessMode);
// Close: the stream first (capture ended, queue flushed, frames revoked,
// each step's refusal tolerated), then the camera (as Vimba's Close), then
// the local device, whose features used since the open each log one refused
// call, "FeatureInvalidationUnregister(LocalDevice.<name>) refused".
// Logged "Close(<id>)".
KESTRIK_BRIDGE_API Result close(const CameraRef& camera);
KESTRIK_BRIDGE_API bool isOpen(const CameraRef& camera);
// A feature of one module of the open camera: kNotFound for one the module
// does not hold. Logged "GetFeatureByName(<id>, <name>)" for the camera,
// "GetFeatureByName(Stream(<id>), <name>)" and
// "GetFeatureByName(LocalDevice(<id>), <name>)" for the others.
KESTRIK_BRIDGE_API Result getFeature(
    const CameraRef& camera, Module module, const char* name, FeatureRefPtr& feature);

// ---- Capture (on the camera's first stream) ----

struct FaceFrame {
    std::shared_ptr<void> faceFrame; // the face's Frame
    FrameRefPtr frame; // the runtime's frame inside it
};
// Vimba X's StartContinuousImageAcquisition: the payload size from the
// runtime, the stream's alignment and minimum (bufferCount raised to it);
// makeFrame makes each frame (called with the runtime's lock held: it must
// not call back), sink gets them filled. Logged as on Vimba.
KESTRIK_BRIDGE_API Result startContinuous(const CameraRef& camera, int bufferCount,
    std::shared_ptr<FrameSink> sink,
    const std::function<FaceFrame(uint32_t size, uint32_t alignment)>& makeFrame);
KESTRIK_BRIDGE_API Result stopContinuous(const CameraRef& camera);
// The single calls; logged "AnnounceFrame(<id>, <frame>)",
// "RevokeFrame(<id>, <frame>)", "StartCapture(<id>)", and QueueFrame,
// FlushQueue and EndCapture as on Vimba.
KESTRIK_BRIDGE_API Result announceFrame(
    const CameraRef& camera, const FrameRefPtr& frame, std::shared_ptr<void> faceFrame);
KESTRIK_BRIDGE_API Result revokeFrame(const CameraRef& camera, const FrameRefPtr& frame);
KESTRIK_BRIDGE_API Result queueFrame(const CameraRef& camera, const FrameRefPtr& frame);
KESTRIK_BRIDGE_API Result flushQueue(const CameraRef& camera);
KESTRIK_BRIDGE_API Result startCapture(const CameraRef& camera);
KESTRIK_BRIDGE_API Result endCapture(const CameraRef& camera);

// ---- Settings files ----

// Vimba X's settings record, field by field, and its size as the caller
// passed it.
struct PersistSettings {
    uint32_t persistType = 2; // NoLUT
    uint32_t modulePersistFlags = 0x04; // the remote device
    uint32_t maxIterations = 5;
    uint32_t loggingLevel = 0;
};
inline constexpr uint32_t kPersistAll = 0;
inline constexpr uint32_t kPersistStreamable = 1;
inline constexpr uint32_t kPersistNoLUT = 2;
inline constexpr uint32_t kModuleRemoteDevice = 0x04;
inline constexpr uint32_t kModuleLocalDevice = 0x08;
inline constexpr uint32_t kModuleStreams = 0x10;
// Saves or loads the features of the modules the flags name, of the module
// `from` (the remote device: the flags decide; a stream or the local
// device: that module alone). path is in the file system's encoding
// (UTF-8 here); structSize must be the record's. Logged
// "SaveSettings(<id>, <path>)" and "LoadSettings(<id>, <path>)".
KESTRIK_BRIDGE_API Result saveSettings(const CameraRef& camera, Module from,
    const std::string& path, const PersistSettings* settings, std::size_t structSize);
KESTRIK_BRIDGE_API Result loadSettings(const CameraRef& camera, Module from,
    const std::string& path, const PersistSettings* settings, std::size_t structSize);

// ---- Features (calls logged as on Vimba, by the feature's log name) ----

KESTRIK_BRIDGE_API Result setText(const FeatureRef& feature, const char* value);
KESTRIK_BRIDGE_API Result getText(const FeatureRef& feature, std::string& value);
KESTRIK_BRIDGE_API Result getEntries(const FeatureRef& feature, std::vector<std::string>& names);
KESTRIK_BRIDGE_API Result isValueAvailable(
    const FeatureRef& feature, const char* value, bool& available);
KESTRIK_BRIDGE_API Result getFloat(const FeatureRef& feature, double& value);
KESTRIK_BRIDGE_API Result setFloat(const FeatureRef& feature, double value);
KESTRIK_BRIDGE_API Result floatRange(const FeatureRef& feature, double& minimum, double& maximum);
KESTRIK_BRIDGE_API Result floatIncrement(const FeatureRef& feature, double& increment);
KESTRIK_BRIDGE_API Result getInt(const FeatureRef& feature, int64_t& value);
KESTRIK_BRIDGE_API Result setInt(const FeatureRef& feature, int64_t value);
KESTRIK_BRIDGE_API Result intRange(const FeatureRef& feature, int64_t& minimum, int64_t& maximum);
KESTRIK_BRIDGE_API Result intIncrement(const FeatureRef& feature, int64_t& increment);
KESTRIK_BRIDGE_API Result getBool(const FeatureRef& feature, bool& value);
KESTRIK_BRIDGE_API Result setBool(const FeatureRef& feature, bool value);
KESTRIK_BRIDGE_API Result runCommand(const FeatureRef& feature);
KESTRIK_BRIDGE_API Result isCommandDone(const FeatureRef& feature, bool& done);
KESTRIK_BRIDGE_API Result isReadable(const FeatureRef& feature, bool& readable);
KESTRIK_BRIDGE_API Result isWritable(const FeatureRef& feature, bool& writable);
// Whether settings files hold the feature ("IsStreamable(<name>)").
KESTRIK_BRIDGE_API Result isStreamable(const FeatureRef& feature, bool& streamable);

// ---- Frames (calls logged as on Vimba, by the frame's exposure number) ----

// A frame of bufferSize bytes whose buffer starts on a multiple of
// alignment, not announced; counted by Runtime::liveFrames().
KESTRIK_BRIDGE_API FrameRefPtr newFrame(uint32_t bufferSize, uint32_t alignment);
KESTRIK_BRIDGE_API unsigned char* getBuffer(const FrameRef& frame); // "GetBuffer(<n>)"
KESTRIK_BRIDGE_API uint32_t getBufferSize(const FrameRef& frame); // "GetBufferSize(<n>)"
KESTRIK_BRIDGE_API unsigned char* getImage(const FrameRef& frame);
KESTRIK_BRIDGE_API int getStatus(const FrameRef& frame);
KESTRIK_BRIDGE_API uint32_t getPixelFormat(const FrameRef& frame);
KESTRIK_BRIDGE_API uint32_t getWidth(const FrameRef& frame);
KESTRIK_BRIDGE_API uint32_t getHeight(const FrameRef& frame);
KESTRIK_BRIDGE_API uint32_t getOffsetX(const FrameRef& frame); // "GetOffsetX(<n>)"
KESTRIK_BRIDGE_API uint32_t getOffsetY(const FrameRef& frame); // "GetOffsetY(<n>)"
KESTRIK_BRIDGE_API uint64_t getFrameID(const FrameRef& frame);
KESTRIK_BRIDGE_API uint64_t getTimestamp(const FrameRef& frame);

} // namespace kestrik::sim::bridge

#endif // KESTRIK_SIM_BRIDGE_BRIDGE_H
