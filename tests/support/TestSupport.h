// Helpers shared by the tests, the soak and the fuzzer: the status lines the
// plug-in writes, reset timing that costs no real time, the operator with its
// state in view, a host node for it, and the picture the host should show for
// a camera frame.

#ifndef KESTRIK_TESTS_SUPPORT_TESTSUPPORT_H
#define KESTRIK_TESTS_SUPPORT_TESTSUPPORT_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Kestrik_TOP.h"
#include "Parameters.h"
#include "camera/sim/control/SimRuntime.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::test {

using Lines = std::vector<std::string>;

// Collects what is written to std::cout while it lives.
class StatusCapture {
public:
    StatusCapture();
    ~StatusCapture();
    StatusCapture(const StatusCapture&) = delete;
    StatusCapture& operator=(const StatusCapture&) = delete;

    // The lines written since the last call.
    Lines take();

private:
    std::stringstream stream_;
    std::streambuf* previous_;
    std::size_t consumed_ = 0;
};

// Reset timing that costs no real time: every look at the clock moves it on
// by a millisecond, and a pause moves it (and the simulated runtime's clock)
// on by the time paused. A pause ends at once, interrupted or not.
//
// The hooks run on the reset's worker thread: onPause at the start of every
// pause (a poll's, kResetPollInterval, or the wait before the restart,
// kResetWait), with its duration and interruption; onWait at the start of
// the wait before the restart only.
class FastResetTiming final : public ResetTiming {
public:
    TimePoint Now() override;
    bool Pause(std::chrono::milliseconds duration, Interruption& interruption) override;
    // Moves the clock on, as time passing between two cooks would.
    void advance(std::chrono::milliseconds by);

    std::function<void(std::chrono::milliseconds, Interruption&)> onPause;
    std::function<void()> onWait;
    // The waits before a restart, and the other pauses (between polls of a
    // command), so far.
    // Written by the worker; read once the reset has ended.
    std::vector<std::chrono::milliseconds> waits;
    int pollPauses = 0;

private:
    std::mutex mutex_;
    TimePoint now_{};
};

// Holds a device reset at its first pause of the given duration (between two
// polls of the reset command, kResetPollInterval, or in the wait before the
// restart, kResetWait) until released or interrupted, by way of the timing's
// onPause, which it takes over for its life.
class ResetHold {
public:
    explicit ResetHold(
        FastResetTiming& timing, std::chrono::milliseconds at = kestrik::kResetPollInterval);
    ~ResetHold();
    ResetHold(const ResetHold&) = delete;
    ResetHold& operator=(const ResetHold&) = delete;

    // Returns once a reset's worker waits at the hold.
    void waitUntilHeld();
    // Lets the held reset, and every later pause, go on.
    void release();

private:
    FastResetTiming& timing_;
    const std::chrono::milliseconds at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// The operator of the interface under test, with its capture state in view.
class TestableTop : public Kestrik_TOP {
public:
#if KESTRIK_HOST_INTERFACE >= 11
    TestableTop(const TD::OP_NodeInfo* info, TD::TOP_Context* context, ResetTiming& timing)
        : Kestrik_TOP(info, context, timing)
    { }
#else
    TestableTop(const OP_NodeInfo* info, ResetTiming& timing)
        : Kestrik_TOP(info, timing)
    { }
#endif

    bool capturing() { return node.Session().Capturing(); }
    bool resetting() { return node.Session().Resetting(); }
    int32_t pixelType() const { return node.Session().PixelType(); }
    vmb::shared_ptr<FrameObserver> observer() { return node.Session().Observer(); }
    CaptureSession& captureSession() { return node.Session(); }
#if KESTRIK_HOST_INTERFACE >= 11
    // The signal that wakes the copy thread; its Cancelled() tells that the
    // instance's destruction has begun.
    std::shared_ptr<FrameSignal> copySignal() const { return frameSignal; }
#endif

    // Returns once what the node does with frames off the host's thread is
    // done for every frame that arrived before the call: interface 11's
    // copier has copied each it had room for (at most ten seconds; false
    // when it took longer). Interface 10 has no such thread.
    bool settle();
};

// The host interface of the operator under test.
inline constexpr int kInterface = KESTRIK_HOST_INTERFACE;

inline sim::Runtime& simulator() { return sim::Runtime::instance(); }

// What the camera API under test gives: the first on Vimba, the second on
// Vimba X, where the two differ as the facts of each say (Vimba X keeps
// features on the camera's stream and local device, and names its own
// results).
template <class T> T byApi(T vimba, T vimbaX) { return kCameraApiVmbCpp ? vimbaX : vimba; }
inline std::vector<std::string> byApi(
    std::vector<std::string> vimba, std::vector<std::string> vimbaX)
{
    return kCameraApiVmbCpp ? vimbaX : vimba;
}

// A stream feature as the runtime's log names its calls: the plain name on
// Vimba, "Stream." and the name on Vimba X.
inline std::string streamFeature(const std::string& name)
{
    return (kCameraApiVmbCpp ? "Stream." : "") + name;
}

// The calls of a camera's close after a start: on Vimba X the local
// device's "DeviceTimestampFrequency", read at the start, refuses its
// unregistering once the camera is closed.
inline std::vector<std::string> closeCalls(const std::string& id = "DEV_SIM0")
{
    return byApi({"Close(" + id + ")"},
        {"Close(" + id + ")",
            "FeatureInvalidationUnregister(LocalDevice.DeviceTimestampFrequency) refused"});
}

// Writes a settings file at path in the simulated runtime's format for the
// camera API under test, from "key = value" lines (the keys "model" and
// "id", the rest features, in order): those lines on Vimba; on Vimba X the
// runtime's XML, the features in the remote device's section. The path as
// text.
std::string writeSettingsFile(const std::string& path, const std::vector<std::string>& lines);
// How the runtime logs a settings file's load: the call's name and "(".
inline const char* const kLoadSettingsCall
    = kCameraApiVmbCpp ? "LoadSettings(" : "LoadCameraSettings(";

// The warning of an open refused because another program holds the camera
// (CameraSpec::openInAnotherProgram): Vimba answers -6 (access refused),
// Vimba X -27 (in use).
inline const char* const kOpenElsewhereLine = kCameraApiVmbCpp
    ? "Cannot open camera: -27, in use (the camera is open in another program)"
    : "Cannot open camera: -6, access refused (the camera is open in another program)";

// A camera that 'step' drives frame by frame.
sim::CameraSpec steppedCamera(bool colour = true);

// A host node whose instances are TestableTop objects made in-process with
// the given timing (borrowed for the node's life). Each cook settles the
// instance (see TestableTop::settle) before execute, after the options' own
// beforeCall: a frame that arrived before the cook is ready for it, as on a
// host whose cooks come a frame's time apart.
std::unique_ptr<host::HostEmulator> testableNode(
    ResetTiming& timing, host::HostOptions options = {});

// The node's instance, or null.
TestableTop* testable(const host::HostEmulator& node);

// The picture the host should show for a camera frame, top row first: the
// camera's image anchored at the top-left corner, cut where the host's
// picture ends, the rest black (alpha 255 in RGBA); an "RGB8Packed" pixel as
// R, G, B, 255 (RGBA8Fixed), a "Mono8" byte as it is (R8Fixed).
struct ExpectedPicture {
    int32_t width = 0;
    int32_t height = 0;
    OP_CPUMemPixelType pixelType = OP_CPUMemPixelType::RGBA8Fixed;
    std::vector<uint8_t> bytes;
};

ExpectedPicture expectedPicture(uint64_t frameNumber, uint32_t cameraWidth, uint32_t cameraHeight,
    sim::PixelFormat format, int32_t hostWidth = 1280, int32_t hostHeight = 1024);

// "" when the host shows exactly the expected picture; otherwise what
// differs (size, pixel type, the first differing pixel and how many differ,
// whether it shows poison).
std::string pictureDifference(const host::ShownPicture& shown, const ExpectedPicture& expected);

// Whether a frame layout is one of the 8-bit Bayer mosaics.
bool isBayer(sim::PixelFormat format);

// "" when every pixel of a Bayer camera's picture shows, in the channel its
// site holds, the raw sample the camera sent there, with alpha 255, and the
// rest of the host's picture is black: what a demosaic keeps exactly,
// whatever it makes of the other two channels.
std::string bayerSitesDifference(const host::ShownPicture& shown, uint64_t frameNumber,
    uint32_t width, uint32_t height, sim::PixelFormat format);

// The frame number the camera stamped into the top-left of its image, read
// from what the host shows; nothing when it cannot hold one.
std::optional<uint32_t> shownFrameNumber(const host::ShownPicture& shown);

} // namespace kestrik::test

#endif // KESTRIK_TESTS_SUPPORT_TESTSUPPORT_H
