// The value a feature takes for a wish: within its range, on its steps, for
// float features and for integer features whose ranges reach the limits of
// 64 bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "CameraFeatures.h"
#include "Exposure.h"
#include "tests/support/PluginTest.h"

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

// Integer features: the nearest value on the step from the minimum, at or
// below the wish; and the middle of a range, as a centred offset takes it.
// Each difference of a value and the minimum may exceed 64 signed bits.
constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

struct IntegerCase {
    const char* name;
    int64_t wish;
    int64_t minimum;
    int64_t maximum;
    int64_t increment;
    int64_t clamped;
    int64_t middle;
};

class IntegerClampTest : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(IntegerClampTest, WithinRangeOnAStepWithoutOverflow)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ClampInteger(c.wish, c.minimum, c.maximum, c.increment), c.clamped);
    EXPECT_EQ(MiddleInteger(c.minimum, c.maximum, c.increment), c.middle);
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntegerClampTest,
    ::testing::Values(IntegerCase{"Inside", 1237, 8, 4096, 8, 1232, 2048},
        IntegerCase{"BelowRange", -5, 8, 4096, 8, 8, 2048},
        IntegerCase{"AboveRangeOffTheGrid", 5000, 8, 4100, 8, 4096, 2048},
        IntegerCase{"IncrementBelowOneTakenAsOne", 17, 0, 100, 0, 17, 50},
        IntegerCase{"NoUsableRangeKeepsWish", 42, 10, 1, 1, 42, 10},
        // The whole of 64 bits: value - minimum and maximum - minimum need 64
        // unsigned bits.
        IntegerCase{"WholeRangeHighest", kHighest, kLowest, kHighest, 1, kHighest, -1},
        IntegerCase{"WholeRangeLowest", kLowest, kLowest, kHighest, 1, kLowest, -1},
        IntegerCase{"WholeRangeZeroOnEvenSteps", 0, kLowest, kHighest, 2, 0, -2},
        // 2^64 - 1 is a multiple of 3: the maximum is on the grid.
        IntegerCase{"WholeRangeThirds", kHighest, kLowest, kHighest, 3, kHighest, -2},
        IntegerCase{
            "WholeRangeOneHugeStep", kHighest, kLowest, kHighest, kHighest, kHighest - 1, -1},
        IntegerCase{"NegativeMinimumToHighest", kHighest, -10, kHighest, 4, kHighest - 1,
            4611686018427387898},
        IntegerCase{"LowestToPositive", 100, kLowest, 100, 7, 97, -4611686018427387859},
        IntegerCase{"SingleValueAtTheTop", 0, kHighest, kHighest, 5, kHighest, kHighest}),
    [](const ::testing::TestParamInfo<IntegerCase>& param) {
        return std::string(param.param.name);
    });

// The bandwidth written to cameras whose ranges span the whole of 64 bits:
// the value on the camera's grid, as the camera reads it back.
struct WideRangeCase {
    const char* name;
    bool gige;
    int64_t increment;
    const char* feature;
    const char* expected; // for 100 MB/s
};

class WideRangeTest : public PluginTest, public ::testing::WithParamInterface<WideRangeCase> { };

TEST_P(WideRangeTest, BandwidthTakesTheNearestStep)
{
    const WideRangeCase& c = GetParam();
    sim::CameraSpec spec = c.gige ? sim::CameraSpec::gige(sim::Sensor::Mono)
                                  : sim::CameraSpec::usb(sim::Sensor::Mono);
    spec.frameRate = 0.0;
    const sim::IntRange whole{kLowest, kHighest, c.increment};
    spec.streamBytesRange = whole;
    spec.throughputLimitRange = whole;
    simulator().addCamera(spec);
    create();
    host_->setParameter(kParBandwidth, 100.0);
    cook();
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().featureValue(0, c.feature), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cameras, WideRangeTest,
    ::testing::Values(WideRangeCase{"GigEThirds", true, 3, "StreamBytesPerSecond", "100000000"},
        WideRangeCase{"UsbSevenths", false, 7, "DeviceLinkThroughputLimit", "99999997"}),
    CaseName());

} // namespace
} // namespace kestrik::test
