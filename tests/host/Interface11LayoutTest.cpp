// Interface 11's declarations: the virtual slots the host calls and the
// operator calls, as the Itanium ABI lays them out (g++ and clang on Linux,
// mingw-w64 on Windows). A slot out of place would make the host call the
// wrong function of the plug-in, or the plug-in the wrong one of the host's.
//
// Both interfaces' declarations are included in this one file by path: the
// host emulator's users see both, so neither may clash with the other.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "host/v11/TOP_CPlusPlusBase.h"

// Each interface's own types, side by side.
static_assert(TOPCPlusPlusAPIVersion == 10, "interface 10 in the global namespace");
static_assert(TD::TOPCPlusPlusAPIVersion == 11, "interface 11 in namespace TD");
static_assert(sizeof(::TOP_PluginInfo) == sizeof(TD::TOP_PluginInfo), "both 944 bytes");
static_assert(static_cast<int32_t>(TD::TOP_ExecuteMode::CPUMem)
        == static_cast<int32_t>(::TOP_ExecuteMode::CPUMemWriteOnly),
    "CPU mode is 1 in both");
static_assert(static_cast<int32_t>(TD::OP_PixelFormat::BGRA8Fixed) == 0, "BGRA8Fixed");
static_assert(static_cast<int32_t>(TD::OP_PixelFormat::RGBA8Fixed) == 1, "RGBA8Fixed");
static_assert(static_cast<int32_t>(TD::OP_PixelFormat::Mono8Fixed) == 3, "Mono8Fixed");
static_assert(static_cast<int32_t>(TD::OP_PixelFormat::Mono16Fixed) == 100, "Mono16Fixed");

namespace kestrik::test {
namespace {

#if defined(__GNUC__) && !defined(_MSC_VER)

// The vtable slot a pointer to a virtual member names: the Itanium ABI keeps
// one plus the slot's byte offset in the pointer's first word.
template <class Member> std::ptrdiff_t slotOf(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "an Itanium member pointer");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    if ((words[0] & 1) == 0) {
        return -1; // not virtual
    }
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(Interface11Layout, OperatorSlotsAreOneLowerThanInterface10s)
{
    using B = TD::TOP_CPlusPlusBase;
    EXPECT_EQ(slotOf(&B::getGeneralInfo), 2);
    EXPECT_EQ(slotOf(&B::execute), 3);
    EXPECT_EQ(slotOf(&B::getNumInfoCHOPChans), 4);
    EXPECT_EQ(slotOf(&B::getInfoCHOPChan), 5);
    EXPECT_EQ(slotOf(&B::getInfoDATSize), 6);
    EXPECT_EQ(slotOf(&B::getInfoDATEntries), 7);
    EXPECT_EQ(slotOf(&B::getWarningString), 8);
    EXPECT_EQ(slotOf(&B::getErrorString), 9);
    EXPECT_EQ(slotOf(&B::getInfoPopupString), 10);
    EXPECT_EQ(slotOf(&B::setupParameters), 11);
    EXPECT_EQ(slotOf(&B::pulsePressed), 12);
    EXPECT_EQ(slotOf(&B::buildDynamicMenu), 13);
    // Interface 10, for comparison: getOutputFormat sits between.
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::getOutputFormat), 3);
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::execute), 4);
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::pulsePressed), 13);
}

TEST(Interface11Layout, HostObjectSlots)
{
    EXPECT_EQ(slotOf(&TD::TOP_Context::createOutputBuffer), 21);
    EXPECT_EQ(slotOf(&TD::TOP_Context::returnBuffer), 22);
    EXPECT_EQ(slotOf(&TD::OP_Context::createArgumentsTuple), 2);
    EXPECT_EQ(slotOf(&TD::OP_Context::endCUDAOperations), 5);
    EXPECT_EQ(slotOf(&TD::TOP_Output::uploadBuffer), 2);
    EXPECT_EQ(slotOf(&TD::OP_RefCount::acquire), 2);
    EXPECT_EQ(slotOf(&TD::OP_RefCount::release), 3);
    EXPECT_EQ(slotOf(&TD::OP_BuildDynamicMenuInfo::addMenuEntry), 0);
    EXPECT_EQ(slotOf(&TD::OP_String::setString), 2);

    using I = TD::OP_Inputs;
    EXPECT_EQ(slotOf(&I::getNumInputs), 0);
    EXPECT_EQ(slotOf(&I::getInputCHOP), 2);
    EXPECT_EQ(slotOf(&I::getParDAT), 3);
    EXPECT_EQ(slotOf(&I::getParCHOP), 5);
    EXPECT_EQ(slotOf(&I::getParDouble), 7);
    EXPECT_EQ(slotOf(&I::getParInt), 11);
    EXPECT_EQ(slotOf(&I::getParString), 15);
    EXPECT_EQ(slotOf(&I::getParFilePath), 16);
    EXPECT_EQ(slotOf(&I::getCHOP), 21);
    EXPECT_EQ(slotOf(&I::getParSOP), 24);
    EXPECT_EQ(slotOf(&I::getTOP), 30);
    EXPECT_EQ(slotOf(&I::getInputTOP), 31);
    EXPECT_EQ(slotOf(&I::getParTOP), 32);

    using M = TD::OP_ParameterManager;
    EXPECT_EQ(slotOf(&M::appendFloat), 0);
    EXPECT_EQ(slotOf(&M::appendPulse), 9);
    EXPECT_EQ(slotOf(&M::appendString), 10);
    EXPECT_EQ(slotOf(&M::appendMenu), 17);
    EXPECT_EQ(slotOf(&M::appendPython), 20);
    EXPECT_EQ(slotOf(&M::appendOP), 21);
    EXPECT_EQ(slotOf(&M::appendWH), 27);
    EXPECT_EQ(slotOf(&M::appendDynamicStringMenu), 28);
    EXPECT_EQ(slotOf(&M::appendDynamicMenu), 29);
}

// An operator of interface 11 whose answers tell which function ran.
class SlotProbe final : public TD::TOP_CPlusPlusBase {
public:
    void execute(TD::TOP_Output*, const TD::OP_Inputs*, void*) override { }
    int32_t getNumInfoCHOPChans(void*) override { return 4004; }
    bool getInfoDATSize(TD::OP_InfoDATSize* size, void*) override
    {
        size->rows = 6006;
        return true;
    }
};

// Calls the function in a slot of the object's own vtable the way the host
// does: through the table, with the object as the first argument.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
int32_t
callChannelsSlot(TD::TOP_CPlusPlusBase* object, std::size_t slot)
{
    void* const* table = *reinterpret_cast<void* const* const*>(object);
    using Function = int32_t (*)(TD::TOP_CPlusPlusBase*, void*);
    return reinterpret_cast<Function>(table[slot])(object, nullptr);
}

#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
bool callTableSizeSlot(TD::TOP_CPlusPlusBase* object, std::size_t slot, TD::OP_InfoDATSize* size)
{
    void* const* table = *reinterpret_cast<void* const* const*>(object);
    using Function = bool (*)(TD::TOP_CPlusPlusBase*, TD::OP_InfoDATSize*, void*);
    return reinterpret_cast<Function>(table[slot])(object, size, nullptr);
}

TEST(Interface11Layout, DerivedOperatorsTableHoldsItsFunctionsAtTheHostsSlots)
{
    SlotProbe probe;
    EXPECT_EQ(callChannelsSlot(&probe, 4), 4004);
    TD::OP_InfoDATSize size{};
    EXPECT_TRUE(callTableSizeSlot(&probe, 6, &size));
    EXPECT_EQ(size.rows, 6006);
}

#endif

TEST(Interface11Layout, RecordsStartAsTheHostHandsThemOver)
{
    const TD::TOP_GeneralInfo general;
    EXPECT_FALSE(general.cookEveryFrame);
    EXPECT_FALSE(general.cookEveryFrameIfAsked);
    EXPECT_EQ(general.inputSizeIndex, 0);

    const TD::TOP_UploadInfo upload;
    EXPECT_EQ(upload.bufferOffset, 0U);
    EXPECT_EQ(upload.firstPixel, TD::TOP_FirstPixel::BottomLeft);
    EXPECT_EQ(upload.colorBufferIndex, 0U);
    EXPECT_EQ(upload.textureDesc.texDim, TD::OP_TexDim::eInvalid);
    EXPECT_EQ(upload.textureDesc.pixelFormat, TD::OP_PixelFormat::Invalid);
    EXPECT_EQ(upload.textureDesc.depth, 1U);
}

} // namespace
} // namespace kestrik::test
