#include "PluginTest.h"

namespace kestrik::test {

void PluginTest::SetUp()
{
    simulator().reset();
    simulator().useManualClock();
    inputs_.set(kParActive, 1);
}

void PluginTest::TearDown()
{
    destroy();
    EXPECT_EQ(sim::Runtime::liveFrames(), 0) << "frames outlived their capture";
    EXPECT_EQ(sim::Runtime::liveObservers(), 0) << "observers outlived their capture";
    simulator().reset();
}

void PluginTest::create() { top_ = std::make_unique<TestableTop>(nullptr, timing_); }

void PluginTest::destroy() { top_.reset(); }

void PluginTest::cook(int active)
{
    inputs_.set(kParActive, active);
    TOP_GeneralInfo general{};
    top_->getGeneralInfo(&general, &inputs_, nullptr);
    if (!output_ || output_->type() != general.memPixelType) {
        output_ = std::make_unique<host::HostOutput>(1280, 1024, general.memPixelType);
    }
    output_->prepare(kFill);
    top_->execute(output_->specs(), &inputs_, nullptr, nullptr);
}

std::vector<std::string> PluginTest::callsNamed(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& call : simulator().calls()) {
        if (call.rfind(name + "(", 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

} // namespace kestrik::test
