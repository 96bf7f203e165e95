// The cook: "Active" turned into starting and stopping capture, and the held
// frame moved into a CPU buffer and named, as the host then shows it.

#include <functional>
#include <memory>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;

struct CookCase {
    const char* name;
    bool camera; // a camera is listed
    bool colour;
    std::function<void(class CookTest&)> arrange; // after creation
    int active; // "Active" at the cook under test
    int cooks; // how many such cooks
    Lines lines; // written by those cooks
    bool capturing; // afterwards
    int32_t index; // 0: the last cook showed a new frame; -1: it showed none
    bool frameDelivered; // the host shows frame 0; otherwise the last cook uploaded nothing
    bool activeRead;
};

class CookTest : public PluginTest, public ::testing::WithParamInterface<CookCase> {
public:
    using PluginTest::cook;
    using PluginTest::top_;

    // A reset held at its first poll: capture still runs, a frame is held.
    void holdReset()
    {
        hold_ = std::make_unique<ResetHold>(timing_);
        top_->pulsePressed("Reset", nullptr);
        hold_->waitUntilHeld();
    }

    void TearDown() override
    {
        if (hold_) {
            hold_->release();
        }
        PluginTest::TearDown();
        hold_.reset();
    }

private:
    std::unique_ptr<ResetHold> hold_;
};

TEST_P(CookTest, Cook)
{
    const CookCase& c = GetParam();
    if (c.camera) {
        simulator().addCamera(steppedCamera(c.colour));
    }
    create();
    if (c.arrange) {
        c.arrange(*this);
    }
    lines();

    for (int i = 0; i < c.cooks; ++i) {
        cook(c.active);
    }
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(top_->capturing(), c.capturing);
    EXPECT_EQ(cooked_.uploaded, c.index == 0);
    EXPECT_TRUE(cooked_.error.empty()) << cooked_.error;
    if (c.frameDelivered) {
        EXPECT_EQ(showsFrame(0, c.colour ? PixelFormat::Rgb8Packed : PixelFormat::Mono8), "");
    } else {
        EXPECT_FALSE(cooked_.uploaded);
    }
    EXPECT_EQ(!cooked_.reads.empty(), c.activeRead);
    if (c.activeRead) {
        EXPECT_EQ(cooked_.reads.front(), "Active");
    }
}

void stepFrame(CookTest&) { ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered); }

INSTANTIATE_TEST_SUITE_P(Table, CookTest,
    ::testing::Values(CookCase{"ResettingTouchesNothing", true, true,
                          [](CookTest& test) {
                              stepFrame(test);
                              test.holdReset();
                          },
                          1, 1, {}, true, -1, false, true},
        CookCase{"RunningWithPendingFrameDeliversIt", true, true, stepFrame, 1, 1, {}, true, 0,
            true, true},
        CookCase{"RunningMonoWithPendingFrameDeliversIt", true, false, stepFrame, 1, 1, {}, true, 0,
            true, true},
        // Nothing new to show: no buffer is named, and the host keeps the last picture.
        CookCase{"RunningWithoutFrameNamesNoBuffer", true, true, nullptr, 1, 1, {}, true, -1, false,
            true},
        CookCase{"ActiveOffStopsCapture", true, true, stepFrame, 0, 1,
            {"End capture", "Closed Camera"}, false, -1, false, true},
        CookCase{"ActiveOffWhileStoppedDoesNothing", true, true,
            [](CookTest& test) { test.cook(0); }, 0, 2, {}, false, -1, false, true},
        CookCase{"ActiveOnAgainStartsCaptureAnew", true, true, [](CookTest& test) { test.cook(0); },
            1, 1, {"Camera Found"}, true, -1, false, true},
        CookCase{"ActiveOnAgainMonoSetsTheFormatAgain", true, false,
            [](CookTest& test) { test.cook(0); }, 1, 1, {"Camera Found", "Set pixel format Mono8"},
            true, -1, false, true},
        CookCase{"ActiveOnWithNoCameraRetriesEveryCook", false, true, nullptr, 1, 3,
            {"Cannot find cameras!", "Cannot find cameras!", "Cannot find cameras!"}, false, -1,
            false, true}),
    CaseName());

class CookEdgeTest : public PluginTest { };

TEST_F(CookEdgeTest, CameraPluggedInLaterIsFoundByTheCooks)
{
    create();
    cook();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Cannot find cameras!", "Cannot find cameras!"}));
    simulator().addCamera(steppedCamera());
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    EXPECT_EQ(showsFrame(0), "");
}

TEST_F(CookEdgeTest, ApiNotStartedWritesNoVimbaOnEveryCook)
{
    simulator().addCamera(steppedCamera());
    simulator().setStartupResult(VmbErrorNoTL);
    create();
    cook();
    cook();
    EXPECT_EQ(lines(), (Lines{"No Vimba", "No Vimba"}));
    EXPECT_FALSE(simulator().isOpen(0));
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

TEST_F(CookEdgeTest, ColourCameraFoundAfterAMono8OneIsAnnouncedAsRgba)
{
    simulator().addCamera(steppedCamera(false));
    create();
    EXPECT_EQ(top_->pixelType(), 3);
    cook(0);
    simulator().unplug(0);
    simulator().addCamera(steppedCamera(true));
    cook(1);
    EXPECT_EQ(top_->pixelType(), 1);
    ASSERT_EQ(simulator().step(1), sim::StepResult::Delivered);
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::RGBA8Fixed);
    EXPECT_EQ(showsFrame(0), "");
}

} // namespace
} // namespace kestrik::test
