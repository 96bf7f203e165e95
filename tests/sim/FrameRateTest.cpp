// The frame rate of a simulated camera under both families' names: what the
// features put in force (the enable, the frame-start trigger, the
// bandwidth), their ranges and increments, and their locks while acquiring.

#include <functional>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using SimFrameRateTest = SimTest;

// Checks the frame rate from two sides: the rate the simulated device really runs at after some
// features were written, and which writes it takes. The rate in force is worked out from several
// features together, so each case builds a camera from a family's factory, makes its writes and
// compares one number from the runtime. The lock tests start the acquisition first and then write,
// because locks apply only while the device is streaming. The two families name the rate
// differently, so the shared test bodies pick the name by family.
struct RateCase {
    const char* name;
    CameraSpec (*camera)(sim::Sensor);
    std::function<void(const CameraPtr&)> writes; // each expected to succeed
    double inForce;
};

class SimFrameRateInForceTest : public SimTest, public ::testing::WithParamInterface<RateCase> { };

TEST_P(SimFrameRateInForceTest, FollowsWhatIsInForce)
{
    const RateCase& c = GetParam();
    runtime().addCamera(c.camera(sim::Sensor::Mono));
    CameraPtr camera = openCamera();
    // The writes check their own results. A refused one is recorded as a failure, and the rate is
    // still compared afterwards.
    c.writes(camera);
    // Allows for rounding, because one expected value is a quotient: 115000000 / 1310720 is about
    // 87.74.
    EXPECT_DOUBLE_EQ(runtime().frameRateInForce(0), c.inForce);
}

// Gives the lambdas in the table a short way to check each write, as they return nothing to the
// test.
void expectOk(VmbErrorType result) { EXPECT_EQ(result, VmbErrorSuccess); }

INSTANTIATE_TEST_SUITE_P(Families, SimFrameRateInForceTest,
    ::testing::Values(
        // Usb: the rate applies only while enabled.
        RateCase{"UsbRateWithoutEnableRunsFastest", CameraSpec::usb,
            [](const CameraPtr& c) { expectOk(setFloat(c, "AcquisitionFrameRate", 30.0)); }, 120.0},
        RateCase{"UsbRateEnabled", CameraSpec::usb,
            [](const CameraPtr& c) {
                expectOk(setFloat(c, "AcquisitionFrameRate", 30.0));
                expectOk(setBool(c, "AcquisitionFrameRateEnable", true));
            },
            30.0},
        RateCase{"UsbTriggeredWaits", CameraSpec::usb,
            [](const CameraPtr& c) {
                // The enable is switched on as well, so the zero shows that a waiting trigger wins
                // over an enabled rate.
                expectOk(setBool(c, "AcquisitionFrameRateEnable", true));
                expectOk(setText(c, "TriggerMode", "On"));
            },
            0.0},
        // Another trigger than the frame start's does not pace the frames.
        RateCase{"UsbAcquisitionStartTriggerLeavesTheRate", CameraSpec::usb,
            [](const CameraPtr& c) {
                // The selector has to be written first, as it decides which trigger the mode on
                // the next line belongs to.
                expectOk(setText(c, "TriggerSelector", "AcquisitionStart"));
                expectOk(setText(c, "TriggerMode", "On"));
            },
            120.0},
        // GigE: the rate applies while the frame-start trigger is off or
        // FixedRate; "Freerun" runs as fast as the camera can.
        RateCase{"GigERateWithTriggerOff", CameraSpec::gige,
            [](const CameraPtr& c) { expectOk(setFloat(c, "AcquisitionFrameRateAbs", 25.0)); },
            25.0},
        RateCase{"GigEFreerunRunsFastest", CameraSpec::gige,
            [](const CameraPtr& c) {
                expectOk(setFloat(c, "AcquisitionFrameRateAbs", 25.0));
                // The source is left as it is, so this case also relies on the camera starting in
                // Freerun. The 25 written above is then ignored.
                expectOk(setText(c, "TriggerMode", "On"));
            },
            // as fast as the camera can, which the default bandwidth of
            // 115,000,000 bytes a second caps below the 120 Hz maximum
            115000000.0 / (1280.0 * 1024.0)},
        RateCase{"GigEFixedRate", CameraSpec::gige,
            [](const CameraPtr& c) {
                // Differs from the Freerun case only in this source, and that alone brings the
                // written 25 back into force.
                expectOk(setFloat(c, "AcquisitionFrameRateAbs", 25.0));
                expectOk(setText(c, "TriggerSource", "FixedRate"));
                expectOk(setText(c, "TriggerMode", "On"));
            },
            25.0},
        RateCase{"GigELineTriggerWaits", CameraSpec::gige,
            [](const CameraPtr& c) {
                expectOk(setText(c, "TriggerSource", "Line1"));
                expectOk(setText(c, "TriggerMode", "On"));
            },
            0.0},
        // The bandwidth caps the rate: 1,310,720 bytes a frame.
        RateCase{"GigEBandwidthCapsTheRate", CameraSpec::gige,
            [](const CameraPtr& c) { expectOk(setInt(c, "StreamBytesPerSecond", 13107200)); },
            10.0}),
    CaseName());

TEST_F(SimFrameRateTest, RangeAndIncrementAreTheCamerasAndValuesOffThemAreRefused)
{
    CameraSpec spec = CameraSpec::usb();
    spec.frameRateLimits = {2.0, 60.0, 0.5};
    spec.frameRateDefault = 200.0; // clamped at power-up
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr rate = feature(camera, "AcquisitionFrameRate");
    double value = 0.0;
    double maximum = 0.0;
    ASSERT_EQ(rate->GetValue(value), VmbErrorSuccess);
    // The default of 200 lies above the limit of 60, and the camera starts at the limit instead of
    // failing.
    EXPECT_DOUBLE_EQ(value, 60.0);
    ASSERT_EQ(rate->GetRange(value, maximum), VmbErrorSuccess);
    EXPECT_DOUBLE_EQ(value, 2.0);
    EXPECT_DOUBLE_EQ(maximum, 60.0);
    ASSERT_EQ(rate->GetIncrement(value), VmbErrorSuccess);
    EXPECT_DOUBLE_EQ(value, 0.5);
    // 1.5 and 60.5 are whole steps of 0.5 away from the minimum, so only the range can refuse
    // them. 30.25 is in range but 56.5 steps above the minimum; 30.5 is 57 steps and is taken.
    EXPECT_EQ(rate->SetValue(1.5), VmbErrorInvalidValue);
    EXPECT_EQ(rate->SetValue(60.5), VmbErrorInvalidValue);
    EXPECT_EQ(rate->SetValue(30.25), VmbErrorInvalidValue);
    EXPECT_EQ(rate->SetValue(30.5), VmbErrorSuccess);
    // The enable is a boolean.
    std::string text;
    EXPECT_EQ(feature(camera, "AcquisitionFrameRateEnable")->GetValue(text), VmbErrorWrongType);
    // Starts as true so that the false expected below must come from the camera.
    bool enabled = true;
    ASSERT_EQ(feature(camera, "AcquisitionFrameRateEnable")->GetValue(enabled), VmbErrorSuccess);
    EXPECT_FALSE(enabled);
}

} // namespace
} // namespace kestrik::test
