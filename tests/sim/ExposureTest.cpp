// The exposure and gain of a simulated device: which features a camera has
// under which names, ranges, increments and the values they take, the auto
// modes, writes while acquiring and inside a notification, a device that
// refuses writes, a reset, and the call log.

#include <cmath>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::StepResult;
using ExposureTest = SimTest;

// Each test adds a CameraSpec to the simulated runtime, opens the camera, drives its exposure and
// gain through the feature objects, and then checks the outcome twice: through the feature itself
// and through the runtime's own view of device 0. The camera has to be added before it is opened,
// since the opened camera answers from that spec. The parameterised tests share one body for
// exposure and gain, and a Quantity picks which pair of runtime getters belongs to the feature
// under test. Frames and time advance where a test calls for them, by step and advanceClock, so
// the checks that follow need no waiting.
enum class Quantity { Exposure, Gain };

// Asks the runtime and not the feature, so a test can tell a write that was refused from one that
// returned an error but still changed the device.
double deviceValue(Quantity quantity)
{
    return quantity == Quantity::Exposure ? runtime().exposureTime(0) : runtime().gain(0);
}

std::string deviceAuto(Quantity quantity)
{
    return quantity == Quantity::Exposure ? runtime().exposureAuto(0) : runtime().gainAuto(0);
}

// The start value of -1.0 lies outside the default ranges of exposure and gain, so a read that
// leaves the output alone cannot pass for a real value. The failed expectation is recorded here
// and the calling test carries on.
double readValue(const FeaturePtr& feature)
{
    double value = -1.0;
    EXPECT_EQ(feature->GetValue(value), VmbErrorSuccess);
    return value;
}

// Same pattern as readValue for features that hold text; a failed read that leaves the output
// alone gives an empty string, which matches no mode name.
std::string readText(const FeaturePtr& feature)
{
    std::string value;
    EXPECT_EQ(feature->GetValue(value), VmbErrorSuccess);
    return value;
}

// ---- Which features a camera has -------------------------------------------------

enum class Kind { Sfnc, OlderGigE, NoExposure, NoGain, NoAutoModes };

struct LookupCase {
    const char* name;
    // Selects the one change the test makes to the small camera's spec; the expectations
    // themselves stand in the list below.
    Kind kind;
    std::vector<std::string> found; // of the five names, in their order
};

class ExposureLookupTest : public SimTest, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(ExposureLookupTest, FindsExactlyTheFeaturesTheCameraHas)
{
    sim::CameraSpec spec = smallCamera();
    // Each kind departs from the small camera in a single property, so a difference in the
    // features found can only come from that property. Sfnc changes nothing and is the baseline.
    switch (GetParam().kind) {
    case Kind::Sfnc:
        break;
    case Kind::OlderGigE:
        spec.exposureName = sim::ExposureName::ExposureTimeAbs;
        break;
    case Kind::NoExposure:
        spec.exposureName = sim::ExposureName::None;
        break;
    case Kind::NoGain:
        spec.hasGain = false;
        break;
    case Kind::NoAutoModes:
        spec.hasAutoModes = false;
        break;
    }
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // Names are collected in the order of the loop below, and the final comparison is between
    // ordered lists, so an expected list written in another order would fail.
    std::vector<std::string> found;
    for (const char* name :
        {"ExposureTime", "ExposureTimeAbs", "Gain", "ExposureAuto", "GainAuto"}) {
        FeaturePtr feature;
        const VmbErrorType result = camera->GetFeatureByName(name, feature);
        if (result == VmbErrorSuccess) {
            found.push_back(name);
        } else {
            // A feature the camera lacks has to answer NotFound; another error would mean the
            // lookup failed for a different reason than absence.
            EXPECT_EQ(result, VmbErrorNotFound) << name;
        }
    }
    // Comparing the whole list also catches a feature that is there but should not be. The
    // OlderGigE camera, for example, must have ExposureTimeAbs and must not answer to ExposureTime
    // as well.
    EXPECT_EQ(found, GetParam().found);
}

// The older camera renames only the exposure value: its auto feature is still found as
// ExposureAuto, beside ExposureTimeAbs.
INSTANTIATE_TEST_SUITE_P(Cameras, ExposureLookupTest,
    ::testing::Values(
        LookupCase{"Sfnc", Kind::Sfnc, {"ExposureTime", "Gain", "ExposureAuto", "GainAuto"}},
        LookupCase{
            "OlderGigE", Kind::OlderGigE, {"ExposureTimeAbs", "Gain", "ExposureAuto", "GainAuto"}},
        // An auto feature only beside its value.
        LookupCase{"NoExposure", Kind::NoExposure, {"Gain", "GainAuto"}},
        LookupCase{"NoGain", Kind::NoGain, {"ExposureTime", "ExposureAuto"}},
        LookupCase{"NoAutoModes", Kind::NoAutoModes, {"ExposureTime", "Gain"}}),
    CaseName());

// ---- Ranges, increments and values ---------------------------------------------

struct ValueCase {
    const char* name;
    Quantity quantity;
    const char* feature;
    sim::ExposureName exposureName;
    // The test does not write these limits into the spec, it compares the camera's answers with
    // them. A change to the defaults therefore has to be repeated in the table.
    sim::FloatLimits limits; // the defaults of CameraSpec
    double start; // likewise
};

class FloatValueTest : public SimTest, public ::testing::WithParamInterface<ValueCase> { };

TEST_P(FloatValueTest, AnswersRangeAndIncrementAndTakesOnlyValuesOnTheGridWithinTheRange)
{
    const ValueCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    // The gain case passes the ordinary exposure name here, because the field has to hold
    // something even when exposure is not what is tested.
    spec.exposureName = c.exposureName;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr value = feature(camera, c.feature);
    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 0.0;
    // These are assertions because the values written further down are derived from the same
    // limits and would mean little if the camera could not report them.
    ASSERT_EQ(value->GetRange(minimum, maximum), VmbErrorSuccess);
    ASSERT_EQ(value->GetIncrement(increment), VmbErrorSuccess);
    EXPECT_EQ(minimum, c.limits.minimum);
    EXPECT_EQ(maximum, c.limits.maximum);
    EXPECT_EQ(increment, c.limits.increment);
    EXPECT_EQ(readValue(value), c.start);
    // The auto mode has to be off at the start, since a continuous one would refuse the writes
    // below with a different error.
    EXPECT_EQ(deviceAuto(c.quantity), "Off");

    // For exposure the refused values come to 9, 1000001, 12.5 and NaN; for gain to about -0.1,
    // 24.1, 0.25 and NaN. NaN needs its own entry because it compares false with both bounds, so a
    // check that only asks whether a value is below or above the range would let it through.
    const double step = c.limits.increment;
    // Refused: below, above, between two steps. The value stays.
    for (const double refused : {c.limits.minimum - step, c.limits.maximum + step,
             c.limits.minimum + 2.5 * step, std::nan("")}) {
        EXPECT_EQ(value->SetValue(refused), VmbErrorInvalidValue) << refused;
        // Comparing with the start value works only while nothing has been accepted yet, so the
        // refused values must come before the accepted ones.
        EXPECT_EQ(deviceValue(c.quantity), c.start);
    }
    // Taken: both ends, and a step computed as the plug-in computes it.
    const double onGrid = c.limits.minimum + 7 * step;
    // The seventh step is 17 for exposure. For gain it is 0.7000000000000001, and as the
    // comparisons below are exact, a device that snapped it to 0.7 would fail.
    for (const double taken : {c.limits.minimum, c.limits.maximum, onGrid}) {
        EXPECT_EQ(value->SetValue(taken), VmbErrorSuccess) << taken;
        EXPECT_EQ(deviceValue(c.quantity), taken);
        EXPECT_EQ(readValue(value), taken);
    }
}

INSTANTIATE_TEST_SUITE_P(Features, FloatValueTest,
    ::testing::Values(ValueCase{"ExposureTime", Quantity::Exposure, "ExposureTime",
                          sim::ExposureName::ExposureTime, {10.0, 1000000.0, 1.0}, 10000.0},
        ValueCase{"ExposureTimeAbs", Quantity::Exposure, "ExposureTimeAbs",
            sim::ExposureName::ExposureTimeAbs, {10.0, 1000000.0, 1.0}, 10000.0},
        // A decimal increment: 0.1 * 7 is not exactly 0.7.
        ValueCase{"Gain", Quantity::Gain, "Gain", sim::ExposureName::ExposureTime, {0.0, 24.0, 0.1},
            0.0}),
    CaseName());

TEST_F(ExposureTest, FeatureWithoutIncrementAnswersAnErrorAndTakesAnyValueInRange)
{
    sim::CameraSpec spec = smallCamera();
    // An increment of zero means the feature has no grid at all, and the range may start below
    // zero.
    spec.gainLimits = {-3.0, 12.0, 0.0};
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr gain = feature(camera, "Gain");
    double increment = -1.0;
    EXPECT_EQ(gain->GetIncrement(increment), VmbErrorNotSupported);
    // The failed call must leave the caller's variable as it was, which the odd start value makes
    // visible.
    EXPECT_EQ(increment, -1.0);
    // Any grid would be likely to reject 1.2345, so taking it unchanged shows that only the range
    // is checked. The 12.01 below is just past the upper limit of 12.
    EXPECT_EQ(gain->SetValue(1.2345), VmbErrorSuccess);
    EXPECT_EQ(runtime().gain(0), 1.2345);
    EXPECT_EQ(gain->SetValue(12.01), VmbErrorInvalidValue);
}

// ---- Auto modes -------------------------------------------------------------------

struct AutoCase {
    const char* name;
    Quantity quantity;
    const char* value;
    const char* mode;
    // What the auto mode settles on with the spec's defaults. It must differ from the starting
    // value, or the tests could not see the adjustment.
    double autoValue; // of CameraSpec
};

class AutoModeTest : public SimTest, public ::testing::WithParamInterface<AutoCase> { };

TEST_P(AutoModeTest, ContinuousAdjustsTheValueByItselfAndLocksItUntilOff)
{
    const AutoCase& c = GetParam();
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr value = feature(camera, c.value);
    const FeaturePtr mode = feature(camera, c.mode);
    // Read before the mode changes: it is the value that is later written back to try the lock,
    // and it is known to be in range.
    const double initial = readValue(value);
    EXPECT_EQ(readText(mode), "Off");

    ASSERT_EQ(mode->SetValue("Continuous"), VmbErrorSuccess);
    EXPECT_EQ(readText(mode), "Continuous");
    EXPECT_EQ(deviceAuto(c.quantity), "Continuous");
    // No frame has been stepped yet, so the value moves with the write of the mode itself and not
    // with the next frame.
    EXPECT_EQ(readValue(value), c.autoValue);
    // Guards the test and not the device: if both numbers were equal, the check above would pass
    // without any adjustment.
    EXPECT_NE(c.autoValue, initial);
    // The value written was valid a moment ago, so the refusal can only come from the lock, and
    // its code differs from the InvalidValue of a bad number.
    EXPECT_EQ(value->SetValue(initial), VmbErrorInvalidAccess);
    EXPECT_EQ(deviceValue(c.quantity), c.autoValue);

    // It keeps adjusting at every frame: where it goes is clamped to the range.
    runtime().configure(0, [](sim::CameraSpec& spec) {
        // Both targets are set so that one body serves both cases. 1e9 is far beyond either
        // maximum, so exposure should stop at 1000000 and gain at 24.
        spec.exposureAutoValue = 1e9;
        spec.gainAutoValue = 1e9;
    });
    start(camera, giveBack);
    // The changed target takes effect with this frame; the read after it compares with the maximum
    // the feature reports.
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    double minimum = 0.0;
    double maximum = 0.0;
    ASSERT_EQ(value->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(readValue(value), maximum);

    ASSERT_EQ(mode->SetValue("Off"), VmbErrorSuccess);
    // The minimum is far from where the auto mode left the value, so if the mode were still
    // working, the next frame would move it away and the last check would fail.
    EXPECT_EQ(value->SetValue(minimum), VmbErrorSuccess);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(readValue(value), minimum);
}

TEST_P(AutoModeTest, OnceAdjustsOnceAndGoesBackToOff)
{
    const AutoCase& c = GetParam();
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr value = feature(camera, c.value);
    const FeaturePtr mode = feature(camera, c.mode);
    const double initial = readValue(value);

    ASSERT_EQ(mode->SetValue("Once"), VmbErrorSuccess);
    // The device has gone back to Off by the time the write returns, so Once is not seen when the
    // mode is read.
    EXPECT_EQ(readText(mode), "Off");
    EXPECT_EQ(readValue(value), c.autoValue);
    // Writing the old value back succeeds at once, which shows that Once leaves no lock behind,
    // unlike Continuous.
    EXPECT_EQ(value->SetValue(initial), VmbErrorSuccess);
    EXPECT_EQ(deviceValue(c.quantity), initial);
    // An unknown mode name is a bad value, not a bad access, and the mode stays as it was.
    EXPECT_EQ(mode->SetValue("Sometimes"), VmbErrorInvalidValue);
    EXPECT_EQ(deviceAuto(c.quantity), "Off");
}

INSTANTIATE_TEST_SUITE_P(Features, AutoModeTest,
    ::testing::Values(
        AutoCase{"Exposure", Quantity::Exposure, "ExposureTime", "ExposureAuto", 20000.0},
        AutoCase{"Gain", Quantity::Gain, "Gain", "GainAuto", 6.0}),
    CaseName());

// ---- When writes are taken -------------------------------------------------------

TEST_F(ExposureTest, WritesAreTakenWhileTheDeviceAcquires)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    // Without this the writes below might run on an idle device and prove nothing about
    // acquisition.
    ASSERT_TRUE(runtime().deviceAcquiring(0));
    EXPECT_EQ(feature(camera, "ExposureTime")->SetValue(1234.0), VmbErrorSuccess);
    EXPECT_EQ(feature(camera, "Gain")->SetValue(2.5), VmbErrorSuccess);
    // Comes after the gain write on purpose: a continuous auto gain locks the gain, and the 2.5
    // would then be refused.
    EXPECT_EQ(feature(camera, "GainAuto")->SetValue("Continuous"), VmbErrorSuccess);
    // Unlike the format.
    EXPECT_EQ(feature(camera, "PixelFormat")->SetValue("Mono8"), VmbErrorInvalidAccess);
    EXPECT_EQ(runtime().exposureTime(0), 1234.0);
    EXPECT_EQ(runtime().gainAuto(0), "Continuous");
    // A frame still arrives after the writes, so they did not disturb the acquisition.
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
}

TEST_F(ExposureTest, WritesFailInsideANotificationAndReadsDoNot)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr exposure = feature(camera, "ExposureTime");
    const FeaturePtr exposureAuto = feature(camera, "ExposureAuto");
    // Each result starts with a code the test does not expect, so the checks fail if the
    // notification never runs.
    VmbErrorType valueWrite = VmbErrorSuccess;
    VmbErrorType autoWrite = VmbErrorSuccess;
    VmbErrorType read = VmbErrorInternalFault;
    // The lambda holds references to the results above and fills them during step, so they may be
    // read only after step has returned.
    start(camera, [&](TestObserver& o, const FramePtr& frame) {
        valueWrite = exposure->SetValue(500.0);
        autoWrite = exposureAuto->SetValue("Continuous");
        double value = 0.0;
        read = exposure->GetValue(value);
        giveBack(o, frame);
    });
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(valueWrite, VmbErrorInvalidCall);
    EXPECT_EQ(autoWrite, VmbErrorInvalidCall);
    EXPECT_EQ(read, VmbErrorSuccess);
    // Still 10000 and not 500: the refused write did not reach the device later either.
    EXPECT_EQ(runtime().exposureTime(0), 10000.0);
    EXPECT_EQ(runtime().exposureAuto(0), "Off");
}

TEST_F(ExposureTest, DeviceThatRefusesWritesKeepsItsValues)
{
    sim::CameraSpec spec = smallCamera();
    // From here the device answers value writes with an I/O error. The 500 and 1.0 written below
    // are valid for their features, so that error is not a range refusal in disguise.
    spec.valueWriteResult = VmbErrorIO;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    EXPECT_EQ(feature(camera, "ExposureTime")->SetValue(500.0), VmbErrorIO);
    EXPECT_EQ(feature(camera, "Gain")->SetValue(1.0), VmbErrorIO);
    EXPECT_EQ(runtime().exposureTime(0), 10000.0);
    EXPECT_EQ(runtime().gain(0), 0.0);
    // The range is checked first; the auto modes are not refused.
    EXPECT_EQ(feature(camera, "Gain")->SetValue(99.0), VmbErrorInvalidValue);
    EXPECT_EQ(feature(camera, "GainAuto")->SetValue("Continuous"), VmbErrorSuccess);
}

TEST_F(ExposureTest, ClosedCamerasFeaturesAnswerDeviceNotOpen)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    // The features are fetched before the camera is closed and kept, because it is the old objects
    // whose answers are wanted here.
    const FeaturePtr exposure = feature(camera, "ExposureTime");
    const FeaturePtr exposureAuto = feature(camera, "ExposureAuto");
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    double value = 0.0;
    double maximum = 0.0;
    std::string mode;
    EXPECT_EQ(exposure->GetValue(value), VmbErrorDeviceNotOpen);
    EXPECT_EQ(exposure->SetValue(500.0), VmbErrorDeviceNotOpen);
    EXPECT_EQ(exposure->GetRange(value, maximum), VmbErrorDeviceNotOpen);
    EXPECT_EQ(exposure->GetIncrement(value), VmbErrorDeviceNotOpen);
    EXPECT_EQ(exposureAuto->GetValue(mode), VmbErrorDeviceNotOpen);
    EXPECT_EQ(exposureAuto->SetValue("Continuous"), VmbErrorDeviceNotOpen);
    // The runtime still answers for the device while the camera is closed, and shows that the
    // refused 500 changed nothing.
    EXPECT_EQ(runtime().exposureTime(0), 10000.0);
}

TEST_F(ExposureTest, ResetBringsTheDeviceBackWithItsDefaults)
{
    sim::CameraSpec spec = smallCamera();
    spec.offlineAfterReset = 100ms;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // Exposure and gain mode are moved off their defaults first, otherwise the checks after the
    // reset would pass on a device that had kept its state.
    ASSERT_EQ(feature(camera, "ExposureTime")->SetValue(500.0), VmbErrorSuccess);
    ASSERT_EQ(feature(camera, "GainAuto")->SetValue("Continuous"), VmbErrorSuccess);
    ASSERT_EQ(feature(camera, "DeviceReset")->RunCommand(), VmbErrorSuccess);
    // Moves the clock by the full time the device stays away, after which it is back and can be
    // opened again.
    runtime().advanceClock(100ms);
    EXPECT_EQ(runtime().exposureTime(0), 10000.0);
    EXPECT_EQ(runtime().gain(0), 0.0);
    EXPECT_EQ(runtime().exposureAuto(0), "Off");
    EXPECT_EQ(runtime().gainAuto(0), "Off");
    // Opened anew, as the object from before the reset belongs to the device that went away.
    CameraPtr back = openCamera();
    ASSERT_TRUE(back);
    EXPECT_EQ(readText(feature(back, "GainAuto")), "Off");
}

TEST_F(ExposureTest, CallsAreLoggedWithReadableValues)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr exposure = feature(camera, "ExposureTime");
    const FeaturePtr gain = feature(camera, "Gain");
    const FeaturePtr gainAuto = feature(camera, "GainAuto");
    // Clears the log after the lookups, so the list below holds just the calls that follow. Their
    // results are ignored because only the log matters here.
    runtime().clearCalls();
    double value = 0.0;
    double maximum = 0.0;
    exposure->SetValue(1234.5);
    // A whole number is logged without a fraction or an exponent, hence 1000000 and not 1e+06.
    exposure->SetValue(1000000.0);
    gain->GetRange(value, maximum);
    gain->GetIncrement(value);
    // The product is not exactly 0.3, and the log has to show enough digits to tell the two apart.
    gain->SetValue(0.1 * 3);
    gain->GetValue(value);
    gainAuto->SetValue("Off");
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"SetValue(ExposureTime, 1234.5)",
            "SetValue(ExposureTime, 1000000)", "GetRange(Gain)", "GetIncrement(Gain)",
            "SetValue(Gain, 0.30000000000000004)", "GetValue(Gain)", "SetValue(GainAuto, Off)"}));
}

} // namespace
} // namespace kestrik::test
