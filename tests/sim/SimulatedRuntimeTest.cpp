// The simulated runtime's own promises, which every other test relies on.

#include <gtest/gtest.h>

#include <vector>

#include "SimRuntime.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::test {
namespace {

using namespace AVT::VmbAPI;
using sim::Runtime;
using sim::StepResult;

// Keeps every frame it receives.
class KeepingObserver : public IFrameObserver {
public:
    explicit KeepingObserver(CameraPtr camera)
        : IFrameObserver(camera)
    { }
    // Keeping the pointer without queueing the frame again holds its buffer back from the camera.
    void FrameReceived(const FramePtr frame) override { kept.push_back(frame); }
    std::vector<FramePtr> kept;
};

// Works on the runtime directly instead of through SimTest, whose own set-up and checks rely on
// the promises tested here.
class SimulatedRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::instance().reset();
        // On the manual clock the tests make frames with step() and move time with advanceClock(),
        // so none of them waits.
        Runtime::instance().useManualClock();
        sim::CameraSpec spec;
        // The device reset test advances the clock by exactly this much.
        spec.offlineAfterReset = std::chrono::milliseconds(1000);
        Runtime::instance().addCamera(spec);
        ASSERT_EQ(VimbaSystem::GetInstance().Startup(), VmbErrorSuccess);
        CameraPtrVector cameras;
        ASSERT_EQ(VimbaSystem::GetInstance().GetCameras(cameras), VmbErrorSuccess);
        ASSERT_EQ(cameras.size(), 1U);
        camera_ = cameras[0];
        ASSERT_EQ(camera_->Open(VmbAccessModeFull), VmbErrorSuccess);
    }

    void TearDown() override
    {
        camera_->Close();
        // The fixture's own pointer is released before Shutdown().
        SP_RESET(camera_);
        VimbaSystem::GetInstance().Shutdown();
        // Counted before reset(), so that the clean-up there cannot hide a frame or observer left
        // over.
        EXPECT_EQ(Runtime::liveFrames(), 0);
        EXPECT_EQ(Runtime::liveObservers(), 0);
        Runtime::instance().reset();
    }

    // Once `pointer` goes out of scope, the API's references keep the observer alive. The returned
    // pointer must not be used after the frames are revoked.
    KeepingObserver* start()
    {
        auto* observer = new KeepingObserver(camera_);
        IFrameObserverPtr pointer(observer);
        EXPECT_EQ(camera_->StartContinuousImageAcquisition(3, pointer), VmbErrorSuccess);
        return observer;
    }

    CameraPtr camera_;
};

TEST_F(SimulatedRuntimeTest, FramesNotGivenBackStarveTheCamera)
{
    KeepingObserver* observer = start();
    // Three buffers were announced, and each delivery uses one up because the observer gives none
    // back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Runtime::instance().step(0), StepResult::Delivered);
    }
    EXPECT_EQ(Runtime::instance().step(0), StepResult::Dropped);
    // One buffer returned is enough for exactly one more delivery.
    EXPECT_EQ(camera_->QueueFrame(observer->kept[0]), VmbErrorSuccess);
    EXPECT_EQ(Runtime::instance().step(0), StepResult::Delivered);

    const sim::CameraCounts counts = Runtime::instance().counts(0);
    // 4 delivered + 1 dropped = 5 produced. The buffers queued by starting acquisition do not
    // count as given back, only the one QueueFrame() above.
    EXPECT_EQ(counts.produced, 5U);
    EXPECT_EQ(counts.delivered, 4U);
    EXPECT_EQ(counts.dropped, 1U);
    EXPECT_EQ(counts.givenBack, 1U);
    // Must come before the frames are revoked, while the observer surely exists; frames still kept
    // would also show up in TearDown's count.
    observer->kept.clear();
    camera_->EndCapture();
    camera_->RevokeAllFrames();
}

TEST_F(SimulatedRuntimeTest, NoNotificationAfterEndCaptureAndObserverLivesUntilRevoked)
{
    start();
    EXPECT_EQ(camera_->EndCapture(), VmbErrorSuccess);
    EXPECT_EQ(Runtime::instance().step(0), StepResult::NotAcquiring);
    // Ending capture stops the notifications but the announced frames still hold the observer;
    // revoking them releases it.
    EXPECT_EQ(Runtime::liveObservers(), 1);
    EXPECT_EQ(camera_->FlushQueue(), VmbErrorSuccess);
    EXPECT_EQ(camera_->RevokeAllFrames(), VmbErrorSuccess);
    EXPECT_EQ(Runtime::liveObservers(), 0);
    EXPECT_EQ(Runtime::liveFrames(), 0);
}

TEST_F(SimulatedRuntimeTest, DeviceResetTakesTheCameraOffTheListForAWhile)
{
    start();
    FeaturePtr reset;
    ASSERT_EQ(camera_->GetFeatureByName("DeviceReset", reset), VmbErrorSuccess);
    ASSERT_EQ(reset->RunCommand(), VmbErrorSuccess);
    bool done = false;
    EXPECT_EQ(reset->IsCommandDone(done), VmbErrorSuccess);
    // The command takes two polls: the first reports it pending, the second done.
    EXPECT_FALSE(done);
    EXPECT_EQ(reset->IsCommandDone(done), VmbErrorSuccess);
    EXPECT_TRUE(done);
    // Distinct from NotAcquiring, which is the answer after an orderly end of capture.
    EXPECT_EQ(Runtime::instance().step(0), StepResult::DeviceGone);

    CameraPtrVector cameras;
    EXPECT_EQ(VimbaSystem::GetInstance().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_TRUE(cameras.empty());
    // Reaches the end of the 1000 ms set in SetUp, and the camera is listed again at that very
    // moment.
    Runtime::instance().advanceClock(std::chrono::milliseconds(1000));
    EXPECT_EQ(VimbaSystem::GetInstance().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_EQ(cameras.size(), 1U);
    // The old stream stays dead until acquisition is started anew.
    EXPECT_EQ(Runtime::instance().step(0), StepResult::DeviceGone);
    camera_->EndCapture();
    camera_->RevokeAllFrames();
}

TEST(SimulatedPictureTest, StampAndTextureFollowTheFrameNumber)
{
    constexpr uint32_t kWidth = 128;
    constexpr uint32_t kHeight = 80; // the marker covers rows 8 to 71
    // Three bytes per pixel for the packed RGB format.
    std::vector<uint8_t> a(kWidth * kHeight * 3);
    std::vector<uint8_t> b(a.size());
    Runtime::renderFrame(41, kWidth, kHeight, sim::PixelFormat::Rgb8Packed, a.data());
    Runtime::renderFrame(42, kWidth, kHeight, sim::PixelFormat::Rgb8Packed, b.data());
    EXPECT_EQ(Runtime::frameNumberOf(a.data()), 41U);
    EXPECT_EQ(Runtime::frameNumberOf(b.data()), 42U);
    // Off the marker, every byte past the stamp changes from frame to frame.
    for (std::size_t i = 4; i < kWidth * 8 * 3; ++i) {
        // The loop covers rows 0 to 7, above the marker: 128 * 8 * 3 = 3072 bytes, less the 4 of
        // the stamp. Any byte that stayed the same would let a stale picture pass for a new one
        // there.
        ASSERT_NE(a[i], b[i]) << "byte " << i;
    }
}

} // namespace
} // namespace kestrik::test
