// The simulated runtime's locks while the device acquires, one table of
// feature x lock: each feature is written while the device acquires with its
// lock on (refused with VmbErrorInvalidAccess, the value kept, still refused
// after Close and Open, taken once "AcquisitionStop" has run) and with it off
// (taken at once), every other lock off.

#include <string>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;

enum class Kind { Int, Float, Bool, Text };

struct LockRow {
    const char* name;
    CameraSpec (*camera)();
    bool sim::StreamingLocks::*lock;
    const char* feature;
    Kind kind;
    const char* value; // differs from the camera's value after power-up
    // Written before the start, so that the value fits: "Width" made
    // smaller before "OffsetX" moves, say; may be null.
    const char* before = nullptr;
    VmbInt64_t beforeValue = 0;
};

CameraSpec basicCamera()
{
    CameraSpec spec;
    spec.width = 64;
    spec.height = 48;
    return spec;
}
CameraSpec usbMono() { return CameraSpec::usb(sim::Sensor::Mono); }
CameraSpec gigeMono() { return CameraSpec::gige(sim::Sensor::Mono); }

VmbErrorType write(const CameraPtr& camera, const LockRow& row)
{
    switch (row.kind) {
    case Kind::Int:
        return setInt(camera, row.feature, std::stoll(row.value));
    case Kind::Float:
        return setFloat(camera, row.feature, std::stod(row.value));
    case Kind::Bool:
        return setBool(camera, row.feature, std::string(row.value) == "true");
    default:
        return setText(camera, row.feature, row.value);
    }
}

class SimStreamingLockTest : public SimTest,
                             public ::testing::WithParamInterface<std::tuple<LockRow, bool>> {
protected:
    std::string value() const { return runtime().featureValue(0, std::get<0>(GetParam()).feature); }
};

TEST_P(SimStreamingLockTest, WriteWhileAcquiringFollowsItsLock)
{
    const auto& [row, locked] = GetParam();
    CameraSpec spec = row.camera();
    spec.locks = sim::StreamingLocks{false, false, false, false, false, false, false};
    spec.locks.*row.lock = locked;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    if (row.before != nullptr) {
        ASSERT_EQ(setInt(camera, row.before, row.beforeValue), VmbErrorSuccess);
    }
    const std::string old = value();
    ASSERT_NE(old, row.value);
    start(camera, giveBack);
    ASSERT_TRUE(runtime().deviceAcquiring(0));
    if (!locked) {
        EXPECT_EQ(write(camera, row), VmbErrorSuccess);
        EXPECT_NE(value(), old);
        return;
    }
    EXPECT_EQ(write(camera, row), VmbErrorInvalidAccess);
    EXPECT_EQ(value(), old);
    // Closing leaves the device acquiring, and locked.
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    EXPECT_EQ(write(camera, row), VmbErrorInvalidAccess);
    EXPECT_EQ(value(), old);
    ASSERT_EQ(run(camera, "AcquisitionStop"), VmbErrorSuccess);
    EXPECT_EQ(write(camera, row), VmbErrorSuccess);
    EXPECT_NE(value(), old);
}

using L = sim::StreamingLocks;

const LockRow kRows[] = {
    {"BasicPixelFormat", basicCamera, &L::pixelFormat, "PixelFormat", Kind::Text, "Mono8"},
    {"UsbPixelFormat", usbMono, &L::pixelFormat, "PixelFormat", Kind::Text, "Mono12"},
    {"Width", usbMono, &L::region, "Width", Kind::Int, "320"},
    {"Height", usbMono, &L::region, "Height", Kind::Int, "240"},
    {"OffsetX", usbMono, &L::region, "OffsetX", Kind::Int, "16", "Width", 640},
    {"OffsetY", usbMono, &L::region, "OffsetY", Kind::Int, "16", "Height", 480},
    {"BinningHorizontal", usbMono, &L::binning, "BinningHorizontal", Kind::Int, "2"},
    {"BinningVertical", usbMono, &L::binning, "BinningVertical", Kind::Int, "2"},
    {"UsbFrameRateEnable", usbMono, &L::frameRateEnable, "AcquisitionFrameRateEnable", Kind::Bool,
        "true"},
    {"UsbFrameRate", usbMono, &L::frameRate, "AcquisitionFrameRate", Kind::Float, "20"},
    {"GigEFrameRate", gigeMono, &L::frameRate, "AcquisitionFrameRateAbs", Kind::Float, "20"},
    {"UsbTriggerMode", usbMono, &L::triggerMode, "TriggerMode", Kind::Text, "On"},
    {"GigETriggerMode", gigeMono, &L::triggerMode, "TriggerMode", Kind::Text, "On"},
    {"UsbTriggerSource", usbMono, &L::triggerSource, "TriggerSource", Kind::Text, "Line1"},
    {"GigETriggerSource", gigeMono, &L::triggerSource, "TriggerSource", Kind::Text, "Line1"},
    {"TriggerActivation", usbMono, &L::triggerSource, "TriggerActivation", Kind::Text,
        "FallingEdge"},
};

INSTANTIATE_TEST_SUITE_P(Features, SimStreamingLockTest,
    ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<LockRow, bool>>& row) {
        return std::string(std::get<0>(row.param).name)
            + (std::get<1>(row.param) ? "Locked" : "Unlocked");
    });

} // namespace
} // namespace kestrik::test
