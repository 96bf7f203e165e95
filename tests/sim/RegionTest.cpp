// The region and binning of a simulated camera: ranges that depend on one
// another, increments, the width's step by pixel format, binning, locks
// while the device acquires (and the fault of a write it takes), and the
// frames' size and picture.

#include <cstring>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::PixelFormat;
using sim::StepResult;
using SimRegionTest = SimTest;

// A region as the four features hold it, in pixels. The cases fill it by position: {640, 480, 320,
// 272} is width, height, offset X, offset Y.
struct Rect {
    VmbInt64_t width;
    VmbInt64_t height;
    VmbInt64_t offsetX;
    VmbInt64_t offsetY;
};

// The order a caller writes a region in.
enum class Order {
    OffsetsToMinimumFirst, // offsets 0, sizes, offsets: the order that always works
    SizesFirst, // sizes, then offsets
    OffsetsFirst, // offsets, then sizes
};

// One move between two regions. The camera is first brought to `from` in the order that works;
// only the move to `to` uses `order`, so a refusal there belongs to the order under test.
struct RegionCase {
    const char* name;
    Rect from;
    Rect to;
    Order order;
    const char* refused; // the first write refused (VmbErrorInvalidValue), or null
};

// write() leaves the camera where the sequence stopped: writes before the refused one stay in
// force, so after a refusal the region can be part old, part new. The names it returns are string
// literals and outlive the local vector.
class SimRegionOrderTest : public SimTest, public ::testing::WithParamInterface<RegionCase> {
protected:
    // Writes the region in the order; returns the first feature refused.
    static const char* write(const CameraPtr& camera, const Rect& r, Order order)
    {
        struct Write {
            const char* name;
            VmbInt64_t value;
        };
        // Within each pair X comes before Y, so where both would be refused the X feature is the
        // one reported, as "Width" is in GrowSizesFirst.
        const Write sizes[] = {{"Width", r.width}, {"Height", r.height}};
        const Write offsets[] = {{"OffsetX", r.offsetX}, {"OffsetY", r.offsetY}};
        std::vector<Write> writes;
        // This order alone puts two extra writes ahead, six in all, and then goes on like
        // SizesFirst. With both offsets at 0 each size may reach the whole sensor, whatever region
        // was set before.
        if (order == Order::OffsetsToMinimumFirst) {
            writes.push_back(Write{"OffsetX", 0});
            writes.push_back(Write{"OffsetY", 0});
        }
        const Write* first = order == Order::OffsetsFirst ? offsets : sizes;
        const Write* second = order == Order::OffsetsFirst ? sizes : offsets;
        // The 2 is the length of both arrays; a feature added to them must change it here, or its
        // write is left out.
        writes.insert(writes.end(), first, first + 2);
        writes.insert(writes.end(), second, second + 2);
        for (const Write& w : writes) {
            const VmbErrorType result = setInt(camera, w.name, w.value);
            if (result != VmbErrorSuccess) {
                EXPECT_EQ(result, VmbErrorInvalidValue) << w.name;
                return w.name;
            }
        }
        return nullptr;
    }
};

TEST_P(SimRegionOrderTest, ReachesTheRegionOrFailsAtTheWriteItsRangeRefuses)
{
    const RegionCase& c = GetParam();
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    ASSERT_EQ(write(camera, c.from, Order::OffsetsToMinimumFirst), nullptr);
    const char* refused = write(camera, c.to, c.order);
    if (c.refused == nullptr) {
        EXPECT_EQ(refused, nullptr) << refused;
        EXPECT_EQ(intOf(camera, "Width"), c.to.width);
        EXPECT_EQ(intOf(camera, "Height"), c.to.height);
        EXPECT_EQ(intOf(camera, "OffsetX"), c.to.offsetX);
        EXPECT_EQ(intOf(camera, "OffsetY"), c.to.offsetY);
        EXPECT_EQ(intOf(camera, "PayloadSize"), c.to.width * c.to.height);
    } else {
        ASSERT_NE(refused, nullptr);
        EXPECT_STREQ(refused, c.refused);
    }
}

constexpr Rect kFull{1280, 1024, 0, 0};
// Centred: (1280 - 640) / 2 = 320 and (1024 - 480) / 2 = 272. At these offsets the width can grow
// to 960 and the height to 752.
constexpr Rect kCentre{640, 480, 320, 272};
// Against the far corner: 640 + 640 = 1280 and 544 + 480 = 1024, so both offsets stand at their
// maximum for this size.
constexpr Rect kCorner{640, 480, 640, 544};

// Each refusal follows from the values still in force at the time of the write. GrowSizesFirst
// asks for 1280 columns at offset 320, where 960 are left. ShrinkOffsetsFirst asks for offset 320
// while the width is still 1280, which leaves only 0. The opposite pairings pass because the first
// two writes make room for the last two.
INSTANTIATE_TEST_SUITE_P(Orders, SimRegionOrderTest,
    ::testing::Values(RegionCase{"ShrinkOffsetsToMinimumFirst", kFull, kCentre,
                          Order::OffsetsToMinimumFirst, nullptr},
        RegionCase{
            "GrowOffsetsToMinimumFirst", kCentre, kFull, Order::OffsetsToMinimumFirst, nullptr},
        RegionCase{
            "MoveOffsetsToMinimumFirst", kCentre, kCorner, Order::OffsetsToMinimumFirst, nullptr},
        RegionCase{"GrowSizesFirst", kCentre, kFull, Order::SizesFirst, "Width"},
        RegionCase{"ShrinkSizesFirst", kFull, kCentre, Order::SizesFirst, nullptr},
        RegionCase{"ShrinkOffsetsFirst", kFull, kCentre, Order::OffsetsFirst, "OffsetX"},
        RegionCase{"GrowOffsetsFirst", kCentre, kFull, Order::OffsetsFirst, nullptr},
        // A wider region at the same offset: the width does not fit beside it.
        RegionCase{
            "WidenInPlaceSizesFirst", kCentre, {1024, 480, 320, 272}, Order::SizesFirst, "Width"}),
    CaseName());

TEST_F(SimRegionTest, RangesFollowTheOtherFeaturesAndValuesOffTheGridAreRefused)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    VmbInt64_t increment = 0;
    const FeaturePtr width = feature(camera, "Width");
    ASSERT_EQ(width->GetRange(minimum, maximum), VmbErrorSuccess);
    ASSERT_EQ(width->GetIncrement(increment), VmbErrorSuccess);
    EXPECT_EQ(minimum, 8);
    EXPECT_EQ(maximum, 1280);
    EXPECT_EQ(increment, 8);
    // 1000 is 125 steps of 8, and leaves 1280 - 1000 = 280 as the offset's maximum.
    ASSERT_EQ(width->SetValue(1000), VmbErrorSuccess);
    const FeaturePtr offsetX = feature(camera, "OffsetX");
    ASSERT_EQ(offsetX->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 280);
    // The dependence runs both ways: offset 200 takes the width's maximum down to 1280 - 200 =
    // 1080.
    ASSERT_EQ(offsetX->SetValue(200), VmbErrorSuccess);
    ASSERT_EQ(width->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(maximum, 1080);

    // Three ways to miss: 1084 is above 1080 and between steps (135.5 x 8), 1088 is on the grid
    // (136 x 8) but above the maximum, 0 is below the minimum of 8.
    for (const VmbInt64_t refused : {VmbInt64_t{1084}, VmbInt64_t{1088}, VmbInt64_t{0}}) {
        EXPECT_EQ(width->SetValue(refused), VmbErrorInvalidValue) << refused;
    }
    // 204 lies inside 0 to 280, so only the step can refuse it: 25.5 x 8.
    EXPECT_EQ(offsetX->SetValue(204), VmbErrorInvalidValue); // increment 8
    EXPECT_EQ(setInt(camera, "OffsetY", 3), VmbErrorInvalidValue); // increment 2
    EXPECT_EQ(intOf(camera, "Width"), 1000);
    EXPECT_EQ(intOf(camera, "OffsetX"), 200);
    // A call of another type is refused as such.
    double asFloat = 0.0;
    EXPECT_EQ(width->GetValue(asFloat), VmbErrorWrongType);
    // 640 would be a valid width; the double argument selects another overload, so it is the type
    // that is refused.
    EXPECT_EQ(width->SetValue(640.0), VmbErrorWrongType);
}

TEST_F(SimRegionTest, WidthStepFollowsThePixelFormat)
{
    CameraSpec spec = CameraSpec::gige();
    // Gives Mono12Packed a minimum and a step of 16; Mono8, which has no entry, keeps the step of
    // 8, as the last write shows.
    spec.widthStepByFormat = {{PixelFormat::Mono12Packed, {16, 16}}};
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // 1272 fits the step of 8 (159 x 8) but not 16 (79.5 x 16), so the change of format has to
    // move it, to 79 x 16 = 1264.
    ASSERT_EQ(setInt(camera, "Width", 1272), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "PixelFormat", "Mono12Packed"), VmbErrorSuccess);
    // Brought onto the new grid, down.
    EXPECT_EQ(intOf(camera, "Width"), 1264);
    VmbInt64_t increment = 0;
    ASSERT_EQ(feature(camera, "Width")->GetIncrement(increment), VmbErrorSuccess);
    EXPECT_EQ(increment, 16);
    // 648 is 81 x 8 but 40.5 x 16. A direct write off the grid is refused, where a change of
    // format adjusts the value.
    EXPECT_EQ(setInt(camera, "Width", 648), VmbErrorInvalidValue);
    EXPECT_EQ(setInt(camera, "Width", 8), VmbErrorInvalidValue); // the minimum is 16
    ASSERT_EQ(setText(camera, "PixelFormat", "Mono8"), VmbErrorSuccess);
    EXPECT_EQ(setInt(camera, "Width", 648), VmbErrorSuccess);
}

TEST_F(SimRegionTest, BinningShrinksTheRangesAndClampsWhatNoLongerFits)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    // 1024 + 256 fills the 1280 columns exactly, while 200 + 100 rows stay within the 512 left
    // after binning; so one axis must be clamped and the other must not. Each size goes before its
    // offset, since at full size the offset can only be 0.
    ASSERT_EQ(setInt(camera, "Width", 1024), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "OffsetX", 256), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "Height", 200), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "OffsetY", 100), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "BinningHorizontal", 2), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "BinningVertical", 2), VmbErrorSuccess);
    // Horizontally the region no longer fits 640 binned columns: the width
    // is clamped to them and the offset to what is left. Vertically it fits.
    EXPECT_EQ(intOf(camera, "Width"), 640);
    EXPECT_EQ(intOf(camera, "OffsetX"), 0);
    EXPECT_EQ(intOf(camera, "Height"), 200);
    EXPECT_EQ(intOf(camera, "OffsetY"), 100);
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    ASSERT_EQ(feature(camera, "Height")->GetRange(minimum, maximum), VmbErrorSuccess);
    // The rows left beyond the offset on the binned sensor: 1024 / 2 - 100 = 412. A height of 512
    // therefore has to wait until the offset is back at 0.
    EXPECT_EQ(maximum, 412);
    EXPECT_EQ(setInt(camera, "BinningHorizontal", 5), VmbErrorInvalidValue);
    EXPECT_EQ(setInt(camera, "BinningHorizontal", 0), VmbErrorInvalidValue);

    // The frame: the whole picture drawn at the binned size, cut to the region.
    ASSERT_EQ(setInt(camera, "OffsetY", 0), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "Height", 512), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "PixelFormat", "RGB8"), VmbErrorInvalidValue); // a grey camera
    TestObserver* observer = start(camera, keepFrame);
    // Must be an ASSERT: without a delivery kept() is empty, and front() below needs an element.
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();
    VmbUint32_t width = 0;
    VmbUint32_t height = 0;
    VmbUchar_t* image = nullptr;
    ASSERT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    ASSERT_EQ(frame->GetHeight(height), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    EXPECT_EQ(width, 640U);
    EXPECT_EQ(height, 512U);
    // One byte per pixel in Mono8. The region starts at the picture's corner and has its size, so
    // the whole frame can be compared at once, its number 0 included.
    std::vector<uint8_t> expected(640 * 512);
    Runtime::renderFrame(0, 640, 512, PixelFormat::Mono8, expected.data());
    EXPECT_EQ(std::memcmp(image, expected.data(), expected.size()), 0);
}

// A spec whose binning maximum would bin a small sensor below the smallest
// region: the ranges stop where the binned sensor still holds it (64 / 8
// columns, 48 / 8 rows), so the region never reaches past the picture and a
// frame at the largest binning is the whole binned picture.
TEST_F(SimRegionTest, BinningStopsWhereTheBinnedSensorHoldsTheSmallestRegion)
{
    CameraSpec spec = CameraSpec::gige();
    spec.width = 64;
    spec.height = 48;
    spec.binningMaximum = 16;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    ASSERT_EQ(feature(camera, "BinningHorizontal")->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(maximum, 8);
    ASSERT_EQ(feature(camera, "BinningVertical")->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(maximum, 6);
    // Within the spec's 16, but 64 / 16 would leave 4 columns; likewise 48 / 8 would leave 6 rows,
    // for a minimum of 8.
    EXPECT_EQ(setInt(camera, "BinningHorizontal", 16), VmbErrorInvalidValue);
    EXPECT_EQ(setInt(camera, "BinningVertical", 8), VmbErrorInvalidValue);
    ASSERT_EQ(setInt(camera, "BinningHorizontal", 8), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "BinningVertical", 6), VmbErrorSuccess);
    // No region was written: the full 64 x 48 was clamped on the way, to 64 / 8 = 8 columns and 48
    // / 6 = 8 rows.
    EXPECT_EQ(intOf(camera, "Width"), 8);
    EXPECT_EQ(intOf(camera, "Height"), 8);

    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();
    VmbUchar_t* image = nullptr;
    VmbUint32_t size = 0;
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImageSize(size), VmbErrorSuccess);
    ASSERT_EQ(size, 8U * 8U);
    std::vector<uint8_t> expected(8 * 8);
    Runtime::renderFrame(0, 8, 8, PixelFormat::Mono8, expected.data());
    EXPECT_EQ(std::memcmp(image, expected.data(), expected.size()), 0);
}

TEST_F(SimRegionTest, OffsetsShowThePartOfTheSensorPicture)
{
    CameraSpec spec = CameraSpec::usb();
    spec.width = 256;
    spec.height = 192;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // The sizes shrink first, for at 256 x 192 the offsets could only be 0. Then 120 and 100 fit:
    // 120 + 64 = 184 of 256 columns, 100 + 48 = 148 of 192 rows.
    ASSERT_EQ(setInt(camera, "Width", 64), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "Height", 48), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "OffsetX", 120), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "OffsetY", 100), VmbErrorSuccess);
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // A second frame without giving the first back: start() asks for three frames unless told
    // otherwise, so one is still free.
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const std::vector<FramePtr> frames = observer->kept();
    ASSERT_EQ(frames.size(), 2U);
    std::vector<uint8_t> sensor(256 * 192);
    for (uint64_t n = 0; n < 2; ++n) {
        VmbUchar_t* image = nullptr;
        VmbUint32_t size = 0;
        ASSERT_EQ(frames[n]->GetImage(image), VmbErrorSuccess);
        ASSERT_EQ(frames[n]->GetImageSize(size), VmbErrorSuccess);
        EXPECT_EQ(size, 64U * 48U);
        EXPECT_EQ(Runtime::frameNumberOf(image), n); // stamped into the frame itself
        Runtime::renderFrame(n, 256, 192, PixelFormat::Mono8, sensor.data());
        for (uint32_t y = 0; y < 48; ++y) {
            // The number covers the first 4 bytes of the frame's own row 0. In the full picture
            // that place, column 120 of row 100, holds picture, so those bytes need not agree.
            const std::size_t skip = y == 0 ? 4 : 0; // the stamp
            // Row by row, since the strides differ: 64 bytes in the frame, 256 in the sensor. Row
            // 1 of the frame starts at image + 64 and matches sensor[101 * 256 + 120], which is
            // byte 25976.
            EXPECT_EQ(std::memcmp(
                          image + y * 64 + skip, &sensor[(100 + y) * 256 + 120 + skip], 64 - skip),
                0)
                << "row " << y;
        }
    }
}

// The region and binning locks: StreamingLockTest.cpp.

TEST_F(SimRegionTest, WidthTakenWhileAcquiringGivesFramesThatDoNotFitTheirBuffers)
{
    CameraSpec spec = CameraSpec::usb();
    spec.locks.region = false;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    ASSERT_EQ(setInt(camera, "Width", 640), VmbErrorSuccess);
    ASSERT_EQ(intOf(camera, "PayloadSize"), 640 * 1024);
    // The buffers are sized here, by the payload of the moment: 640 x 1024 = 655360 bytes. The
    // wider region set afterwards does not enlarge them.
    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(setInt(camera, "Width", 1280), VmbErrorSuccess);
    EXPECT_EQ(intOf(camera, "PayloadSize"), 1280 * 1024);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();
    VmbUint32_t width = 0;
    VmbUint32_t height = 0;
    VmbUint32_t size = 0;
    VmbFrameStatusType status = VmbFrameStatusInvalid;
    ASSERT_EQ(frame->GetReceiveStatus(status), VmbErrorSuccess);
    ASSERT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    ASSERT_EQ(frame->GetHeight(height), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImageSize(size), VmbErrorSuccess);
    // The status gives no hint of the mismatch: the frame counts as complete although a 1280 x
    // 1024 picture needs 1310720 bytes and the buffer holds half of that.
    EXPECT_EQ(status, VmbFrameStatusComplete);
    EXPECT_EQ(width, 1280U);
    EXPECT_EQ(height, 1024U);
    EXPECT_EQ(size, 640U * 1024U); // what the announced buffer holds
    EXPECT_GT(std::size_t{width} * height, size);
}

// ---- Sensors, and the features of each family --------------------------------------

struct SensorCase {
    const char* name;
    int64_t sensorWidth;
    int64_t sensorHeight;
    // False takes both binning features away from the camera; the maximum below is then unused.
    bool binning;
    // 1936 / 4 = 484 is not a multiple of 8, so the maximum falls to 480; 1280 / 4 = 320 and 640 /
    // 4 = 160 are on the grid already.
    VmbInt64_t binnedWidthMaximum; // at BinningHorizontal 4, floored onto the grid
};

class SimSensorTest : public SimTest, public ::testing::WithParamInterface<SensorCase> { };

TEST_P(SimSensorTest, FullRegionIsTheSensorAndBinningFloorsOntoTheGrid)
{
    const SensorCase& c = GetParam();
    CameraSpec spec = CameraSpec::gige();
    spec.width = static_cast<uint32_t>(c.sensorWidth);
    spec.height = static_cast<uint32_t>(c.sensorHeight);
    spec.hasBinning = c.binning;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    EXPECT_EQ(intOf(camera, "Width"), c.sensorWidth);
    EXPECT_EQ(intOf(camera, "Height"), c.sensorHeight);
    EXPECT_EQ(intOf(camera, "PayloadSize"), c.sensorWidth * c.sensorHeight);
    FeaturePtr binning;
    if (!c.binning) {
        EXPECT_EQ(camera->GetFeatureByName("BinningHorizontal", binning), VmbErrorNotFound);
        EXPECT_EQ(camera->GetFeatureByName("BinningVertical", binning), VmbErrorNotFound);
        return;
    }
    ASSERT_EQ(setInt(camera, "BinningHorizontal", 4), VmbErrorSuccess);
    VmbInt64_t minimum = 0;
    VmbInt64_t maximum = 0;
    ASSERT_EQ(feature(camera, "Width")->GetRange(minimum, maximum), VmbErrorSuccess);
    EXPECT_EQ(maximum, c.binnedWidthMaximum);
    // The region was the full sensor at offset 0, so binning clamps it to exactly the new maximum,
    // with no write to Width.
    EXPECT_EQ(intOf(camera, "Width"), c.binnedWidthMaximum);
}

INSTANTIATE_TEST_SUITE_P(Sensors, SimSensorTest,
    ::testing::Values(SensorCase{"Sxga", 1280, 1024, true, 320},
        SensorCase{"WideSensor", 1936, 1216, true, 480}, SensorCase{"Vga", 640, 480, true, 160},
        SensorCase{"WithoutBinning", 1936, 1216, false, 0}),
    CaseName());

} // namespace
} // namespace kestrik::test
