// Helpers shared by the tests, the soak and the fuzzer: the status lines the
// plug-in writes, reset timing that costs no real time, the operator with its
// state in view, and the host buffer a camera frame should produce.

#ifndef KESTRIK_TESTS_TESTSUPPORT_H
#define KESTRIK_TESTS_TESTSUPPORT_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Kestrik_TOP.h"
#include "SimRuntime.h"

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
// by a millisecond, and a wait moves it (and the simulated runtime's clock)
// on by the time waited. onWait, when set, runs at the start of each wait.
class FastResetTiming final : public ResetTiming {
public:
    TimePoint Now() override;
    void Wait(std::chrono::milliseconds duration) override;

    std::function<void()> onWait;
    std::vector<std::chrono::milliseconds> waits;

private:
    std::mutex mutex_;
    TimePoint now_{};
};

// The operator with its capture state in view.
class TestableTop : public Kestrik_TOP {
public:
    using CaptureControl::camera;
    using CaptureControl::capturing;
    using CaptureControl::observer;
    using CaptureControl::pixelType;
    using CaptureControl::resetting;
    using Kestrik_TOP::Kestrik_TOP;
};

inline sim::Runtime& simulator() { return sim::Runtime::instance(); }

// A camera that 'step' drives frame by frame.
sim::CameraSpec steppedCamera(bool colour = true);

// The host buffer a frame should produce: the camera's image in the host
// layout of pixelType (an RGB pixel as R, G, B, 255), cut at 1280 x 1024
// pixels, the rest of the buffer left at fill.
std::vector<uint8_t> expectedHostImage(uint64_t frameNumber, uint32_t width, uint32_t height,
    sim::PixelFormat format, int32_t pixelType, uint8_t fill);

// The frame number a camera stamped into the image now in a host buffer.
uint32_t hostFrameNumber(const std::vector<uint8_t>& host, int32_t pixelType);

// Whether every byte of a buffer still holds fill.
bool untouched(const std::vector<uint8_t>& buffer, uint8_t fill);

} // namespace kestrik::test

#endif // KESTRIK_TESTS_TESTSUPPORT_H
