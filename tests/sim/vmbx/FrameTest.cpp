// Frames on the Vimba X face: the image from GetImage with chunk data after
// it and no image size, what a frame never filled reports, the offsets, and
// the time stamps by the local device's clock.

#include <vector>

#include "VmbxTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;
using VmbxFrameTest = VmbxTest;

TEST_F(VmbxFrameTest, ImageThenChunkDataInTheBuffer)
{
    sim::CameraSpec spec = smallCamera();
    spec.chunkBytes = 64;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    XObserver* observer = start(camera, keepFrame, 1);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    const FramePtr frame = observer->kept().front();

    VmbFrameStatusType status = VmbFrameStatusInvalid;
    VmbPixelFormatType format = VmbPixelFormatMono8;
    VmbUint32_t width = 0;
    VmbUint32_t height = 0;
    VmbUint32_t bufferSize = 0;
    VmbUchar_t* image = nullptr;
    VmbUchar_t* buffer = nullptr;
    ASSERT_EQ(frame->GetReceiveStatus(status), VmbErrorSuccess);
    ASSERT_EQ(frame->GetPixelFormat(format), VmbErrorSuccess);
    ASSERT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    ASSERT_EQ(frame->GetHeight(height), VmbErrorSuccess);
    ASSERT_EQ(frame->GetBufferSize(bufferSize), VmbErrorSuccess);
    ASSERT_EQ(frame->GetImage(image), VmbErrorSuccess);
    ASSERT_EQ(frame->GetBuffer(buffer), VmbErrorSuccess);
    EXPECT_EQ(status, VmbFrameStatusComplete);
    EXPECT_EQ(format, VmbPixelFormatRgb8);
    EXPECT_EQ(width, 64U);
    EXPECT_EQ(height, 48U);
    EXPECT_EQ(image, buffer);
    const std::size_t imageBytes = 64 * 48 * 3;
    ASSERT_EQ(bufferSize, imageBytes + 64);

    std::vector<uint8_t> expected(imageBytes);
    Runtime::renderFrame(0, 64, 48, sim::PixelFormat::Rgb8Packed, expected.data());
    EXPECT_EQ(std::vector<uint8_t>(image, image + imageBytes), expected);
    EXPECT_EQ(std::vector<uint8_t>(image + imageBytes, image + bufferSize),
        std::vector<uint8_t>(64, 0xC7));
    EXPECT_TRUE(logged("GetImage(0)"));
    EXPECT_TRUE(logged("GetBufferSize(0)"));
}

TEST_F(VmbxFrameTest, FrameNeverFilledReadsInvalidWithSizesZero)
{
    FramePtr frame(new VmbCPP::Frame(1000, VmbCPP::FrameAllocation_AnnounceFrame, 64));
    VmbFrameStatusType status = VmbFrameStatusComplete;
    VmbUint32_t width = 1;
    VmbUint32_t offsetX = 1;
    VmbUint32_t size = 0;
    VmbUchar_t* image = nullptr;
    EXPECT_EQ(frame->GetReceiveStatus(status), VmbErrorSuccess);
    EXPECT_EQ(frame->GetWidth(width), VmbErrorSuccess);
    EXPECT_EQ(frame->GetOffsetX(offsetX), VmbErrorSuccess);
    EXPECT_EQ(frame->GetBufferSize(size), VmbErrorSuccess);
    EXPECT_EQ(frame->GetImage(image), VmbErrorSuccess);
    EXPECT_EQ(status, VmbFrameStatusInvalid);
    EXPECT_EQ(width, 0U);
    EXPECT_EQ(offsetX, 0U);
    EXPECT_EQ(size, 1000U);
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(Runtime::liveFrames(), 1);
    SP_RESET(frame);
    EXPECT_EQ(Runtime::liveFrames(), 0);
}

TEST_F(VmbxFrameTest, OffsetsOfTheRegion)
{
    sim::CameraSpec spec = sim::CameraSpec::usb();
    spec.width = 640;
    spec.height = 480;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    for (const auto& [name, value] : {std::pair<const char*, VmbInt64_t>{"Width", 320},
             {"Height", 240}, {"OffsetX", 16}, {"OffsetY", 8}}) {
        FeaturePtr feature;
        ASSERT_EQ(camera->GetFeatureByName(name, feature), VmbErrorSuccess);
        ASSERT_EQ(feature->SetValue(value), VmbErrorSuccess) << name;
    }
    XObserver* observer = start(camera, keepFrame, 1);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    VmbUint32_t offsetX = 0;
    VmbUint32_t offsetY = 0;
    ASSERT_EQ(observer->kept().front()->GetOffsetX(offsetX), VmbErrorSuccess);
    ASSERT_EQ(observer->kept().front()->GetOffsetY(offsetY), VmbErrorSuccess);
    EXPECT_EQ(offsetX, 16U);
    EXPECT_EQ(offsetY, 8U);
}

TEST_F(VmbxFrameTest, TimestampCountsTheLocalDevicesFrequency)
{
    sim::CameraSpec spec = sim::CameraSpec::gige();
    spec.timestampTickFrequency = 1000;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    LocalDevicePtr local = localDeviceOf(camera);
    ASSERT_EQ(intOf(*local, "DeviceTimestampFrequency"), 1000);
    XObserver* observer = start(camera, keepFrame, 2);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    runtime().advanceClock(std::chrono::milliseconds(250));
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(observer->kept().size(), 2U);
    VmbUint64_t first = 0;
    VmbUint64_t second = 0;
    ASSERT_EQ(observer->kept()[0]->GetTimestamp(first), VmbErrorSuccess);
    ASSERT_EQ(observer->kept()[1]->GetTimestamp(second), VmbErrorSuccess);
    EXPECT_EQ(second - first, 250U);
}

} // namespace
} // namespace kestrik::test
