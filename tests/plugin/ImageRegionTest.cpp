// "Region" and "Binning" on a GigE camera whose 1936 x 1216 sensor has the
// region's ranges depend on one another (Width up to the sensor less
// OffsetX, OffsetX up to the sensor less Width; widths on 8 from 8, heights
// on 2 from 8, OffsetX on 8, OffsetY on 2): the values the camera ends
// with, the order of the writes, the picture the host shows and what the
// info table reads back.

#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;
using sim::StepResult;

constexpr uint32_t kSensorWidth = 1936;
constexpr uint32_t kSensorHeight = 1216;

sim::CameraSpec greyGigeCamera()
{
    sim::CameraSpec spec = sim::CameraSpec::gige(sim::Sensor::Mono); // "Mono8" under "Auto"
    spec.width = kSensorWidth;
    spec.height = kSensorHeight;
    spec.frameRate = 0.0;
    return spec;
}

// The picture the host shows for a "Mono8" frame of a region: the part of
// the sensor's picture it covers, at the host size of the region's.
ExpectedPicture regionPicture(uint64_t frameNumber, const sim::Runtime::Region& region)
{
    ExpectedPicture picture;
    picture.width = static_cast<int32_t>(region.width);
    picture.height = static_cast<int32_t>(region.height);
    picture.pixelType = OP_CPUMemPixelType::R8Fixed;
    picture.bytes.resize(std::size_t{region.width} * region.height);
    sim::Runtime::renderRegion(frameNumber, region, PixelFormat::Mono8, picture.bytes.data());
    return picture;
}

// The writes of the region's and binning's features, in order.
std::vector<std::string> regionWrites()
{
    std::vector<std::string> writes;
    for (const std::string& call : simulator().calls()) {
        for (const char* name :
            {"Width", "Height", "OffsetX", "OffsetY", "BinningHorizontal", "BinningVertical"}) {
            if (call.rfind(std::string("SetValue(") + name + ",", 0) == 0) {
                writes.push_back(call);
            }
        }
    }
    return writes;
}

std::string write(const char* feature, int64_t value)
{
    return std::string("SetValue(") + feature + ", " + std::to_string(value) + ")";
}

class RegionFixture : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        simulator().addCamera(greyGigeCamera());
        create();
        lines();
    }

    // Sets "Region" Custom with this size and these offsets.
    void setCustom(int width, int height, int offsetX, int offsetY)
    {
        host_->setParameter(kParRegion, std::string("Custom"));
        host_->setParameter(kParWidth, width);
        host_->setParameter(kParHeight, height);
        host_->setParameter(kParOffsetx, offsetX);
        host_->setParameter(kParOffsety, offsetY);
    }

    // The cook that sees a change stops capture; the next starts it.
    void restart()
    {
        cook();
        EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
        EXPECT_FALSE(top_->capturing());
        cook();
        EXPECT_EQ(lines(), (Lines{"Camera Found", "Set pixel format Mono8"}));
        ASSERT_TRUE(top_->capturing());
    }

    int64_t feature(const char* name) const
    {
        return std::stoll(simulator().featureValue(0, name));
    }

    // Steps a frame; the next cook shows it: the region's picture at the
    // region's size, which the operator asked the host for.
    void expectShowsRegion(const sim::Runtime::Region& region)
    {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        if (kInterface == 10) {
            EXPECT_EQ(cooked_.requested.width, static_cast<int32_t>(region.width));
            EXPECT_EQ(cooked_.requested.height, static_cast<int32_t>(region.height));
        }
        ASSERT_TRUE(cooked_.uploaded);
        EXPECT_EQ(
            pictureDifference(shown(), regionPicture(simulator().counts(0).produced - 1, region)),
            "");
    }
};

struct Area {
    int width;
    int height;
    int offsetX;
    int offsetY;
};

struct RegionCase {
    const char* name;
    bool fromCustom; // first a Custom region, "from"; otherwise the camera's own (the sensor)
    Area from;
    Area wanted; // "Width", "Height", "Offsetx", "Offsety"
    Area result; // what the camera ends with
};

class CustomRegionTest : public RegionFixture, public ::testing::WithParamInterface<RegionCase> { };

TEST_P(CustomRegionTest, OffsetsToMinimumThenSizeThenOffsets)
{
    const RegionCase& c = GetParam();
    if (c.fromCustom) {
        setCustom(c.from.width, c.from.height, c.from.offsetX, c.from.offsetY);
        restart();
        ASSERT_EQ(feature("Width"), c.from.width);
        ASSERT_EQ(feature("OffsetX"), c.from.offsetX);
    }
    simulator().clearCalls();
    setCustom(c.wanted.width, c.wanted.height, c.wanted.offsetX, c.wanted.offsetY);
    restart();

    EXPECT_EQ(feature("Width"), c.result.width);
    EXPECT_EQ(feature("Height"), c.result.height);
    EXPECT_EQ(feature("OffsetX"), c.result.offsetX);
    EXPECT_EQ(feature("OffsetY"), c.result.offsetY);
    // Every write is one the camera takes at that moment: the size's range
    // is whole once the offsets are at their minimum, the offsets' range
    // follows the size written.
    EXPECT_EQ(regionWrites(),
        (std::vector<std::string>{write("OffsetX", 0), write("OffsetY", 0),
            write("Width", c.result.width), write("Height", c.result.height),
            write("OffsetX", c.result.offsetX), write("OffsetY", c.result.offsetY)}));
    expectShowsRegion(sim::Runtime::Region{kSensorWidth, kSensorHeight,
        static_cast<uint32_t>(c.result.offsetX), static_cast<uint32_t>(c.result.offsetY),
        static_cast<uint32_t>(c.result.width), static_cast<uint32_t>(c.result.height)});
}

INSTANTIATE_TEST_SUITE_P(Regions, CustomRegionTest,
    ::testing::Values(
        // Centred: half the offset's range (1936 - 800, 1216 - 600), on the
        // increment.
        RegionCase{"ShrinksCentred", false, {}, {800, 600, -1, -1}, {800, 600, 568, 308}},
        RegionCase{"ShrinksAtOffsets", false, {}, {640, 480, 320, 200}, {640, 480, 320, 200}},
        // Width 1600 does not fit beside OffsetX 1200: the offset goes first.
        RegionCase{"GrowsFromAnOffsetRegion", true, {640, 480, 1200, 700}, {1600, 1000, -1, -1},
            {1600, 1000, 168, 108}},
        RegionCase{"GrowsToExplicitOffsets", true, {320, 240, 1600, 960}, {1280, 960, 648, 256},
            {1280, 960, 648, 256}},
        RegionCase{"ShrinksFromAnOffsetRegion", true, {1600, 1000, 200, 100}, {64, 64, 8, 2},
            {64, 64, 8, 2}},
        // Down onto the step from the minimum.
        RegionCase{"OffTheIncrement", false, {}, {803, 601, 101, 51}, {800, 600, 96, 50}},
        RegionCase{"CentredOffTheIncrement", false, {}, {1, 1, -1, -1}, {8, 8, 960, 604}},
        RegionCase{"LargerThanTheSensor", false, {}, {4000, 3000, -1, -1}, {1936, 1216, 0, 0}},
        RegionCase{
            "OffsetsBeyondTheSensor", false, {}, {1000, 1000, 5000, 5000}, {1000, 1000, 936, 216}}),
    CaseName());

class RegionTest : public RegionFixture { };

// "Region" Camera writes nothing, whatever the size and offsets say, and
// changing them does not stop capture.
TEST_F(RegionTest, CameraRegionIgnoresTheSizeAndOffsets)
{
    simulator().clearCalls();
    host_->setParameter(kParWidth, 640);
    host_->setParameter(kParOffsetx, 64);
    cook();
    cook();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing());
    EXPECT_TRUE(regionWrites().empty());
    EXPECT_EQ(feature("Width"), 1936);
}

// Full after Custom: the offsets to their minimum, then the size to its
// maximum, and no offset written after.
TEST_F(RegionTest, FullAfterCustomTakesTheWholeSensor)
{
    setCustom(800, 600, 96, 50);
    restart();
    simulator().clearCalls();
    host_->setParameter(kParRegion, std::string("Full"));
    restart();
    EXPECT_EQ(regionWrites(),
        (std::vector<std::string>{write("OffsetX", 0), write("OffsetY", 0),
            write("Width", kSensorWidth), write("Height", kSensorHeight)}));
    EXPECT_EQ(feature("OffsetX"), 0);
    EXPECT_EQ(feature("OffsetY"), 0);
    expectShowsRegion(
        sim::Runtime::Region{kSensorWidth, kSensorHeight, 0, 0, kSensorWidth, kSensorHeight});
}

// Binning is written before the region, whose limits it changes: the Full
// region at binning 2 is the binned sensor, and back at binning 1 the whole
// sensor again (which a region written first, within the binned limits,
// would not reach).
TEST_F(RegionTest, BinningBeforeTheRegion)
{
    simulator().clearCalls();
    host_->setParameter(kParRegion, std::string("Full"));
    host_->setParameter(kParBinning, 2);
    restart();
    EXPECT_EQ(regionWrites(),
        (std::vector<std::string>{write("BinningHorizontal", 2), write("BinningVertical", 2),
            write("OffsetX", 0), write("OffsetY", 0), write("Width", 968), write("Height", 608)}));
    expectShowsRegion(sim::Runtime::Region{968, 608, 0, 0, 968, 608});

    simulator().clearCalls();
    host_->setParameter(kParBinning, 1);
    restart();
    EXPECT_EQ(regionWrites(),
        (std::vector<std::string>{write("BinningHorizontal", 1), write("BinningVertical", 1),
            write("OffsetX", 0), write("OffsetY", 0), write("Width", kSensorWidth),
            write("Height", kSensorHeight)}));
    expectShowsRegion(
        sim::Runtime::Region{kSensorWidth, kSensorHeight, 0, 0, kSensorWidth, kSensorHeight});
}

// A binning beyond the camera's (4 here) is clamped to it; the Custom region
// then fits the binned sensor (484 x 304, widths on 8 from 8).
TEST_F(RegionTest, BinningAndRegionClampedToTheBinnedSensor)
{
    setCustom(1280, 1024, -1, -1);
    host_->setParameter(kParBinning, 8);
    restart();
    EXPECT_EQ(feature("BinningHorizontal"), 4);
    EXPECT_EQ(feature("BinningVertical"), 4);
    EXPECT_EQ(feature("Width"), 480);
    EXPECT_EQ(feature("Height"), 304);
    EXPECT_EQ(feature("OffsetX"), 0);
    EXPECT_EQ(feature("OffsetY"), 0);
    expectShowsRegion(sim::Runtime::Region{484, 304, 0, 0, 480, 304});
}

// The info table after a Custom region: each row as the camera reads it
// back after the start's writes.
TEST_F(RegionTest, InfoTableReadsTheRegionBack)
{
    setCustom(800, 600, -1, -1);
    restart();
    cook();
    const host::NodeInfo info = host_->info();
    ASSERT_GE(info.table.size(), 14U);
    // After the status line, the rows of the region, frame rate and
    // transport; those of the set-up and the camera list follow.
    EXPECT_EQ(
        std::vector<std::vector<std::string>>(info.table.begin() + 1, info.table.begin() + 14),
        (std::vector<std::vector<std::string>>{{"camera_id", "DEV_SIM0"}, {"pixel_format", "Mono8"},
            {"serial_number", "SIM0"}, {"exposure_time", ""}, {"gain", ""}, {"width", "800"},
            {"height", "600"}, {"offset_x", "568"}, {"offset_y", "308"}, {"binning", "1"},
            {"frame_rate", "120"}, {"packet_size", "8228"}, {"bandwidth", "115000000"}}));
}

} // namespace
} // namespace kestrik::test
