// "Exposuremode", "Exposuretime" and "Gain": what is written to the camera,
// when, and what the info table reads back.

#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::ExposureName;

class ExposureTest : public PluginTest {
protected:
    // A camera, created and cooked once, its creation lines and calls taken.
    void start(const sim::CameraSpec& spec)
    {
        simulator().addCamera(spec);
        create();
        cook();
        lines();
        simulator().clearCalls();
    }

    void setManual(double exposureTime, double gain)
    {
        host_->setParameter(kParExposuremode, std::string("Manual"));
        host_->setParameter(kParExposuretime, exposureTime);
        host_->setParameter(kParGain, gain);
    }

    std::string infoRow(const std::string& name) const
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (row.size() == 2 && row[0] == name) {
                return row[1];
            }
        }
        return "?";
    }

    std::vector<std::string> writes() const
    {
        std::vector<std::string> found;
        for (const std::string& call : simulator().calls()) {
            if (call.rfind("SetValue(", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }
};

struct NameCase {
    const char* name;
    ExposureName exposureName;
    const char* feature;
};

class ExposureNameTest : public ExposureTest, public ::testing::WithParamInterface<NameCase> { };

// Manual while capturing: the auto modes off, then the values, on the cook
// that sees the change; capture goes on, with no line.
TEST_P(ExposureNameTest, ManualWritesAutoModesOffThenTheValuesWithoutStopping)
{
    sim::CameraSpec spec = steppedCamera();
    spec.exposureName = GetParam().exposureName;
    start(spec);
    setManual(1234.0, 6.5);
    cook();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing());
    const std::string feature = GetParam().feature;
    EXPECT_EQ(writes(),
        (std::vector<std::string>{"SetValue(ExposureAuto, Off)", "SetValue(GainAuto, Off)",
            "SetValue(" + feature + ", 1234)", "SetValue(Gain, 6.5)"}));
    EXPECT_DOUBLE_EQ(simulator().exposureTime(0), 1234.0);
    EXPECT_NEAR(simulator().gain(0), 6.5, 1e-9);
    EXPECT_EQ(infoRow("exposure_time"), "1234");
    EXPECT_EQ(infoRow("gain"), "6.5");

    // Nothing changed: nothing written.
    simulator().clearCalls();
    cook();
    cook();
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded) << "frames flow on";
}

INSTANTIATE_TEST_SUITE_P(Names, ExposureNameTest,
    ::testing::Values(NameCase{"ExposureTime", ExposureName::ExposureTime, "ExposureTime"},
        NameCase{"ExposureTimeAbs", ExposureName::ExposureTimeAbs, "ExposureTimeAbs"}),
    CaseName());

struct ClampCase {
    const char* name;
    double exposureWish;
    double gainWish;
    double exposure;
    double gain;
};

class ExposureClampTest : public ExposureTest, public ::testing::WithParamInterface<ClampCase> { };

TEST_P(ExposureClampTest, ValuesAreClampedToRangeAndIncrement)
{
    sim::CameraSpec spec = steppedCamera();
    spec.exposureLimits = {10.0, 100000.0, 5.0};
    spec.gainLimits = {0.0, 24.0, 0.5};
    start(spec);
    setManual(GetParam().exposureWish, GetParam().gainWish);
    cook();
    EXPECT_NEAR(simulator().exposureTime(0), GetParam().exposure, 1e-9);
    EXPECT_NEAR(simulator().gain(0), GetParam().gain, 1e-9);
    EXPECT_EQ(simulator().exposureAuto(0), "Off");
}

INSTANTIATE_TEST_SUITE_P(Wishes, ExposureClampTest,
    ::testing::Values(ClampCase{"Inside", 1235.0, 6.5, 1235.0, 6.5},
        ClampCase{"OffTheSteps", 1237.0, 6.3, 1235.0, 6.5},
        ClampCase{"BelowTheRange", 1.0, 0.0, 10.0, 0.0},
        ClampCase{"AboveTheRange", 5e6, 48.0, 100000.0, 24.0}),
    CaseName());

TEST_F(ExposureTest, AutoSetsBothAutoModesContinuous)
{
    start(steppedCamera());
    host_->setParameter(kParExposuremode, std::string("Auto"));
    cook();
    EXPECT_EQ(writes(),
        (std::vector<std::string>{
            "SetValue(ExposureAuto, Continuous)", "SetValue(GainAuto, Continuous)"}));
    EXPECT_EQ(simulator().exposureAuto(0), "Continuous");
    EXPECT_EQ(simulator().gainAuto(0), "Continuous");
    EXPECT_TRUE(top_->capturing());
}

// Written again at each start: after "Active" off and on, and on a camera
// that came back from a reset with its own defaults.
TEST_F(ExposureTest, WrittenAgainAtEachStart)
{
    start(steppedCamera());
    setManual(2000.0, 3.0);
    cook();
    cook(0);
    cook(1);
    EXPECT_EQ(simulator().exposureTime(0), 2000.0);
    resetAndWait();
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().exposureTime(0), 2000.0) << "the reset device came back with its own";
    EXPECT_NEAR(simulator().gain(0), 3.0, 1e-9);
}

// A write the camera refuses: no line on every cook, nothing retried until
// the next start.
TEST_F(ExposureTest, RefusedWriteIsLeftForTheNextStart)
{
    sim::CameraSpec spec = steppedCamera();
    spec.valueWriteResult = VmbErrorInvalidAccess;
    start(spec);
    setManual(2000.0, 3.0);
    for (int i = 0; i < 5; ++i) {
        cook();
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(writes().size(), 4U) << "written once, not on every cook";
    EXPECT_EQ(infoRow("exposure_time"), "10000") << "what the camera reads back";
    EXPECT_TRUE(top_->capturing());

    simulator().configure(0, [](sim::CameraSpec& s) { s.valueWriteResult = VmbErrorSuccess; });
    simulator().clearCalls();
    cook(0);
    cook(1);
    EXPECT_EQ(simulator().exposureTime(0), 2000.0);
    EXPECT_EQ(infoRow("exposure_time"), "2000");
}

// A camera without the features: nothing to write, the info rows empty.
TEST_F(ExposureTest, CameraWithoutTheFeaturesShowsEmptyRows)
{
    sim::CameraSpec spec = steppedCamera();
    spec.exposureName = ExposureName::None;
    spec.hasGain = false;
    spec.hasAutoModes = false;
    start(spec);
    setManual(2000.0, 3.0);
    cook();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(infoRow("exposure_time"), "");
    EXPECT_EQ(infoRow("gain"), "");
    EXPECT_TRUE(top_->capturing());
}

} // namespace
} // namespace kestrik::test
