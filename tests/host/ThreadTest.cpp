// Cooks on two host threads: at once, each with blocks of its own sized by
// what it was told in its own cook; and one cook running between the calls
// of another.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"
#include "tools/host/PixelTypes.h"

namespace kestrik::test {
namespace {

// Each thread sets its own copy before cooking, and pixelTypeOf returns it. This relies on the
// host calling getGeneralInfo on the thread that cooks.
thread_local OP_CPUMemPixelType typeOfThisThread = OP_CPUMemPixelType::RGBA8Fixed;

// Checks that a picture is the whole pattern of its own type.
void expectWholePattern(const host::ShownPicture& picture)
{
    ASSERT_FALSE(picture.poisoned);
    const std::size_t bpp = host::bytesPerPixel(picture.pixelType);
    // Checked before the loops so that they cannot read past the picture: 8 x 4 pixels take 32
    // bytes as R8Fixed and 512 as RGBA32Float.
    ASSERT_EQ(picture.bytes.size(), std::size_t{8} * 4 * bpp);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            for (std::size_t b = 0; b < bpp; ++b) {
                // The block's row 0 is the bottom row of the picture, so block row y is found at
                // picture row 3 - y.
                ASSERT_EQ(picture.pixel(x, 3 - y)[b], pixelPattern(x, y, b));
            }
        }
    }
}

TEST(ThreadTest, TwoThreadsCookAtOnceEachWithBlocksOfItsOwnType)
{
    FakeScript script;
    script.pixelTypeOf = [] { return typeOfThisThread; };
    // Each execute waits until both are inside one: the cooks overlap.
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;
    bool overlapped = true;
    script.execute = [&](TOP_OutputFormatSpecs* output, const OP_Inputs*) {
        {
            // The lock covers only the meeting of the two threads. It is released before the
            // blocks are filled, so the writing runs in parallel too.
            std::unique_lock<std::mutex> guard(lock);
            ++inside;
            changed.notify_all();
            // Waiting gives up the lock, so the second thread can enter, raise inside to 2 and let
            // both go on. If the host ran cooks one after the other, the first would wait in vain;
            // the time limit turns that hang into a failure, and the && keeps it recorded.
            overlapped = changed.wait_for(guard, std::chrono::seconds(30), [&] {
                return inside >= 2;
            }) && overlapped;
        }
        fillPattern(output->cpuPixelData[0], output->width, output->height,
            host::bytesPerPixel(FakeTop::announcedOnThisThread()));
        output->newCPUPixelDataLocation = 0;
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());

    host::CookReport reports[2];
    // The types differ in size, so a block measured by the other thread's announcement would have
    // the wrong length.
    const OP_CPUMemPixelType types[2]
        = {OP_CPUMemPixelType::R8Fixed, OP_CPUMemPixelType::RGBA32Float};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop changes it; each thread writes only its own
        // report, and the reports are read after both joins.
        threads[t] = std::thread([&, t] {
            typeOfThisThread = types[t];
            reports[t] = node->cook();
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(overlapped) << "the two cooks never ran at once";
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(reports[t].pixelType, types[t]);
        EXPECT_EQ(reports[t].blockBytes, 8 * 4 * host::bytesPerPixel(types[t]));
        ASSERT_TRUE(reports[t].picture);
        expectWholePattern(*reports[t].picture);
    }
    // Either cook may finish last, so the test does not say which picture is shown, only that it
    // is whole in its own type.
    expectWholePattern(*node->shown());
    EXPECT_EQ(node->counters().uploads, 2U);
}

TEST(ThreadTest, ACookOnAnotherThreadMayRunBetweenTheGeneralInfoAndTheExecute)
{
    FakeScript script;
    script.pixelTypeOf = [] { return typeOfThisThread; };
    host::CookReport inBetween;
    host::HostOptions options;
    std::atomic<bool> once{true};
    // Declared ahead of the hook, which captures it by reference, and filled in afterwards; the
    // hook first uses it during a cook.
    std::unique_ptr<host::HostEmulator> node;
    options.beforeCall = [&](const char* call) {
        // The cook started here reaches this hook as well, and without the flag it would start
        // another cook without end. The name is compared first, so calls before execute do not use
        // up the flag.
        if (std::string(call) == "execute" && once.exchange(false)) {
            std::thread other([&] {
                typeOfThisThread = OP_CPUMemPixelType::RGBA8Fixed;
                inBetween = node->cook();
            });
            // Joining here finishes the whole inner cook before the outer execute begins. It also
            // means the host cannot hold, while it calls the hook, a lock that another cook needs.
            other.join();
        }
    };
    node = fakeNode(script, options);
    ASSERT_TRUE(node->create());
    typeOfThisThread = OP_CPUMemPixelType::R8Fixed;
    const host::CookReport report = node->cook();
    EXPECT_EQ(inBetween.pixelType, OP_CPUMemPixelType::RGBA8Fixed);
    // The inner cook gets 128 bytes and the outer one still gets its own 32, although the inner
    // announcement came later.
    EXPECT_EQ(inBetween.blockBytes, 8U * 4 * 4);
    EXPECT_EQ(report.pixelType, OP_CPUMemPixelType::R8Fixed);
    EXPECT_EQ(report.blockBytes, 8U * 4);
    expectWholePattern(*report.picture);
    EXPECT_EQ(node->shown(), report.picture) << "the later upload is shown";
}

} // namespace
} // namespace kestrik::test
