// Interface 11's copy thread ends within one copy of whatever ends the
// node's capture or the node, however fast the camera delivers: here the
// camera delivers the next frame at each frame given back, as fast as the
// copy thread copies with "Newestframe" on.

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

enum class End { Destroy, ActiveOff, Reset, CameraChange };

struct EndCase {
    const char* name;
    End end;
};

class CopyEndTest : public PluginTest, public ::testing::WithParamInterface<EndCase> { };

TEST_P(CopyEndTest, CopyStopsWithinOneCopyWhileTheCameraKeepsUp)
{
    simulator().addCamera(steppedCamera());
    simulator().addCamera(steppedCamera());
    create();
    host_->setParameter(kParNewestframe, 1.0);
    cook();
    ASSERT_TRUE(top_->capturing());
    const std::shared_ptr<FrameSignal> signal = top_->copySignal();

    // At each frame given back from a host thread, the camera delivers the
    // next one, until kBound frames have been given back after the end
    // began: a copy thread that copies on after the end stops only there.
    constexpr int kBound = 20;
    constexpr int kRunning = 10;
    std::atomic<bool> ended{false};
    std::atomic<int> givenBack{0};
    std::atomic<int> givenBackAfterEnd{0};
    std::promise<void> running;
    std::function<void()> stepNext;
    struct Disarm {
        ~Disarm() { simulator().beforeNextHostQueueFrame(nullptr); }
    } disarm;
    stepNext = [&] {
        if (givenBack.fetch_add(1) + 1 == kRunning) {
            running.set_value();
        }
        if ((ended.load() || signal->Cancelled()) && givenBackAfterEnd.fetch_add(1) + 1 >= kBound) {
            return;
        }
        simulator().beforeNextHostQueueFrame(stepNext);
        simulator().step(0);
    };
    simulator().beforeNextHostQueueFrame(stepNext);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    running.get_future().wait();

    switch (GetParam().end) {
    case End::Destroy:
        destroy(); // the end begins with the copy thread's cancellation
        break;
    case End::ActiveOff:
        cook(0);
        ended = true;
        EXPECT_FALSE(top_->capturing());
        break;
    case End::Reset:
        ASSERT_TRUE(host_->pulse(kParReset));
        ended = true;
        awaitReset();
        break;
    case End::CameraChange:
        host_->setParameter(kParCamera, std::string("DEV_SIM1"));
        cook();
        ended = true;
        cook();
        EXPECT_TRUE(top_->capturing());
        break;
    }
    EXPECT_LE(givenBackAfterEnd.load(), 1) << "frames copied after the end";
    destroy();
    EXPECT_EQ(host_->counters().buffersAlive, 0U);
}

INSTANTIATE_TEST_SUITE_P(Ends, CopyEndTest,
    ::testing::Values(EndCase{"Destroy", End::Destroy}, EndCase{"ActiveOff", End::ActiveOff},
        EndCase{"Reset", End::Reset}, EndCase{"CameraChange", End::CameraChange}),
    CaseName());

} // namespace
} // namespace kestrik::test
