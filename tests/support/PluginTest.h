// Shared fixture of the plug-in tests: a fresh simulated runtime with a manual
// clock, the status lines the plug-in writes, and the host's objects.

#ifndef KESTRIK_TESTS_PLUGINTEST_H
#define KESTRIK_TESTS_PLUGINTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostObjects.h"
#include "TestSupport.h"

namespace kestrik::test {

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

    // Creates the operator as CreateTOPInstance does, with fast reset timing.
    void create();
    void destroy();

    // One cook with "Active" at the given value, into an output record of the
    // announced pixel type filled with kFill beforehand.
    void cook(int active = 1);

    // The status lines written since the last call.
    Lines lines() { return status_.take(); }

    // Simulated-runtime calls that name a call, in order, since the last
    // clearCalls().
    std::vector<std::string> callsNamed(const std::string& name) const;

    static constexpr uint8_t kFill = 0xA5;

    StatusCapture status_;
    FastResetTiming timing_;
    host::HostInputs inputs_;
    std::unique_ptr<host::HostOutput> output_;
    std::unique_ptr<TestableTop> top_;
};

} // namespace kestrik::test

#endif // KESTRIK_TESTS_PLUGINTEST_H
