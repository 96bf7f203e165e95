/*
 * Runs each test against one host node kept in host_, on a simulated runtime that is reset before
 * and after. create() has to come first, since cook(), resetAndWait(), shown() and infoChannel()
 * use host_ without a check. cook() leaves its report in cooked_, and showsFrame() builds the
 * expected picture at that report's size, so a cook has to precede a comparison.
 */
#include "tests/support/PluginTest.h"

#include <chrono>
#include <thread>

#include "Kestrik_TOP.h"

namespace kestrik::test {

void PluginTest::SetUp()
{
    simulator().reset();
    simulator().useManualClock();
}

void PluginTest::TearDown()
{
    destroy();
    EXPECT_EQ(sim::Runtime::liveFrames(), 0) << "frames outlived their capture";
    EXPECT_EQ(sim::Runtime::liveObservers(), 0) << "observers outlived their capture";
    simulator().reset();
}

void PluginTest::create() { create(timing_); }

void PluginTest::create(ResetTiming& timing)
{
    // The timing is compared by address. Creating again with the same one reuses the node, so
    // changes to hostOptions_ made after the first creation have no effect until another timing is
    // given.
    if (!host_ || nodeTiming_ != &timing) {
        host_ = testableNode(timing, hostOptions_);
        nodeTiming_ = &timing;
    }
    ASSERT_TRUE(host_->create()) << host_->error();
    top_ = testable(*host_);
}

void PluginTest::destroy()
{
    if (host_) {
        host_->destroy();
    }
    top_ = nullptr;
}

const host::CookReport& PluginTest::cook(int active)
{
    host_->setParameter(kParActive, active);
    cooked_ = host_->cook();
    return cooked_;
}

void PluginTest::awaitReset()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (top_ != nullptr && top_->resetting()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the reset did not end";
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // What the node does with frames off the host's thread ends too.
    if (top_ != nullptr && !top_->settle()) {
        ADD_FAILURE() << "the node's frame copy did not settle";
    }
}

void PluginTest::resetAndWait()
{
    ASSERT_TRUE(host_->pulse(kParReset));
    awaitReset();
}

const host::ShownPicture& PluginTest::shown()
{
    // Holding the picture in shown_ keeps the returned reference valid until the next call
    // replaces it.
    shown_ = host_->shown();
    return *shown_;
}

std::string PluginTest::showsFrame(
    uint64_t frameNumber, sim::PixelFormat format, uint32_t cameraWidth, uint32_t cameraHeight)
{
    return pictureDifference(shown(),
        expectedPicture(
            frameNumber, cameraWidth, cameraHeight, format, cooked_.width, cooked_.height));
}

double PluginTest::infoChannel(const std::string& name)
{
    for (const host::InfoChannel& c : host_->info().channels) {
        if (c.name == name) {
            return c.value;
        }
    }
    ADD_FAILURE() << "no channel " << name;
    return -1;
}

std::vector<std::string> PluginTest::callsNamed(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& call : simulator().calls()) {
        // A match at position 0 including the bracket: "Close" finds "Close(DEV_SIM0)" but no
        // longer name that merely begins with "Close".
        if (call.rfind(name + "(", 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

} // namespace kestrik::test
