// A camera that leaves by itself (a cable pulled, a device reset that takes
// longer than the wait) and comes back: the instance lets it go at its next
// cook and, while "Active" is on, finds it again with no one touching the
// node.

#include <chrono>
#include <memory>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::StepResult;

class CameraLeavesTest : public PluginTest {
protected:
    // Steps a frame and cooks; whether the host shows it.
    bool frameReachesTheHost(std::size_t camera = 0)
    {
        if (simulator().step(camera) != StepResult::Delivered) {
            return false;
        }
        cook();
        return cooked_.uploaded && showsFrame(simulator().counts(camera).produced - 1).empty();
    }
};

TEST_F(CameraLeavesTest, UnpluggedWhileFramesFlowThenBackWithActiveLeftOn)
{
    simulator().addCamera(steppedCamera());
    create();
    ASSERT_TRUE(frameReachesTheHost());
    lines();

    simulator().unplug(0);
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    EXPECT_FALSE(top_->capturing());
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);

    cook(); // while it is away, every cook looks for it
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));

    simulator().plug(0);
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_TRUE(frameReachesTheHost());

    // And "Active" off and on on the returned camera delivers as well.
    cook(0);
    cook(1);
    EXPECT_TRUE(frameReachesTheHost());
}

// The cable is pulled while a frame's notification runs and the instance
// holds another frame: the one given back is refused by the gone camera and
// stays out until revoked, but it is not the instance's; the next cook ends
// the capture and lets both go.
TEST_F(CameraLeavesTest, UnpluggedDuringANotificationWhileAFrameIsHeldHoldsOnlyThatOne)
{
    simulator().addCamera(steppedCamera());
    create();
    // Three frames and no cook: the first held (interface 11: the first two
    // copied, waiting, the third held).
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        ASSERT_TRUE(top_->settle());
    }
    ASSERT_EQ(simulator().framesOutside(0), 1);
    lines();

    const sim::HeldStep held = simulator().holdStep(0, sim::HoldPoint::InFrameQuery);
    ASSERT_TRUE(held.held);
    simulator().unplug(0);
    EXPECT_EQ(simulator().release(held), StepResult::Delivered);
    EXPECT_EQ(simulator().framesOutside(0), 1) << "the frame given back counts as held";

    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    EXPECT_EQ(sim::Runtime::liveFrames(), 0);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
}

TEST_F(CameraLeavesTest, CameraTheInstanceDoesNotHoldLeavesNothingHappens)
{
    simulator().addCamera(steppedCamera()); // DEV_SIM0, held
    simulator().addCamera(steppedCamera()); // DEV_SIM1, not held
    create();
    lines();
    simulator().unplug(1);
    simulator().waitForListNotifications();
    cook();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing());
    EXPECT_TRUE(frameReachesTheHost());
    simulator().plug(1);
    simulator().waitForListNotifications();
    EXPECT_TRUE(frameReachesTheHost());
    EXPECT_TRUE(lines().empty());
}

TEST_F(CameraLeavesTest, TwoInstancesOneCameraUnpluggedOnlyItsInstanceStops)
{
    simulator().addCamera(steppedCamera());
    simulator().addCamera(steppedCamera());
    create();
    std::unique_ptr<host::HostEmulator> other = testableNode(timing_);
    ASSERT_TRUE(other->create());
    lines();

    simulator().unplug(1); // the other instance's camera
    simulator().waitForListNotifications();
    other->setParameter(kParActive, 1);
    other->cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    cook();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(frameReachesTheHost(0));

    simulator().plug(1);
    other->cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_TRUE(testable(*other)->capturing());
    other->destroy();
}

// The cable is pulled while the reset waits for the device: the restart
// finds no camera, and the cooks bring it back once it is plugged in.
TEST_F(CameraLeavesTest, UnpluggedDuringAResetComesBackByTheCooks)
{
    simulator().addCamera(steppedCamera());
    timing_.onWait = [] { simulator().unplug(0); };
    create();
    lines();
    resetAndWait();
    EXPECT_EQ(lines(),
        (Lines{"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera",
            "Cannot find cameras!"}));
    EXPECT_FALSE(top_->capturing());
    EXPECT_FALSE(top_->resetting());

    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    simulator().plug(0);
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_TRUE(frameReachesTheHost());
}

// A reset whose device stays away 4 s, longer than the 2.5 s wait: with
// "Active" on, frames reach the host again within a second of its return
// (60 cooks a second, the runtime's clock moving with them).
TEST_F(CameraLeavesTest, ResetWithTheDeviceAwayFourSecondsDeliversWithinASecondOfItsReturn)
{
    sim::CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 4000ms;
    simulator().addCamera(spec);
    create();
    lines();
    resetAndWait();
    EXPECT_FALSE(top_->capturing());

    constexpr auto kCookPeriod = 16ms;
    auto sinceReset = std::chrono::milliseconds(2500); // the reset's wait
    auto delivered = std::chrono::milliseconds(0);
    for (int cookNumber = 0; cookNumber < 5 * 60 && delivered == 0ms; ++cookNumber) {
        simulator().advanceClock(kCookPeriod);
        sinceReset += kCookPeriod;
        if (top_->capturing() ? frameReachesTheHost() : (cook(), false)) {
            delivered = sinceReset;
        }
    }
    ASSERT_GT(delivered, 0ms) << "never back";
    EXPECT_GE(delivered, 4000ms);
    EXPECT_LE(delivered, 5000ms) << "more than a second after the device's return";
}

} // namespace
} // namespace kestrik::test
