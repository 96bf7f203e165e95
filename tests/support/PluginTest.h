// Shared fixture of the plug-in tests: a fresh simulated runtime with a manual
// clock, the status lines the plug-in writes, and one host node (the host
// emulator) that creates, cooks and destroys the operator.

#ifndef KESTRIK_TESTS_SUPPORT_PLUGINTEST_H
#define KESTRIK_TESTS_SUPPORT_PLUGINTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::test {

// Skips a case on interface 11 that checks what only interface 10 has: the
// size the operator asks for and the host may override, its CPU blocks, the
// pixel type announced before execute. Interface 11's own tests cover what
// takes their place there.
#define KESTRIK_INTERFACE_10_ONLY(why)                                                             \
    do {                                                                                           \
        if (::kestrik::test::kInterface != 10) {                                                   \
            GTEST_SKIP() << "interface 10 only: " << (why);                                        \
        }                                                                                          \
    } while (false)

// Names a parameterised case after its 'name' field.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the operator in the node, with fast reset timing (or the given
    // timing, borrowed for the test), as CreateTOPInstance does. The node is
    // made at the first creation, with hostOptions_, and made anew for
    // another timing.
    void create();
    void create(ResetTiming& timing);
    void destroy();

    // One cook of the host's with "Active" at the given value; the report is
    // kept in cooked_.
    const host::CookReport& cook(int active = 1);

    // Returns once the reset in progress, if any, has ended (its worker's
    // last step) and the node has settled (TestableTop::settle); fails the
    // test if it takes more than ten seconds.
    void awaitReset();
    // The host's "Reset" pulse, then awaitReset().
    void resetAndWait();

    // What the host shows now.
    const host::ShownPicture& shown();
    // "" when the host shows exactly that camera frame at the size it chose
    // for the last cook (see pictureDifference).
    std::string showsFrame(uint64_t frameNumber,
        sim::PixelFormat format = sim::PixelFormat::Rgb8Packed, uint32_t cameraWidth = 1280,
        uint32_t cameraHeight = 1024);

    // The status lines written since the last call.
    Lines lines() { return status_.take(); }

    // The node's info channel of that name as the host read it; a failure
    // of the test, and -1, when there is none.
    double infoChannel(const std::string& name);

    // Simulated-runtime calls that name a call, in order, since the last
    // clearCalls().
    std::vector<std::string> callsNamed(const std::string& name) const;

    StatusCapture status_;
    FastResetTiming timing_;
    host::HostOptions hostOptions_;
    ResetTiming* nodeTiming_ = nullptr;
    std::unique_ptr<host::HostEmulator> host_;
    host::CookReport cooked_;
    TestableTop* top_ = nullptr; // the node's instance
    std::shared_ptr<const host::ShownPicture> shown_;
};

} // namespace kestrik::test

#endif // KESTRIK_TESTS_SUPPORT_PLUGINTEST_H
