// An exception from the camera API (out of memory: its strings and shared
// pointers allocate) at each boundary of the operator: it never reaches the
// host or the camera thread, and turns into the failure path that boundary
// already has.

#include <functional>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

enum class Boundary { Creation, Cook, Notification, Pulse, ActiveOff, Destruction };

struct ThrowCase {
    const char* name;
    const char* call; // the camera API call that throws
    Boundary boundary;
    Lines lines; // from the throw to the end of that boundary's call
    bool capturing; // afterwards
    int framesBefore = 0; // notifications: frames that arrive before the call is armed
    int32_t location = -1; // notifications: what the cook after them names
};

class ExceptionTest : public PluginTest, public ::testing::WithParamInterface<ThrowCase> {
protected:
    bool framesFlow()
    {
        if (!top_->capturing()) {
            cook(); // the failure path: the next cook starts over
        }
        if (!top_->capturing() || simulator().step(0) != StepResult::Delivered) {
            return false;
        }
        cook();
        // Interface 11 may still have frames from before waiting: each cook
        // shows the next, up to the newest.
        const uint64_t newest = simulator().counts(0).produced - 1;
        for (int waiting = 0; waiting < 2 && cooked_.uploaded && !showsFrame(newest).empty();
             ++waiting) {
            cook();
        }
        return cooked_.uploaded && showsFrame(newest).empty();
    }
};

TEST_P(ExceptionTest, NeverLeavesTheOperatorAndEndsInItsFailurePath)
{
    const ThrowCase& c = GetParam();
    simulator().addCamera(steppedCamera());
    switch (c.boundary) {
    case Boundary::Creation:
        simulator().throwAtNextCall(c.call);
        create();
        break;
    case Boundary::Cook:
        create();
        cook(0);
        lines();
        simulator().throwAtNextCall(c.call);
        cook(1);
        break;
    case Boundary::Notification:
        create();
        lines();
        for (int i = 0; i < c.framesBefore; ++i) {
            EXPECT_EQ(simulator().step(0), StepResult::Delivered);
        }
        top_->settle(); // the next call is the notification's
        simulator().throwAtNextCall(c.call);
        EXPECT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_EQ(cooked_.uploaded, c.location == 0);
        break;
    case Boundary::Pulse:
        create();
        lines();
        simulator().throwAtNextCall(c.call);
        resetAndWait();
        EXPECT_FALSE(top_->resetting());
        break;
    case Boundary::ActiveOff:
        create();
        lines();
        simulator().throwAtNextCall(c.call);
        cook(0);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_FALSE(simulator().isOpen(0));
        EXPECT_FALSE(top_->capturing());
        cook(1);
        EXPECT_EQ(lines(), (Lines{"Camera Found", "Cannot set pixel format"}))
            << "the claim was kept";
        EXPECT_FALSE(simulator().isOpen(0));
        return;
    case Boundary::Destruction:
        create();
        lines();
        simulator().throwAtNextCall(c.call);
        destroy();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_FALSE(simulator().isOpen(0));
        return;
    }
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(top_->capturing(), c.capturing);
    EXPECT_TRUE(framesFlow());
}

INSTANTIATE_TEST_SUITE_P(Calls, ExceptionTest,
    ::testing::Values(
        // Discovery throws: stopped, with no camera taken; the next cook
        // starts over.
        ThrowCase{"ListAtCreation", "GetCameras", Boundary::Creation, {"Vimba Startup!"}, false},
        // The acquisition start throws after the open: the camera is stopped,
        // closed and let go.
        ThrowCase{"StartAtCreation", "StartContinuousImageAcquisition", Boundary::Creation,
            {"Vimba Startup!", "Camera Found", "End capture", "Closed Camera"}, false},
        // The open throws: nothing was opened, and no camera was found.
        ThrowCase{"OpenAtACook", "Open", Boundary::Cook, {}, false},
        // A frame query throws in the notification: the frame goes back, unshown.
        ThrowCase{
            "FrameQueryInTheNotification", "GetFrameID", Boundary::Notification, {}, true, 0, -1},
        // Giving a refused frame back throws (one is held): that frame stays
        // out, the held one is shown, capture goes on with the others.
        ThrowCase{"RequeueInTheNotification", "QueueFrame", Boundary::Notification, {}, true, 1, 0},
        // The reset command throws: the reset ends as a failed restart.
        ThrowCase{"CommandInThePulse", "RunCommand", Boundary::Pulse,
            {"Reset pulsed", "End capture", "Closed Camera"}, false},
        // Stopping throws when "Active" goes off: the camera is closed and
        // its claim let go all the same, so the next start takes it again
        // (the throw came before "AcquisitionStop", so the device still
        // streams, its format locked, and the start says so).
        ThrowCase{"StopAtActiveOff", "StopContinuousImageAcquisition", Boundary::ActiveOff,
            {"End capture", "Closed Camera"}, false},
        ThrowCase{"StopAtDestruction", "StopContinuousImageAcquisition", Boundary::Destruction,
            {"End capture", "Closed Camera", "Vimba shutdown!"}, false},
        ThrowCase{"ShutdownAtDestruction", "UnregisterCameraListObserver", Boundary::Destruction,
            {"End capture", "Closed Camera", "Vimba shutdown!"}, false}),
    CaseName());

} // namespace
} // namespace kestrik::test
