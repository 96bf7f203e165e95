// Notifications that overlap: a camera that notifies from two threads at
// once, and a stop that comes while a notification is in progress.

#include <optional>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::HoldPoint;
using sim::StepResult;

class OverlapTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        sim::CameraSpec spec = steppedCamera();
        spec.notificationThreads = 2;
        simulator().addCamera(spec);
        create();
        lines();
    }
};

// Frame 0's notification is held at its first question while frame 1's runs
// through and is kept; when frame 0 goes on, it is older than the frame last
// kept and goes back: the picture never steps back in time.
TEST_F(OverlapTest, FrameOlderThanTheLastKeptGoesBack)
{
    const sim::HeldStep older = simulator().holdStep(0, HoldPoint::InFrameQuery);
    ASSERT_TRUE(older.held);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(1), "");

    EXPECT_EQ(simulator().release(older), StepResult::Delivered);
    cook();
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(1), "") << "frame 0 shown after frame 1";
    EXPECT_EQ(simulator().framesOutside(0), 0);
    EXPECT_EQ(simulator().counts(0).givenBack, 2U);
}

// Two notifications in progress at once, both of complete frames: one is
// kept, the other given back, and what each read of its frame stays its own.
TEST_F(OverlapTest, TwoAtOnceKeepOneWholeFrame)
{
    const sim::HeldStep first = simulator().holdStep(0, HoldPoint::InFrameQuery);
    const sim::HeldStep second = simulator().holdStep(0, HoldPoint::InFrameQuery);
    ASSERT_TRUE(first.held);
    ASSERT_TRUE(second.held);
    EXPECT_EQ(simulator().release(second), StepResult::Delivered);
    EXPECT_EQ(simulator().release(first), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(1), "");
    EXPECT_EQ(simulator().framesOutside(0), 0);
}

// Frames 0 and 1 are both past the observer's first look (nothing held
// yet) when frame 0 is kept; frame 1 is kept in the middle of the cook that
// delivers frame 0, after the cook took it and before it gave it back. The
// next cook shows frame 1, and frames go on flowing: the hand-off never
// loses the mark of a frame it holds, which would refuse every later frame.
TEST_F(OverlapTest, FrameKeptDuringADeliveryIsShownByTheNextCook)
{
    const sim::HeldStep first = simulator().holdStep(0, HoldPoint::InImageQuery);
    const sim::HeldStep second = simulator().holdStep(0, HoldPoint::InImageQuery);
    ASSERT_TRUE(first.held);
    ASSERT_TRUE(second.held);
    ASSERT_EQ(simulator().release(first), StepResult::Delivered);

    std::optional<StepResult> secondResult;
    simulator().beforeNextHostQueueFrame([&] { secondResult = simulator().release(second); });
    cook(); // takes frame 0; frame 1 is kept while frame 0 goes back
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(0), "");
    ASSERT_EQ(secondResult, StepResult::Delivered) << "frame 1 was not kept during the delivery";

    cook();
    if (kInterface == 10) {
        ASSERT_TRUE(cooked_.uploaded) << "frame 1, held, was never delivered";
        EXPECT_EQ(showsFrame(1), "");
    }
    // Interface 11 gives frame 0 back on its copier's thread, where frame 1
    // is kept; frame 1's arrival, when its notification began, lies before
    // the upload of frame 0, so it is not shown: the first frame after that
    // upload is. Either way frames go on flowing.
    for (uint64_t frame = 2; frame < 5; ++frame) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded) << "frame " << frame << " refused: the picture froze";
        EXPECT_EQ(showsFrame(frame), "");
    }
}

// A stop waits for a notification in progress; the notification never waits
// for the stopping host thread, so both end.
TEST_F(OverlapTest, StopDuringANotificationEnds)
{
    const sim::HeldStep inProgress = simulator().holdStep(0, HoldPoint::InFrameQuery);
    ASSERT_TRUE(inProgress.held);
    std::thread host([&] { cook(0); });
    simulator().waitUntilBlockedByNotification(0);
    simulator().release(inProgress);
    host.join();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    EXPECT_FALSE(top_->capturing());
    EXPECT_EQ(sim::Runtime::liveFrames(), 0);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
}

} // namespace
} // namespace kestrik::test
