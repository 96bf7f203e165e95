// A bounded soak: two operator instances, each cooked by a host thread of its
// own, on fast free-running cameras with random frame faults, random "Active"
// toggles and "Reset" pulses. Run under ThreadSanitizer in CI. Its length is
// KESTRIK_SOAK_SECONDS (default 3).
//
// Each instance is a node of the host emulator. Checked throughout: every
// picture the host shows after an upload is one whole camera frame, upright,
// byte for byte, with no byte the cook did not write; no cook leaves an error
// on the node; the observer never holds more than one frame, so two of three
// stay in circulation; a watchdog ends the process if the soak stops making
// progress. At the end no frame or observer is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <streambuf>
#include <thread>

#include "tests/support/TestSupport.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Swallows the status lines of both instances.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// Real clock; a short real wait in place of the product's 2500 ms.
class ShortWaitTiming final : public ResetTiming {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    bool Pause(std::chrono::milliseconds duration, Interruption& interruption) override
    {
        return interruption.WaitFor(std::min<std::chrono::milliseconds>(duration, 10ms));
    }
};

struct Figures {
    std::atomic<long> cooks{0};
    std::atomic<long> verified{0};
    std::atomic<long> verifiedBy[2]{}; // by each node: both must show their camera
    std::atomic<long> toggles{0};
    std::atomic<long> resets{0};
    std::atomic<long> formatFlips{0};
    std::atomic<long> recoveries{0}; // stopped, then delivering again
};

// Small frames: what is soaked is the threads, not the copies, and a
// sanitizer makes every byte of a copy and a check cost.
constexpr uint32_t kCameraWidth = 320;
constexpr uint32_t kCameraHeight = 240;

double soakSeconds()
{
    const char* text = std::getenv("KESTRIK_SOAK_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 3.0;
    return seconds > 0 ? seconds : 3.0;
}

void hostThread(int seed, Clock::time_point deadline, Figures& figures, std::atomic<long>& progress)
{
    ShortWaitTiming timing;
    // The host's page-by-page watch of which thread writes interface 11's
    // buffers costs a fault a page, and far more under a sanitizer: left to
    // the tests that check it, so that the soak's cameras run fast.
    host::HostOptions options;
    options.trackWrites = false;
    const std::unique_ptr<host::HostEmulator> node = testableNode(timing, options);
    ASSERT_TRUE(node->create()) << node->error();
    std::mt19937 random(static_cast<uint32_t>(seed));
    std::uniform_int_distribution<int> percent(0, 99);
    bool active = true;
    std::optional<uint32_t> lastStamp;
    bool wasDelivering = false;
    bool stoppedSince = false;

    while (Clock::now() < deadline) {
        const int roll = percent(random);
        if (roll < 3) {
            active = !active;
            node->setParameter("Active", active ? 1.0 : 0.0);
            ++figures.toggles;
        } else if (roll == 3 && percent(random) < 20) {
            node->pulse("Reset");
            ++figures.resets;
        } else if (roll == 4 && percent(random) < 30) {
            sim::Runtime::instance().configure(0, [](sim::CameraSpec& s) {
                s.colour = s.colour == sim::ColourName::None ? sim::ColourName::Rgb8Packed
                                                             : sim::ColourName::None;
            });
            ++figures.formatFlips;
        }

        const host::CookReport report = node->cook();
        ++figures.cooks;
        ++progress;
        ASSERT_TRUE(report.error.empty()) << report.error;

        if (report.uploaded) {
            const host::ShownPicture& shown = *report.picture;
            ASSERT_FALSE(shown.poisoned) << "the host shows bytes the cook did not write";
            const std::optional<uint32_t> stamp = shownFrameNumber(shown);
            ASSERT_TRUE(stamp);
            if (stamp != lastStamp) {
                lastStamp = stamp;
                const std::string difference = pictureDifference(shown,
                    expectedPicture(*stamp, kCameraWidth, kCameraHeight,
                        shown.pixelType == OP_CPUMemPixelType::R8Fixed
                            ? sim::PixelFormat::Mono8
                            : sim::PixelFormat::Rgb8Packed,
                        shown.width, shown.height));
                ASSERT_EQ(difference, "") << "the host does not show exactly frame " << *stamp;
                ++figures.verified;
                ++figures.verifiedBy[seed - 1];
                if (stoppedSince) {
                    ++figures.recoveries;
                    stoppedSince = false;
                }
                wasDelivering = true;
            }
        } else if (wasDelivering && !active) {
            stoppedSince = true;
            wasDelivering = false;
        }
        // One frame held, and at most one more in a cook's copy: with three
        // frames, one always stays queued.
        for (std::size_t camera = 0; camera < 2; ++camera) {
            ASSERT_LE(sim::Runtime::instance().framesOutside(camera), 2)
                << "the operator holds more than a held frame and the one being copied";
        }
        std::this_thread::sleep_for(1ms);
    }
}

TEST(SoakTest, TwoInstancesFastCamerasRandomTogglesResetsAndFaults)
{
    sim::Runtime& simulator = sim::Runtime::instance();
    simulator.reset();
    simulator.setLogFrameCalls(false);
    for (int i = 0; i < 2; ++i) {
        sim::CameraSpec spec;
        spec.width = kCameraWidth;
        spec.height = kCameraHeight;
        spec.frameRate = 300.0;
        spec.faultRates = {0.05, 0.02};
        spec.seed = static_cast<uint32_t>(11 + i);
        spec.offlineAfterReset = 5ms;
        simulator.addCamera(spec);
    }

    NullBuffer sink;
    std::streambuf* previous = std::cout.rdbuf(&sink);
    const double seconds = soakSeconds();
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    // The watchdog: a soak that makes no progress for 30 s is a deadlock.
    std::atomic<long> progress{0};
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(doneMutex);
        long seen = -1;
        while (!doneSignal.wait_for(lock, 30s, [&] { return done; })) {
            if (progress.load() == seen) {
                std::fprintf(stderr, "soak: no cook for 30 s: deadlock\n");
                std::abort();
            }
            seen = progress.load();
        }
    });

    Figures figures;
    std::thread first(hostThread, 1, deadline, std::ref(figures), std::ref(progress));
    std::thread second(hostThread, 2, deadline, std::ref(figures), std::ref(progress));
    first.join();
    second.join();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneSignal.notify_all();
    watchdog.join();
    std::cout.rdbuf(previous);

    const sim::CameraCounts counts = simulator.counts(0);
    std::printf("soak: %.1f s, %ld cooks, %ld frames verified, %ld toggles, %ld resets, "
                "%ld format flips, %ld recoveries; camera 0: %llu produced, %llu delivered, "
                "%llu given back, %llu dropped\n",
        std::chrono::duration<double>(Clock::now() - start).count(), figures.cooks.load(),
        figures.verified.load(), figures.toggles.load(), figures.resets.load(),
        figures.formatFlips.load(), figures.recoveries.load(),
        static_cast<unsigned long long>(counts.produced),
        static_cast<unsigned long long>(counts.delivered),
        static_cast<unsigned long long>(counts.givenBack),
        static_cast<unsigned long long>(counts.dropped));
    EXPECT_GT(figures.verifiedBy[0].load(), 0) << "the first node never showed its camera";
    EXPECT_GT(figures.verifiedBy[1].load(), 0) << "the second node never showed its camera";
    EXPECT_EQ(sim::Runtime::liveFrames(), 0);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
    EXPECT_EQ(simulator.startupCount(), 0);
    simulator.reset();
}

} // namespace
} // namespace kestrik::test
