// The operator's code of interface 11 names interface 11's types
// unqualified inside namespace kestrik (plugin/HostInterface.h brings them
// in); the host emulator's headers, seen after that, must still mean
// interface 10's types where they say so. This file brings the same names in
// first, then includes the emulator and drives an operator of each
// interface.

#include "host/v11/TOP_CPlusPlusBase.h"

namespace kestrik {
using TD::OP_CustomOPInfo;
using TD::OP_InfoCHOPChan;
using TD::OP_InfoDATEntries;
using TD::OP_InfoDATSize;
using TD::OP_Inputs;
using TD::OP_NodeInfo;
using TD::OP_NumericParameter;
using TD::OP_ParameterManager;
using TD::OP_String;
using TD::OP_StringParameter;
using TD::TOP_Context;
using TD::TOP_CPlusPlusBase;
using TD::TOP_GeneralInfo;
using TD::TOP_PluginInfo;
} // namespace kestrik

#include <gtest/gtest.h>

#include <cstring>

#include "tests/host/FakeTop11.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::test {
namespace {

// Interface 10's operator, named as interface 10 (from the global namespace).
class Grey10 final : public ::TOP_CPlusPlusBase {
public:
    void getGeneralInfo(::TOP_GeneralInfo* info, const ::OP_Inputs*, void*) override
    {
        info->cookEveryFrame = true;
        info->memPixelType = ::OP_CPUMemPixelType::R8Fixed;
    }
    bool getOutputFormat(::TOP_OutputFormat* format, const ::OP_Inputs*, void*) override
    {
        format->width = 8;
        format->height = 4;
        return true;
    }
    void execute(
        ::TOP_OutputFormatSpecs* output, const ::OP_Inputs*, ::TOP_Context*, void*) override
    {
        std::memset(output->cpuPixelData[0], 1, 8 * 4);
        output->newCPUPixelDataLocation = 0;
    }
};

TEST(Interface11Names, OneEmulatorDrivesBothInterfacesInOneFile)
{
    host::OperatorFunctions functions;
    functions.create = []() -> ::TOP_CPlusPlusBase* { return new Grey10; };
    functions.destroy = [](::TOP_CPlusPlusBase* instance) { delete instance; };
    host::HostEmulator node10(functions);
    ASSERT_TRUE(node10.create());
    EXPECT_TRUE(node10.cook().uploaded);

    FakeScript11 script11;
    auto node11 = fakeNode11(script11);
    ASSERT_TRUE(node11->create());
    EXPECT_TRUE(node11->cook().uploaded);
    EXPECT_EQ(node11->shown()->width, node10.shown()->width);
}

} // namespace
} // namespace kestrik::test
