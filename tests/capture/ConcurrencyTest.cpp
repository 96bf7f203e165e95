// A free-running camera handing frames to the host's cook on another thread.
// Run under ThreadSanitizer in CI.

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

class ConcurrencyTest : public PluginTest { };

TEST_F(ConcurrencyTest, EveryDeliveredBufferHoldsOneWholeFrame)
{
    sim::CameraSpec spec;
    spec.frameRate = 400.0;
    simulator().addCamera(spec);
    simulator().setLogFrameCalls(false);

    std::thread host([&] {
        create();
        int delivered = 0;
        std::vector<uint32_t> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (delivered < 25 && std::chrono::steady_clock::now() < deadline) {
            cook();
            if (cooked_.uploaded) {
                const std::optional<uint32_t> number = shownFrameNumber(*cooked_.picture);
                ASSERT_TRUE(number);
                ASSERT_EQ(showsFrame(*number), "") << "torn or mixed frame";
                seen.push_back(*number);
                ++delivered;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(delivered, 25);
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_LT(seen[i - 1], seen[i]) << "frames go forward";
        }
        destroy();
    });
    host.join();

    const sim::CameraCounts counts = simulator().counts(0);
    EXPECT_GT(counts.delivered, 25U);
    EXPECT_EQ(counts.delivered, counts.produced - counts.dropped);
}

// A second host thread restarts capture in another format between the first
// thread's general-information query and its execute: the first cook's
// buffers are sized by what it was told, and it must copy in that type or
// not at all.
TEST_F(ConcurrencyTest, CookOnASecondThreadChangingTheFormatMidCook)
{
    KESTRIK_INTERFACE_10_ONLY("the pixel type announced before execute");
    simulator().addCamera(steppedCamera(false)); // "Mono8" first
    std::atomic<bool> once{false};
    hostOptions_.beforeCall = [this, &once](const char* call) {
        if (std::string(call) != "execute" || !once.exchange(false)) {
            return;
        }
        std::thread other([this] {
            simulator().configure(
                0, [](sim::CameraSpec& s) { s.colour = sim::ColourName::Rgb8Packed; });
            host_->setParameter(kParActive, 0.0);
            host_->cook();
            host_->setParameter(kParActive, 1.0);
            host_->cook(); // capture again, now in "RGB8Packed"
            ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
        });
        other.join();
    };
    create();
    ASSERT_EQ(top_->pixelType(), 3);
    once = true;
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::R8Fixed);
    EXPECT_EQ(top_->pixelType(), 1);
    // The frame waiting is "RGB8Packed", the buffers of this cook are sized
    // for R8: it is given back unshown, and the host keeps its picture.
    EXPECT_FALSE(cooked_.uploaded) << "an RGB frame written into buffers sized for R8";
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_TRUE(cooked_.error.empty()) << cooked_.error;
    EXPECT_EQ(simulator().framesOutside(0), 0) << "the refused frame was not given back";

    // The next cook announces the new type and shows the next frame whole.
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    EXPECT_EQ(cooked_.pixelType, OP_CPUMemPixelType::RGBA8Fixed);
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
}

} // namespace
} // namespace kestrik::test
