// "Frameratemode" Fixed and "Framerate" on the two families' cameras: the
// rate under each family's name (USB "AcquisitionFrameRate" with its
// enable; GigE "AcquisitionFrameRateAbs", applied through the frame-start
// trigger's "FixedRate" source), written at once while capturing, and a
// rate the camera refuses while streaming, which restarts capture.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::FeatureFamily;
using sim::StepResult;

// The writes a start or a change makes for the frame rate, in order.
std::vector<std::string> frameRateWrites()
{
    std::vector<std::string> writes;
    for (const std::string& call : simulator().calls()) {
        for (const char* name : {"AcquisitionFrameRateEnable", "AcquisitionFrameRate",
                 "AcquisitionFrameRateAbs", "TriggerSelector", "TriggerSource", "TriggerMode"}) {
            if (call.rfind(std::string("SetValue(") + name + ",", 0) == 0) {
                writes.push_back(call);
            }
        }
    }
    return writes;
}

struct RateCase {
    const char* name;
    FeatureFamily family;
    const char* rateFeature;
    double wanted; // Hz
    double result; // the rate feature's value afterwards
    double inForce; // the rate the camera runs at (GigE: at most its bandwidth / payload)
    std::vector<std::string> writes; // the change's, in order
};

class FrameRateFixture : public PluginTest {
protected:
    void start(FeatureFamily family, const std::function<void(sim::CameraSpec&)>& change = {})
    {
        sim::CameraSpec spec
            = family == FeatureFamily::GigE ? sim::CameraSpec::gige() : sim::CameraSpec::usb();
        spec.frameRate = 0.0;
        if (change) {
            change(spec);
        }
        simulator().addCamera(spec);
        create();
        ASSERT_TRUE(top_->capturing());
        lines();
    }

    void setRate(double hertz)
    {
        host_->setParameter(kParFrameratemode, std::string("Fixed"));
        host_->setParameter(kParFramerate, hertz);
    }

    void expectFramesFlow()
    {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_TRUE(cooked_.uploaded);
    }
};

class FrameRateTest : public FrameRateFixture, public ::testing::WithParamInterface<RateCase> { };

// Set before a start, the rate is written between the region and the
// exposure and is in force when acquisition starts.
TEST_P(FrameRateTest, WrittenUnderTheFamilysNameAtTheStart)
{
    const RateCase& c = GetParam();
    start(c.family);
    setRate(c.wanted);
    // A format change makes the next cook start afresh with the rate.
    host_->setParameter(kParFormat, std::string("Mono"));
    simulator().clearCalls();
    cook();
    cook();
    EXPECT_EQ(
        lines(), (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(frameRateWrites(), c.writes);
    EXPECT_DOUBLE_EQ(std::stod(simulator().featureValue(0, c.rateFeature)), c.result);
    EXPECT_DOUBLE_EQ(simulator().frameRateInForce(0), c.inForce);
    const host::NodeInfo info = host_->info();
    ASSERT_GE(info.table.size(), 14U);
    EXPECT_EQ(info.table[11][0], "frame_rate");
    EXPECT_DOUBLE_EQ(std::stod(info.table[11][1]), c.result);
    expectFramesFlow();
}

INSTANTIATE_TEST_SUITE_P(Families, FrameRateTest,
    ::testing::Values(
        RateCase{"Gige", FeatureFamily::GigE, "AcquisitionFrameRateAbs", 25.0, 25.0, 25.0,
            {"SetValue(TriggerSelector, FrameStart)", "SetValue(TriggerSource, FixedRate)",
                "SetValue(AcquisitionFrameRateAbs, 25)"}},
        RateCase{"Usb", FeatureFamily::Usb, "AcquisitionFrameRate", 25.0, 25.0, 25.0,
            {"SetValue(AcquisitionFrameRateEnable, true)", "SetValue(AcquisitionFrameRate, 25)"}},
        // Clamped to the camera's range, 1 to 120 Hz; a GigE camera's
        // 115 MB/s carry at most 87.7 frames of 1280 x 1024 "Mono8".
        RateCase{"GigeClampedToTheMaximum", FeatureFamily::GigE, "AcquisitionFrameRateAbs", 500.0,
            120.0, 115000000.0 / (1280 * 1024),
            {"SetValue(TriggerSelector, FrameStart)", "SetValue(TriggerSource, FixedRate)",
                "SetValue(AcquisitionFrameRateAbs, 120)"}},
        RateCase{"UsbClampedToTheMinimum", FeatureFamily::Usb, "AcquisitionFrameRate", 0.25, 1.0,
            1.0,
            {"SetValue(AcquisitionFrameRateEnable, true)", "SetValue(AcquisitionFrameRate, 1)"}}),
    CaseName());

struct ChangeCase {
    const char* name;
    FeatureFamily family;
    const char* rateFeature;
    // The first Fixed rate restarts capture: the camera locks the rate's
    // enable while streaming, and it is off.
    bool firstRestarts = false;
};

class FrameRateChangeTest : public FrameRateFixture,
                            public ::testing::WithParamInterface<ChangeCase> { };

// A change while capturing is written at once, on the cook that sees it,
// with no restart: the rate feature itself is not locked while streaming,
// and an enable already on is not written again.
TEST_P(FrameRateChangeTest, WrittenAtOnceWithNoRestart)
{
    const ChangeCase& c = GetParam();
    start(c.family);
    setRate(25.0);
    cook();
    cook();
    EXPECT_EQ(lines(),
        c.firstRestarts
            ? (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"})
            : Lines{});
    ASSERT_TRUE(top_->capturing());
    ASSERT_DOUBLE_EQ(simulator().frameRateInForce(0), 25.0);

    simulator().clearCalls();
    setRate(40.0);
    cook();
    EXPECT_TRUE(lines().empty()) << "capture restarted";
    EXPECT_TRUE(top_->capturing());
    EXPECT_TRUE(callsNamed("StopContinuousImageAcquisition").empty());
    EXPECT_DOUBLE_EQ(std::stod(simulator().featureValue(0, c.rateFeature)), 40.0);
    EXPECT_DOUBLE_EQ(simulator().frameRateInForce(0), 40.0);
    EXPECT_DOUBLE_EQ(std::stod(host_->info().table[11][1]), 40.0);
    expectFramesFlow();
}

INSTANTIATE_TEST_SUITE_P(Families, FrameRateChangeTest,
    ::testing::Values(ChangeCase{"Gige", FeatureFamily::GigE, "AcquisitionFrameRateAbs", false},
        ChangeCase{"Usb", FeatureFamily::Usb, "AcquisitionFrameRate", true}),
    CaseName());

class FrameRateRefusedTest : public FrameRateFixture,
                             public ::testing::WithParamInterface<ChangeCase> { };

// A camera that locks its rate while streaming refuses the change: capture
// stops on that cook and starts on the next, which writes the rate before
// acquisition starts.
TEST_P(FrameRateRefusedTest, RestartsCaptureAndTheRateIsInForceAfter)
{
    const ChangeCase& c = GetParam();
    start(c.family, [](sim::CameraSpec& spec) { spec.locks.frameRate = true; });
    setRate(25.0);
    cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    EXPECT_FALSE(top_->capturing());
    EXPECT_FALSE(simulator().isOpen(0));
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found", "Set pixel format Mono8"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_DOUBLE_EQ(std::stod(simulator().featureValue(0, c.rateFeature)), 25.0);
    EXPECT_DOUBLE_EQ(simulator().frameRateInForce(0), 25.0);
    expectFramesFlow();
    // Nothing changed since: no more restarts.
    cook();
    cook();
    EXPECT_TRUE(lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Families, FrameRateRefusedTest,
    ::testing::Values(ChangeCase{"Gige", FeatureFamily::GigE, "AcquisitionFrameRateAbs"},
        ChangeCase{"Usb", FeatureFamily::Usb, "AcquisitionFrameRate"}),
    CaseName());

} // namespace
} // namespace kestrik::test
