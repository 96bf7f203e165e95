// Control interface of the simulated camera runtime.
//
// The simulated runtime implements the camera API declared under
// camera/include (AVT::VmbAPI) in a library of its own, in place of the
// vendor's. Tests and tools script it through this interface: which cameras
// the list holds, how they behave and fail, and what the plug-in did to them.
// The plug-in never includes this header.
//
// Thread context: every function may be called from any thread. step() blocks
// until the camera thread has handled the frame; all others return at once.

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

enum class PixelFormat { Rgb8Packed, Mono8 };

// Bytes per pixel of a camera pixel format: 3 or 1.
KESTRIK_SIM_API std::size_t bytesPerPixel(PixelFormat format);

// What the "DeviceReset" command does once run.
enum class ResetBehaviour {
    Completes, // IsCommandDone reports done after pollsUntilDone questions
    NeverDone, // IsCommandDone succeeds but never reports done
    Errors, // IsCommandDone answers VmbErrorIO, never done
};

// Faults of one frame, for step().
struct FrameFault {
    VmbFrameStatusType status = VmbFrameStatusComplete;
    VmbErrorType statusQuery = VmbErrorSuccess; // result of GetReceiveStatus
    VmbErrorType imageQuery = VmbErrorSuccess; // result of GetImage
    uint32_t width = 0; // 0: the camera's own size
    uint32_t height = 0;
};

// Shares of free-running frames that arrive with a fault, each 0 to 1.
struct FrameFaultRates {
    double incomplete = 0.0;
    double statusQueryFails = 0.0;
    double imageQueryFails = 0.0;
};

// One virtual camera. Every field may be changed while the camera runs
// (configure()); a change takes effect from the next call or frame.
struct CameraSpec {
    std::string id;
    uint32_t width = 1280;
    uint32_t height = 1024;
    bool acceptsRgb8Packed = true; // false: "PixelFormat" accepts "Mono8" only
    bool hasDeviceReset = true; // false: no "DeviceReset" feature
    double frameRate = 0.0; // frames a second; 0: frames come only from step()
    FrameFaultRates faultRates;
    uint32_t seed = 1; // of the free-running fault draws
    VmbErrorType openResult = VmbErrorSuccess;
    VmbErrorType startResult = VmbErrorSuccess; // of StartContinuousImageAcquisition
    ResetBehaviour resetBehaviour = ResetBehaviour::Completes;
    int pollsUntilDone = 2;
    // After "DeviceReset" runs, the device leaves the list for this long and its
    // stream delivers no more frames.
    std::chrono::milliseconds offlineAfterReset{0};
};

// Frame counts of one camera over the runtime's life (until reset()).
struct CameraCounts {
    uint64_t produced = 0; // exposures: delivered + dropped
    uint64_t delivered = 0; // notifications made to the observer
    uint64_t givenBack = 0; // frames queued back with QueueFrame
    uint64_t dropped = 0; // exposures with no frame queued
};

enum class StepResult {
    Delivered, // a frame went to the observer and its notification returned
    Dropped, // no frame was queued: the camera starved
    DeviceGone, // the device is unplugged, resetting or offline: nothing produced
    NotAcquiring, // no acquisition runs on this camera
};

class KESTRIK_SIM_API Runtime {
public:
    static Runtime& instance();

    // Back to a runtime with no cameras, no faults, an empty call log, zero
    // counts and the real clock. Ends every acquisition still running.
    void reset();

    // Faults of the system object.
    void setStartupResult(VmbErrorType result);
    void setListResult(VmbErrorType result); // of GetCameras

    // Appends a camera to the list; returns its index. An empty id becomes
    // "DEV_SIM<index>".
    std::size_t addCamera(CameraSpec spec);
    std::size_t cameraCount() const;
    // Changes a camera's behaviour while it may be running.
    void configure(std::size_t camera, const std::function<void(CameraSpec&)>& change);
    CameraSpec spec(std::size_t camera) const;

    // Takes a camera off the list, as if its cable were pulled, and back.
    // While unplugged, its stream delivers nothing and opening it fails.
    void unplug(std::size_t camera);
    void plug(std::size_t camera);

    // Has the camera thread expose one frame and hand it to the observer;
    // returns once the notification has returned. For cameras with frame rate
    // 0. One stepping thread per camera.
    StepResult step(std::size_t camera, const FrameFault& fault = FrameFault());

    // What can be observed.
    CameraCounts counts(std::size_t camera) const;
    bool isOpen(std::size_t camera) const;
    bool isAcquiring(std::size_t camera) const;
    PixelFormat pixelFormat(std::size_t camera) const;
    int framesQueued(std::size_t camera) const; // frames in the camera's input queue
    // Frames of the running acquisition (its thread has not been ended) that
    // are neither queued nor in the camera thread's hands: those the
    // observer holds. 0 when no acquisition runs.
    int framesOutside(std::size_t camera) const;
    // When the camera thread handed a frame to the observer, for the last 256
    // frames; false when the frame is not among them or was never handed over.
    bool arrivalTime(std::size_t camera, uint64_t frameNumber,
        std::chrono::steady_clock::time_point& when) const;
    int startupCount() const; // Startup calls not yet shut down

    // Live objects of the API in the whole process.
    static int liveFrames();
    static int liveObservers();

    // The calls made on the API, in order, e.g. "Open(DEV_SIM0, 1)". Runs of
    // IsCommandDone collapse into one entry. Calls on frames ("QueueFrame",
    // "GetReceiveStatus", "GetImageSize", "GetImage") are logged only while
    // frame-call logging is on (the default).
    std::vector<std::string> calls() const;
    void clearCalls();
    void setLogFrameCalls(bool on);
    uint64_t commandDonePolls() const;

    // The runtime's clock, which times offline periods. Manual: it moves only
    // by advanceClock().
    void useManualClock();
    void advanceClock(std::chrono::milliseconds by);

    // The picture a camera produces: colour bars with low-bit texture, a
    // white square that moves with the frame number, and the frame number in
    // the image's first four bytes (little endian). Writes width * height *
    // bytesPerPixel(format) bytes.
    static void renderFrame(
        uint64_t frameNumber, uint32_t width, uint32_t height, PixelFormat format, uint8_t* out);
    // The frame number stamped into an image by renderFrame.
    static uint32_t frameNumberOf(const uint8_t* image);

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

private:
    Runtime() = default;
    ~Runtime() = default;
};

} // namespace kestrik::sim

#endif // KESTRIK_SIM_SIMRUNTIME_H
