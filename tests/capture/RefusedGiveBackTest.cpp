// Frames given back while their notification is still in progress: the
// camera API refuses them (the simulated runtime's stricter reading), and
// the node queues each again once the notification is over, so that no frame
// leaves circulation and the picture goes on.

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::HoldPoint;
using sim::StepResult;

using RefusedGiveBackTest = PluginTest;

// Each of the capture's three frames is shown, and given back, while its
// notification is held after FrameReceived returned: on interface 10 by the
// cook, on interface 11 by the copy thread. Every give-back is refused; the
// frames come back all the same, and the picture goes on.
TEST_F(RefusedGiveBackTest, FramesRefusedDuringTheirNotificationComeBack)
{
    simulator().addCamera(steppedCamera());
    create();
    cook();
    lines();
    for (uint64_t frame = 0; frame < 3; ++frame) {
        const sim::HeldStep held = simulator().holdStep(0, HoldPoint::AfterNotification);
        ASSERT_TRUE(held.held) << "frame " << frame << ": no frame queued, the camera starved";
        cook(); // gives it back during its notification: refused
        ASSERT_TRUE(cooked_.uploaded);
        EXPECT_EQ(showsFrame(frame), "");
        EXPECT_EQ(simulator().release(held), StepResult::Delivered);
    }
    EXPECT_EQ(infoChannel("frames_refused"), 3.0);
    for (uint64_t frame = 3; frame < 9; ++frame) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered)
            << "frame " << frame << ": no frame queued, the picture froze";
        cook();
        ASSERT_TRUE(cooked_.uploaded) << "frame " << frame;
        EXPECT_EQ(showsFrame(frame), "");
    }
    EXPECT_EQ(simulator().counts(0).dropped, 0U);
    EXPECT_EQ(simulator().framesOutside(0), 0);
    EXPECT_TRUE(lines().empty()) << "capture was restarted";
}

// A frame refused while held stays the node's until the stop: nothing of
// the capture outlives it.
TEST_F(RefusedGiveBackTest, FrameRefusedBeforeAStopIsLetGoWithTheCapture)
{
    simulator().addCamera(steppedCamera());
    create();
    cook();
    const sim::HeldStep held = simulator().holdStep(0, HoldPoint::AfterNotification);
    ASSERT_TRUE(held.held);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(simulator().release(held), StepResult::Delivered);
    cook(0);
    EXPECT_FALSE(top_->capturing());
    EXPECT_EQ(sim::Runtime::liveFrames(), 0);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
}

} // namespace
} // namespace kestrik::test
