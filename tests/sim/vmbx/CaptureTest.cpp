// Capture on the Vimba X face: continuous acquisition with the stream's
// minimum and alignment and the runtime's payload size, every frame revoked
// at the stop, the single capture calls and their refusals, and Vimba's
// strict give-back carried over.

#include <cstdint>
#include <utility>

#include "VmbxTest.h"

namespace kestrik::test {
namespace {

using sim::HoldPoint;
using sim::StepResult;
using VmbxCaptureTest = VmbxTest;

TEST_F(VmbxCaptureTest, MinimumRaisesTheFrameCountAndEveryFrameIsRevokedAtStop)
{
    sim::CameraSpec spec = smallCamera();
    spec.streamAnnounceBufferMinimum = 5;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    XObserver* observer = start(camera, giveBack, 2);
    EXPECT_EQ(Runtime::liveFrames(), 5);
    EXPECT_EQ(runtime().framesQueued(0), 5);
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    }
    EXPECT_EQ(runtime().counts(0).givenBack, 7U);
    EXPECT_EQ(runtime().counts(0).givenBackTwice, 0U);
    EXPECT_EQ(runtime().framesQueued(0), 5);
    EXPECT_NE(observer->stream(), StreamPtr());

    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    EXPECT_EQ(Runtime::liveFrames(), 0);
    EXPECT_EQ(runtime().framesQueued(0), 0);
    EXPECT_FALSE(runtime().deviceAcquiring(0));
}

TEST_F(VmbxCaptureTest, FramesAlignedAndSizedByTheRuntime)
{
    sim::CameraSpec spec = smallCamera();
    spec.streamBufferAlignment = 4096;
    spec.chunkBytes = 100;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    XObserver* observer = start(camera, keepFrame, 1);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(observer->kept().size(), 1U);
    const FramePtr frame = observer->kept().front();
    VmbUchar_t* buffer = nullptr;
    VmbUint32_t size = 0;
    ASSERT_EQ(frame->GetBuffer(buffer), VmbErrorSuccess);
    ASSERT_EQ(frame->GetBufferSize(size), VmbErrorSuccess);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 4096, 0U);
    EXPECT_EQ(size, 64U * 48U * 3U + 100U);
}

TEST_F(VmbxCaptureTest, FlushWhileCapturingIsInUse)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    StreamPtr stream = streamOf(camera);
    EXPECT_EQ(stream->FlushQueue(), VmbErrorInUse);
    EXPECT_EQ(camera->FlushQueue(), VmbErrorInUse);
    EXPECT_EQ(runtime().framesQueued(0), 3);
    ASSERT_EQ(stream->EndCapture(), VmbErrorSuccess);
    EXPECT_EQ(stream->FlushQueue(), VmbErrorSuccess);
    EXPECT_EQ(runtime().framesQueued(0), 0);
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorInvalidCall); // ended already
}

TEST_F(VmbxCaptureTest, EndingTheCaptureFromAFrameCallbackIsInvalidCall)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    VmbErrorType ended = VmbErrorSuccess;
    VmbErrorType stopped = VmbErrorSuccess;
    start(camera, [&](XObserver& o, const FramePtr& frame) {
        ended = o.stream()->EndCapture();
        stopped = camera->StopContinuousImageAcquisition();
        o.stream()->QueueFrame(frame);
    });
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(ended, VmbErrorInvalidCall);
    EXPECT_EQ(stopped, VmbErrorInvalidCall);
    EXPECT_TRUE(runtime().isAcquiring(0));
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
}

TEST_F(VmbxCaptureTest, StartCaptureWithFewerFramesThanTheMinimum)
{
    sim::CameraSpec spec = smallCamera();
    spec.streamAnnounceBufferMinimum = 2;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    StreamPtr stream = streamOf(camera);
    FramePtr first(new VmbCPP::Frame(64 * 48 * 3));
    FramePtr second(new VmbCPP::Frame(64 * 48 * 3));
    ASSERT_EQ(stream->AnnounceFrame(first), VmbErrorSuccess);
    EXPECT_EQ(stream->AnnounceFrame(first), VmbErrorInvalidCall);
    EXPECT_EQ(stream->StartCapture(), VmbErrorInsufficientBufferCount);
    EXPECT_FALSE(runtime().isAcquiring(0));
    ASSERT_EQ(camera->AnnounceFrame(second), VmbErrorSuccess);
    ASSERT_EQ(stream->StartCapture(), VmbErrorSuccess);
    EXPECT_TRUE(runtime().isAcquiring(0));
    ASSERT_EQ(stream->QueueFrame(first), VmbErrorSuccess);
    EXPECT_EQ(stream->RevokeFrame(first), VmbErrorInUse); // queued
    ASSERT_EQ(stream->EndCapture(), VmbErrorSuccess);
    ASSERT_EQ(stream->FlushQueue(), VmbErrorSuccess);
    EXPECT_EQ(stream->RevokeFrame(first), VmbErrorSuccess);
    EXPECT_EQ(stream->RevokeFrame(second), VmbErrorSuccess);
    EXPECT_EQ(stream->RevokeFrame(second), VmbErrorBadParameter);
}

TEST_F(VmbxCaptureTest, StartingWithTooFewFramesAnnouncedIsUndone)
{
    sim::CameraSpec spec = smallCamera();
    spec.streamAnnounceBufferMinimum = 4;
    spec.announceLimit = 3; // the transport layer takes no more
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    start(camera, giveBack, 4, VmbErrorInsufficientBufferCount);
    EXPECT_FALSE(runtime().isAcquiring(0));
    EXPECT_FALSE(runtime().deviceAcquiring(0));
    EXPECT_EQ(Runtime::liveFrames(), 0);
}

TEST_F(VmbxCaptureTest, GiveBackDuringTheFramesNotificationIsRefusedAndCounted)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    XObserver* observer = start(camera, keepFrame, 2);
    const sim::HeldStep held = runtime().holdStep(0, HoldPoint::AfterNotification);
    ASSERT_TRUE(held.held);
    const FramePtr frame = observer->kept().front();
    StreamPtr stream = streamOf(camera);
    EXPECT_EQ(stream->QueueFrame(frame), VmbErrorInvalidCall);
    EXPECT_EQ(runtime().release(held), StepResult::Delivered);
    EXPECT_EQ(stream->QueueFrame(frame), VmbErrorSuccess);
    EXPECT_EQ(stream->QueueFrame(frame), VmbErrorInvalidCall);
    EXPECT_EQ(runtime().counts(0).givenBackTwice, 1U);
    observer->dropKept();
}

TEST_F(VmbxCaptureTest, CaptureCallsLoggedAsOnVimba)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    runtime().clearCalls();
    start(camera, giveBack, 1);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"StartContinuousImageAcquisition(DEV_SIM0, 1)",
            "QueueFrame(DEV_SIM0, 0)", "StopContinuousImageAcquisition(DEV_SIM0)"}));
}

class NamedStreamObserver : public VmbCPP::IFrameObserver {
public:
    NamedStreamObserver(CameraPtr camera, StreamPtr stream)
        : IFrameObserver(std::move(camera), std::move(stream))
    { }
    void FrameReceived(const FramePtr pFrame) override { m_pStream->QueueFrame(pFrame); }
    const StreamPtr& stream() const { return m_pStream; }
};

TEST_F(VmbxCaptureTest, ObserverOfTheCamerasFirstStreamOrOfTheStreamNamed)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = firstCamera();
    // Made before the open: there is no stream yet.
    XObserver early(camera, giveBack);
    EXPECT_EQ(early.stream(), StreamPtr());
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    StreamPtr stream = streamOf(camera);
    XObserver late(camera, giveBack);
    EXPECT_EQ(late.stream(), stream);
    auto* named = new NamedStreamObserver(camera, stream);
    IFrameObserverPtr owner(named);
    EXPECT_EQ(named->stream(), stream);
    EXPECT_EQ(Runtime::liveObservers(), 3);
    ASSERT_EQ(camera->StartContinuousImageAcquisition(2, owner), VmbErrorSuccess);
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(runtime().counts(0).givenBack, 1U);
    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
}

TEST_F(VmbxCaptureTest, CameraUnpluggedWhileCapturingIsStale)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    XObserver* observer = start(camera, keepFrame, 2);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    runtime().unplug(0);
    const FramePtr frame = observer->kept().front();
    StreamPtr stream = streamOf(camera);
    EXPECT_EQ(stream->QueueFrame(frame), VmbErrorBadHandle);
    FeaturePtr width;
    EXPECT_EQ(camera->GetFeatureByName("PixelFormat", width), VmbErrorBadHandle);
    EXPECT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    EXPECT_EQ(camera->Close(), VmbErrorBadHandle);
    EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorNotFound);
    observer->dropKept();
}

} // namespace
} // namespace kestrik::test
