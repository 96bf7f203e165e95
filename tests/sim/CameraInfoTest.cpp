// What a simulated camera tells of itself: its model, serial number and
// transport without an open, the serial number feature of each family, and
// the frame clock its frames are stamped with.

#include <chrono>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::StepResult;
using SimCameraInfoTest = SimTest;

// The serial number is not part of a row, because the test gives every camera the same one.
struct NamesCase {
    const char* name;
    CameraSpec spec;
    const char* model;
    VmbInterfaceType interfaceType;
    const char* serialFeature; // null: none (Basic)
};

class SimCameraNamesTest : public SimTest, public ::testing::WithParamInterface<NamesCase> { };

TEST_P(SimCameraNamesTest, ListedCameraTellsItsNamesWithoutAnOpen)
{
    const NamesCase& c = GetParam();
    CameraSpec spec = c.spec;
    // Set on a copy, as the parameter is const and belongs to the table.
    spec.serialNumber = "50-0503312345";
    runtime().addCamera(spec);
    CameraPtr camera = firstCamera();
    std::string model;
    std::string serial;
    VmbInterfaceType interfaceType = VmbInterfaceUnknown;
    ASSERT_EQ(camera->GetModel(model), VmbErrorSuccess);
    ASSERT_EQ(camera->GetSerialNumber(serial), VmbErrorSuccess);
    ASSERT_EQ(camera->GetInterfaceType(interfaceType), VmbErrorSuccess);
    EXPECT_EQ(model, c.model);
    EXPECT_EQ(serial, "50-0503312345");
    EXPECT_EQ(interfaceType, c.interfaceType);
    EXPECT_FALSE(runtime().isOpen(0));
    // The test looks for single entries instead of comparing the whole log, so the order of the
    // queries is left open.
    const std::vector<std::string> calls = runtime().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GetModel(DEV_SIM0)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GetInterfaceType(DEV_SIM0)"), calls.end());

    // The basic camera has no serial number feature to look up, so its row is done once the names
    // are checked.
    if (c.serialFeature == nullptr) {
        return;
    }
    // The names above came from the list alone; features need an open camera.
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    std::string value;
    const FeaturePtr found = feature(camera, c.serialFeature);
    ASSERT_EQ(found->GetValue(value), VmbErrorSuccess);
    EXPECT_EQ(value, "50-0503312345");
    EXPECT_EQ(found->SetValue("1"), VmbErrorInvalidAccess); // read only
    // The feature must agree with what GetModel gave before the open.
    ASSERT_EQ(feature(camera, "DeviceModelName")->GetValue(value), VmbErrorSuccess);
    EXPECT_EQ(value, c.model);
}

// Takes the spec by value and returns it, so that a changed copy can be written inside the table's
// initializer.
CameraSpec named(CameraSpec spec, const char* model)
{
    spec.model = model;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(Families, SimCameraNamesTest,
    ::testing::Values(
        NamesCase{"Basic", CameraSpec(), "Simulated Camera", VmbInterfaceEthernet, nullptr},
        NamesCase{"GigE", named(CameraSpec::gige(), "Manta G-125B"), "Manta G-125B",
            VmbInterfaceEthernet, "DeviceID"},
        NamesCase{
            "Usb", CameraSpec::usb(), "Simulated USB Mono", VmbInterfaceUsb, "DeviceSerialNumber"}),
    CaseName());

// The expected value is the clock's frequency times 0.008 s: at 125 MHz that is 1000000 ticks.
struct ClockCase {
    const char* name;
    CameraSpec spec;
    VmbUint64_t ticksIn8ms;
};

class SimFrameClockTest : public SimTest, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(SimFrameClockTest, FramesAreStampedByTheCamerasClockFromPowerUp)
{
    const ClockCase& c = GetParam();
    CameraSpec spec = c.spec;
    spec.width = 64;
    spec.height = 48;
    // Must equal the time the clock is advanced after the reset, or the device would not be back
    // for the new lookup.
    spec.offlineAfterReset = 100ms;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame, 4);
    // Time passes only where the test advances it. Adding, opening and starting the camera take
    // none, so the first image comes exactly 8 ms after power-up.
    runtime().advanceClock(8ms);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    runtime().advanceClock(8ms);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const std::vector<FramePtr> frames = observer->kept();
    ASSERT_EQ(frames.size(), 2U);
    VmbUint64_t first = 0;
    VmbUint64_t second = 0;
    // Starts at a value other than the expected 1, so that an ID never written cannot pass.
    VmbUint64_t id = 9;
    ASSERT_EQ(frames[0]->GetTimestamp(first), VmbErrorSuccess);
    ASSERT_EQ(frames[1]->GetTimestamp(second), VmbErrorSuccess);
    ASSERT_EQ(frames[1]->GetFrameID(id), VmbErrorSuccess);
    EXPECT_EQ(first, c.ticksIn8ms);
    // Stamps count from power-up and not from the frame before, so the second one, at 16 ms, is
    // twice the first.
    EXPECT_EQ(second, 2 * c.ticksIn8ms);
    EXPECT_EQ(id, 1U);
    observer->dropKept();

    // A reset restarts the clock when the device is back.
    ASSERT_EQ(run(camera, "DeviceReset"), VmbErrorSuccess);
    runtime().advanceClock(100ms);
    CameraPtrVector cameras;
    // The camera has to be fetched again: once the device is back, the list gives a new object for
    // it.
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 1U);
    ASSERT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);
    TestObserver* again = start(cameras[0], keepFrame);
    runtime().advanceClock(8ms);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(again->kept().front()->GetTimestamp(first), VmbErrorSuccess);
    // Only 8 ms have passed since the device came back. Had the clock run on through the reset,
    // the stamp would stand for 16 + 100 + 8 = 124 ms.
    EXPECT_EQ(first, c.ticksIn8ms);
}

// A GigE camera whose timestamps advance hz times a second.
CameraSpec ticking(uint64_t hz)
{
    CameraSpec spec = CameraSpec::gige();
    spec.timestampTickFrequency = hz;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(Clocks, SimFrameClockTest,
    ::testing::Values(ClockCase{"GigEAtOneGigahertz", ticking(1000000000), 8000000},
        ClockCase{"GigEAt125Megahertz", ticking(125000000), 1000000},
        // USB cameras count nanoseconds whatever the spec's tick frequency.
        ClockCase{"UsbInNanoseconds",
            [] {
                CameraSpec spec = CameraSpec::usb();
                // Set on purpose to a rate that must have no effect: if it were used, 8 ms would
                // give 1000000 ticks and not the expected 8000000.
                spec.timestampTickFrequency = 125000000;
                return spec;
            }(),
            8000000}),
    CaseName());

TEST_F(SimCameraInfoTest, GigETickFrequencyIsAReadOnlyFeature)
{
    runtime().addCamera(ticking(125000000));
    CameraPtr camera = openCamera();
    EXPECT_EQ(intOf(camera, "GevTimestampTickFrequency"), 125000000);
    // Writes the value the feature already has, so the refusal is about access and cannot be about
    // the range.
    EXPECT_EQ(setInt(camera, "GevTimestampTickFrequency", 125000000), VmbErrorInvalidAccess);
}

} // namespace
} // namespace kestrik::test
