// The white balance of a simulated colour camera: one ratio for each colour
// behind the selector, its range and increment, and the auto modes.

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::StepResult;

// One camera family under test: its specification builder and the name its ratio feature goes by,
// the only things in which the runs of the shared test body differ.
struct BalanceCase {
    const char* name;
    CameraSpec (*camera)(sim::Sensor);
    const char* ratio;
};

class SimWhiteBalanceTest : public SimTest, public ::testing::WithParamInterface<BalanceCase> {
protected:
    // Leaves the selector on the colour it read, so the next write to the ratio goes to that
    // colour.
    double ratioOf(const CameraPtr& camera, const char* colour)
    {
        EXPECT_EQ(setText(camera, "BalanceRatioSelector", colour), VmbErrorSuccess);
        double value = 0.0;
        EXPECT_EQ(feature(camera, GetParam().ratio)->GetValue(value), VmbErrorSuccess);
        return value;
    }
};

TEST_P(SimWhiteBalanceTest, EachColourHasItsRatioAndTheAutoModesTakeThemOver)
{
    const char* ratio = GetParam().ratio;
    runtime().addCamera(GetParam().camera(sim::Sensor::Colour));
    CameraPtr camera = openCamera();
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Red"), 1.0);
    ASSERT_EQ(setFloat(camera, ratio, 1.25), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "BalanceRatioSelector", "Blue"), VmbErrorSuccess);
    ASSERT_EQ(setFloat(camera, ratio, 2.5), VmbErrorSuccess);
    // Red is read back after Blue was written: one value shared by both colours would give 2.5
    // here.
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Red"), 1.25);
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Blue"), 2.5);
    EXPECT_EQ(setText(camera, "BalanceRatioSelector", "Green"), VmbErrorInvalidValue);

    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 0.0;
    ASSERT_EQ(feature(camera, ratio)->GetRange(minimum, maximum), VmbErrorSuccess);
    ASSERT_EQ(feature(camera, ratio)->GetIncrement(increment), VmbErrorSuccess);
    EXPECT_DOUBLE_EQ(minimum, 0.8);
    EXPECT_DOUBLE_EQ(maximum, 3.0);
    EXPECT_DOUBLE_EQ(increment, 0.01);
    EXPECT_EQ(setFloat(camera, ratio, 3.5), VmbErrorInvalidValue);
    // Within the range but off the increment: 1.255 lies 45.5 steps of 0.01 above the minimum of
    // 0.8, between 1.25 and 1.26.
    EXPECT_EQ(setFloat(camera, ratio, 1.255), VmbErrorInvalidValue);

    // "Once" adjusts and goes back to "Off"; "Continuous" keeps the ratios.
    ASSERT_EQ(setText(camera, "BalanceWhiteAuto", "Once"), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "BalanceWhiteAuto"), "Off");
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Red"), 1.6);
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Blue"), 2.1);
    // The mode is "Off" again, so the write is accepted, and it goes to Blue, the colour read
    // last.
    ASSERT_EQ(setFloat(camera, ratio, 1.5), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "BalanceWhiteAuto", "Continuous"), VmbErrorSuccess);
    // The value accepted just before is now refused for access, so the mode is the reason and not
    // the number.
    EXPECT_EQ(setFloat(camera, ratio, 1.5), VmbErrorInvalidAccess);
    // 2.1 and not the 1.5 written above: "Continuous" has replaced the manual ratio.
    EXPECT_DOUBLE_EQ(ratioOf(camera, "Blue"), 2.1);
    EXPECT_EQ(setText(camera, "BalanceWhiteAuto", "Sometimes"), VmbErrorInvalidValue);
}

INSTANTIATE_TEST_SUITE_P(Families, SimWhiteBalanceTest,
    ::testing::Values(BalanceCase{"GigE", CameraSpec::gige, "BalanceRatioAbs"},
        BalanceCase{"Usb", CameraSpec::usb, "BalanceRatio"}),
    CaseName());

} // namespace
} // namespace kestrik::test
