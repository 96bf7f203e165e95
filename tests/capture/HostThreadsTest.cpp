// Two host threads on one instance: cooks on one; "Active" toggles, "Reset"
// pulses and, at the end, destruction on the other. Run under
// ThreadSanitizer in CI, where any state of the capture touched by both
// without captureLock (StopCapture's teardown against a reset, a start
// against a stop) is reported.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

class HostThreadsTest : public PluginTest { };

TEST_F(HostThreadsTest, CooksOnOneThreadTogglesPulsesAndDestructionOnAnother)
{
    sim::CameraSpec spec;
    spec.frameRate = 500.0;
    simulator().addCamera(spec);
    simulator().setLogFrameCalls(false);
    create();

    std::atomic<bool> stop{false};
    std::atomic<long> uploads{0};
    std::thread cooks([&] {
        while (!stop.load()) {
            const host::CookReport report = host_->cook();
            if (report.uploaded) {
                ++uploads;
                ASSERT_TRUE(report.picture);
                EXPECT_FALSE(report.picture->poisoned) << "bytes the cook did not write";
            }
            EXPECT_TRUE(report.error.empty()) << report.error;
        }
    });

    // Each round: a reset, "Active" off for a while, on again; between them
    // the cooks stop and restart capture and deliver frames.
    for (int round = 0; round < 40; ++round) {
        host_->pulse(kParReset);
        host_->setParameter(kParActive, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host_->setParameter(kParActive, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames flow again after the last round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const long before = uploads.load();
    while (uploads.load() < before + 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(uploads.load(), before + 3);
    stop = true;
    cooks.join();

    destroy(); // on this thread, not the cooks'
    EXPECT_FALSE(simulator().isOpen(0));
    EXPECT_EQ(simulator().startupCount(), 0);
}

// Pulses from two host threads at once run one reset: the second finds one
// under way and is ignored, so no second acquisition is started over the
// first.
TEST_F(HostThreadsTest, TwoPulsesAtOnceRunOneReset)
{
    simulator().addCamera(steppedCamera());
    create();
    lines();
    ResetHold hold(timing_, kResetWait);
    std::thread first([&] { host_->pulse(kParReset); });
    std::thread second([&] { host_->pulse(kParReset); });
    first.join();
    second.join();
    hold.waitUntilHeld();
    hold.release();
    awaitReset();

    const Lines written = lines();
    EXPECT_EQ(std::count(written.begin(), written.end(), "Reset pulsed"), 2);
    EXPECT_EQ(std::count(written.begin(), written.end(), "Resetting device"), 1);
    EXPECT_EQ(written.back(), "Camera Found");
    EXPECT_EQ(callsNamed("RunCommand").size(), 1U);
    EXPECT_EQ(callsNamed("StartContinuousImageAcquisition").size(), 2U); // creation and restart
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(sim::Runtime::liveObservers(), 1);
}

} // namespace
} // namespace kestrik::test
