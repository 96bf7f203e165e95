// The value a float feature takes for a wish: within its range, on its steps.

#include <gtest/gtest.h>

#include "Exposure.h"

namespace kestrik::test {
namespace {

struct ClampCase {
    const char* name;
    double wish;
    double minimum;
    double maximum;
    double increment;
    double expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> { };

TEST_P(ClampTest, ValueWithinRangeAndOnAStep)
{
    const ClampCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Clamp(c.wish, c.minimum, c.maximum, c.increment), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
    ::testing::Values(ClampCase{"InsideNoIncrement", 1234.5, 10.0, 1e6, 0.0, 1234.5},
        ClampCase{"BelowRange", 1.0, 10.0, 1e6, 0.0, 10.0},
        ClampCase{"AboveRange", 2e6, 10.0, 1e6, 0.0, 1e6},
        ClampCase{"NearestStepFromMinimum", 1234.0, 10.0, 1e6, 100.0, 1210.0},
        ClampCase{"HalfwayRoundsUp", 60.0, 10.0, 1e6, 100.0, 110.0},
        // The top of the range is not on a step: the last step below it.
        ClampCase{"StepAboveMaximumStepsDown", 995.0, 10.0, 1000.0, 100.0, 910.0},
        ClampCase{"NegativeGainRange", -5.0, -3.0, 24.0, 0.5, -3.0},
        ClampCase{"NoUsableRangeKeepsWish", 42.0, 5.0, 1.0, 0.0, 42.0}),
    [](const ::testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrik::test
