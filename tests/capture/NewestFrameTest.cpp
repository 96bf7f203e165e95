// "Newest Frame": off, each cook shows the first complete frame that arrived
// after the last delivery; on, the newest one, each newer frame taking the
// held one's place and the held one going back, once. Also the channels that
// tell which frame was shown and how the camera's frames arrive.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::HoldPoint;
using sim::StepResult;

class NewestFrameTest : public PluginTest {
protected:
    void startCamera(bool newest, int notificationThreads = 1)
    {
        sim::CameraSpec spec = steppedCamera();
        spec.notificationThreads = notificationThreads;
        simulator().addCamera(spec);
        create();
        host_->setParameter(kParNewestframe, newest ? 1.0 : 0.0);
        cook();
        lines();
        simulator().clearCalls();
    }
};

struct BacklogCase {
    const char* name;
    bool newest;
    uint64_t shown; // of frames 0, 1, 2 arriving before one cook
};

class BacklogTest : public NewestFrameTest, public ::testing::WithParamInterface<BacklogCase> { };

TEST_P(BacklogTest, ThreeFramesBeforeACookShowOneAndGiveTwoBack)
{
    KESTRIK_INTERFACE_10_ONLY("one frame held for the cook (interface 11: two buffers wait)");
    startCamera(GetParam().newest);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    }
    EXPECT_EQ(simulator().counts(0).givenBack, 2U);
    EXPECT_EQ(simulator().framesOutside(0), 1);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(GetParam().shown), "");
    EXPECT_EQ(simulator().framesOutside(0), 0);
    EXPECT_EQ(infoChannel("frames_dropped"), 2.0);
    EXPECT_EQ(infoChannel("frame_id"), static_cast<double>(GetParam().shown));
    EXPECT_TRUE(lines().empty()) << "the setting restarted capture";
}

INSTANTIATE_TEST_SUITE_P(Modes, BacklogTest,
    ::testing::Values(
        BacklogCase{"FirstAfterTheLastDelivery", false, 0}, BacklogCase{"Newest", true, 2}),
    CaseName());

// Two notifications past the observer's first look at once: in order, the
// newer replaces the older; out of order, the older goes back (the picture
// never steps back). Either way each frame goes back once.
struct OrderCase {
    const char* name;
    bool newerFirst; // frame 1's notification ends before frame 0's
};

class OverlapOrderTest : public NewestFrameTest,
                         public ::testing::WithParamInterface<OrderCase> { };

TEST_P(OverlapOrderTest, NewestCompleteFrameIsShown)
{
    startCamera(true, 2);
    const sim::HeldStep older = simulator().holdStep(0, HoldPoint::InImageQuery);
    const sim::HeldStep newer = simulator().holdStep(0, HoldPoint::InImageQuery);
    ASSERT_TRUE(older.held);
    ASSERT_TRUE(newer.held);
    if (GetParam().newerFirst) {
        EXPECT_EQ(simulator().release(newer), StepResult::Delivered);
        EXPECT_EQ(simulator().release(older), StepResult::Delivered);
    } else {
        EXPECT_EQ(simulator().release(older), StepResult::Delivered);
        EXPECT_EQ(simulator().release(newer), StepResult::Delivered);
    }
    if (kInterface == 10) {
        // Frame 0, held, went back for frame 1. (Interface 11's copier may
        // have copied frame 0 first and given it back then, and frame 1
        // after it: which, depends on its thread.)
        EXPECT_EQ(callsNamed("QueueFrame"), (std::vector<std::string>{"QueueFrame(DEV_SIM0, 0)"}));
    }
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(1), "");
    EXPECT_EQ(simulator().framesOutside(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, OverlapOrderTest,
    ::testing::Values(OrderCase{"InOrder", false}, OrderCase{"OutOfOrder", true}), CaseName());

TEST_F(NewestFrameTest, ChangeTakesEffectAtOnceWithoutARestart)
{
    startCamera(false);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    host_->setParameter(kParNewestframe, 1.0);
    cook(); // shows frame 0, and from now on the newest
    EXPECT_EQ(showsFrame(0), "");
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_EQ(showsFrame(2), "");
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(callsNamed("StopContinuousImageAcquisition").empty());
}

// Many swaps from two notification threads while a host thread cooks: no
// frame is ever given back twice (the runtime counts a give-back of a frame
// already queued again), none is lost (every exposure ends queued again or
// shown), and the pictures go forward.
TEST_F(NewestFrameTest, ManySwapsGiveEachFrameBackOnce)
{
    startCamera(true, 2);
    std::atomic<bool> stepping{true};
    std::vector<uint32_t> shownFrames;
    std::thread host([&] {
        while (stepping.load()) {
            cook();
            if (cooked_.uploaded) {
                const std::optional<uint32_t> number = shownFrameNumber(*cooked_.picture);
                ASSERT_TRUE(number);
                shownFrames.push_back(*number);
            }
        }
    });
    std::thread second([] {
        for (int i = 0; i < 300; ++i) {
            simulator().step(0);
        }
    });
    for (int i = 0; i < 300; ++i) {
        simulator().step(0);
    }
    second.join();
    stepping = false;
    host.join();
    cook();

    const sim::CameraCounts counts = simulator().counts(0);
    EXPECT_EQ(counts.givenBackTwice, 0U);
    EXPECT_EQ(counts.produced, 600U);
    // Every exposure that reached the observer went back, or was shown and
    // went back after its copy, or is the one held now.
    EXPECT_EQ(
        counts.givenBack + static_cast<uint64_t>(simulator().framesOutside(0)), counts.delivered);
    EXPECT_FALSE(shownFrames.empty());
    EXPECT_TRUE(std::is_sorted(shownFrames.begin(), shownFrames.end()));
    EXPECT_TRUE(std::adjacent_find(shownFrames.begin(), shownFrames.end()) == shownFrames.end());
}

TEST_F(NewestFrameTest, IncompleteFramesAndArrivalsAreCounted)
{
    using Clock = std::chrono::steady_clock;
    startCamera(false);
    ASSERT_EQ(
        simulator().step(0, sim::FrameFault{VmbFrameStatusIncomplete}), StepResult::Delivered);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    const Clock::time_point stepped = Clock::now();
    // The frame is at least 2 ms old at the cook.
    while (Clock::now() - stepped < std::chrono::milliseconds(2)) {
    }
    const Clock::time_point cookStart = Clock::now();
    cook();
    const Clock::time_point cookEnd = Clock::now();
    EXPECT_EQ(infoChannel("frames_incomplete"), 1.0);
    EXPECT_EQ(infoChannel("frames_dropped"), 1.0);
    EXPECT_EQ(infoChannel("frame_id"), 1.0);
    // The frame arrived at the observer after the runtime handed it over and
    // before the step returned; the cook wrote it between its start and end.
    Clock::time_point handedOver;
    ASSERT_TRUE(simulator().arrivalTime(0, 1, handedOver));
    const auto ms
        = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const double age = infoChannel("frame_age_ms");
    EXPECT_GE(age, ms(cookStart - stepped) - 1e-3);
    EXPECT_LE(age, ms(cookEnd - handedOver) + 1e-3);
}

} // namespace
} // namespace kestrik::test
