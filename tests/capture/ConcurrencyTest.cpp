// A free-running camera handing frames to the host's cook on another thread.
// Run under ThreadSanitizer in CI.

#include <chrono>
#include <thread>

#include "PluginTest.h"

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
            if (!untouched(output_->buffer(0), kFill)) {
                const uint32_t number = hostFrameNumber(output_->buffer(0), 1);
                ASSERT_EQ(output_->buffer(0),
                    expectedHostImage(number, 1280, 1024, sim::PixelFormat::Rgb8Packed, 1, kFill))
                    << "torn or mixed frame";
                seen.push_back(number);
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

} // namespace
} // namespace kestrik::test
