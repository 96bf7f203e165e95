// Interface 11's declarations: the virtual slots the host calls and the
// operator calls, as the Itanium ABI lays them out (g++ and clang on Linux,
// mingw-w64 on Windows). A slot out of place would make the host call the
// wrong function of the plug-in, or the plug-in the wrong one of the host's;
// a slot too many or too few in a class moves every slot of a class derived
// from it. And the numbers the declarations give the enumerations that
// cross the interface, against the host emulator's own (Values11.h).
//
// Both interfaces' declarations are included in this one file by path: the
// host emulator's users see both, so neither may clash with the other.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "host/v11/TOP_CPlusPlusBase.h"
#include "tools/host/Values11.h"

// Each interface's own types, side by side.
static_assert(TOPCPlusPlusAPIVersion == 10, "interface 10 in the global namespace");
static_assert(TD::TOPCPlusPlusAPIVersion == 11, "interface 11 in namespace TD");
static_assert(sizeof(::TOP_PluginInfo) == sizeof(TD::TOP_PluginInfo), "both 944 bytes");
static_assert(static_cast<int32_t>(TD::TOP_ExecuteMode::CPUMem)
        == static_cast<int32_t>(::TOP_ExecuteMode::CPUMemWriteOnly),
    "CPU mode is 1 in both");

// The declarations' numbers are the host's (each header pins its own; these
// hold them to the emulator's, written apart).
namespace values = kestrik::host::values11;
static_assert(TD::TOPCPlusPlusAPIVersion == values::kApiVersion);
static_assert(
    static_cast<int32_t>(TD::TOP_ExecuteMode::Unsupported) == values::executeMode::kUnsupported);
static_assert(static_cast<int32_t>(TD::TOP_ExecuteMode::CPUMem) == values::executeMode::kCPUMem);
static_assert(
    static_cast<int32_t>(TD::TOP_ExecuteMode::Reserved) == values::executeMode::kReserved);
static_assert(static_cast<int32_t>(TD::TOP_ExecuteMode::CUDA) == values::executeMode::kCUDA);
static_assert(static_cast<int32_t>(TD::OP_TexDim::eInvalid) == values::texDim::kInvalid);
static_assert(static_cast<int32_t>(TD::OP_TexDim::e2D) == values::texDim::k2D);
static_assert(static_cast<int32_t>(TD::OP_TexDim::e2DArray) == values::texDim::k2DArray);
static_assert(static_cast<int32_t>(TD::OP_TexDim::e3D) == values::texDim::k3D);
static_assert(static_cast<int32_t>(TD::OP_TexDim::eCube) == values::texDim::kCube);
static_assert(
    static_cast<int32_t>(TD::OP_PixelFormat::BGRA8Fixed) == values::pixelFormat::kBGRA8Fixed);
static_assert(
    static_cast<int32_t>(TD::OP_PixelFormat::RGBA8Fixed) == values::pixelFormat::kRGBA8Fixed);
static_assert(
    static_cast<int32_t>(TD::OP_PixelFormat::Mono8Fixed) == values::pixelFormat::kMono8Fixed);
static_assert(
    static_cast<int32_t>(TD::OP_PixelFormat::Mono16Fixed) == values::pixelFormat::kMono16Fixed);
static_assert(
    static_cast<int32_t>(TD::TOP_FirstPixel::BottomLeft) == values::firstPixel::kBottomLeft);
static_assert(static_cast<int32_t>(TD::TOP_FirstPixel::TopLeft) == values::firstPixel::kTopLeft);
static_assert(static_cast<int32_t>(TD::TOP_BufferFlags::None) == values::bufferFlags::kNone);
static_assert(
    static_cast<int32_t>(TD::TOP_BufferFlags::Readable) == values::bufferFlags::kReadable);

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
    // The reserved ones after.
    EXPECT_EQ(slotOf(&B::reservedFunc6), 14);
    EXPECT_EQ(slotOf(&B::reservedFunc7), 15);
    EXPECT_EQ(slotOf(&B::reservedFunc8), 16);
    EXPECT_EQ(slotOf(&B::reservedFunc9), 17);
    EXPECT_EQ(slotOf(&B::reservedFunc10), 18);
    EXPECT_EQ(slotOf(&B::reservedFunc11), 19);
    EXPECT_EQ(slotOf(&B::reservedFunc12), 20);
    EXPECT_EQ(slotOf(&B::reservedFunc13), 21);
    EXPECT_EQ(slotOf(&B::reservedFunc14), 22);
    EXPECT_EQ(slotOf(&B::reservedFunc15), 23);
    EXPECT_EQ(slotOf(&B::reservedFunc16), 24);
    EXPECT_EQ(slotOf(&B::reservedFunc17), 25);
    EXPECT_EQ(slotOf(&B::reservedFunc18), 26);
    EXPECT_EQ(slotOf(&B::reservedFunc19), 27);
    EXPECT_EQ(slotOf(&B::reservedFunc20), 28);
    // Interface 10, for comparison: getOutputFormat sits between.
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::getOutputFormat), 3);
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::execute), 4);
    EXPECT_EQ(slotOf(&::TOP_CPlusPlusBase::pulsePressed), 13);
}

TEST(Interface11Layout, HostObjectSlots)
{
    EXPECT_EQ(slotOf(&TD::OP_Context::createArgumentsTuple), 2);
    EXPECT_EQ(slotOf(&TD::OP_Context::callPythonCallback), 3);
    EXPECT_EQ(slotOf(&TD::OP_Context::beginCUDAOperations), 4);
    EXPECT_EQ(slotOf(&TD::OP_Context::endCUDAOperations), 5);
    EXPECT_EQ(slotOf(&TD::TOP_Context::createOutputBuffer), 21);
    EXPECT_EQ(slotOf(&TD::TOP_Context::returnBuffer), 22);
    EXPECT_EQ(slotOf(&TD::TOP_Output::uploadBuffer), 2);
    EXPECT_EQ(slotOf(&TD::OP_RefCount::acquire), 2);
    EXPECT_EQ(slotOf(&TD::OP_RefCount::release), 3);
    EXPECT_EQ(slotOf(&TD::OP_BuildDynamicMenuInfo::addMenuEntry), 0);
    EXPECT_EQ(slotOf(&TD::OP_String::setString), 2);

    // The private ones (1, 4, 20, 23) are counted by
    // EachClassHasTheHostsNumberOfSlots.
    using I = TD::OP_Inputs;
    EXPECT_EQ(slotOf(&I::getNumInputs), 0);
    EXPECT_EQ(slotOf(&I::getInputCHOP), 2);
    EXPECT_EQ(slotOf(&I::getParDAT), 3);
    EXPECT_EQ(slotOf(&I::getParCHOP), 5);
    EXPECT_EQ(slotOf(&I::getParObject), 6);
    EXPECT_EQ(slotOf(&I::getParDouble), 7);
    EXPECT_EQ(slotOf(&I::getParDouble2), 8);
    EXPECT_EQ(slotOf(&I::getParDouble3), 9);
    EXPECT_EQ(slotOf(&I::getParDouble4), 10);
    EXPECT_EQ(slotOf(&I::getParInt), 11);
    EXPECT_EQ(slotOf(&I::getParInt2), 12);
    EXPECT_EQ(slotOf(&I::getParInt3), 13);
    EXPECT_EQ(slotOf(&I::getParInt4), 14);
    EXPECT_EQ(slotOf(&I::getParString), 15);
    EXPECT_EQ(slotOf(&I::getParFilePath), 16);
    EXPECT_EQ(slotOf(&I::getRelativeTransform), 17);
    EXPECT_EQ(slotOf(&I::enablePar), 18);
    EXPECT_EQ(slotOf(&I::getDAT), 19);
    EXPECT_EQ(slotOf(&I::getCHOP), 21);
    EXPECT_EQ(slotOf(&I::getObject), 22);
    EXPECT_EQ(slotOf(&I::getParSOP), 24);
    EXPECT_EQ(slotOf(&I::getInputSOP), 25);
    EXPECT_EQ(slotOf(&I::getSOP), 26);
    EXPECT_EQ(slotOf(&I::getInputDAT), 27);
    EXPECT_EQ(slotOf(&I::getParPython), 28);
    EXPECT_EQ(slotOf(&I::getTimeInfo), 29);
    EXPECT_EQ(slotOf(&I::getTOP), 30);
    EXPECT_EQ(slotOf(&I::getInputTOP), 31);
    EXPECT_EQ(slotOf(&I::getParTOP), 32);

    using M = TD::OP_ParameterManager;
    EXPECT_EQ(slotOf(&M::appendFloat), 0);
    EXPECT_EQ(slotOf(&M::appendInt), 1);
    EXPECT_EQ(slotOf(&M::appendXY), 2);
    EXPECT_EQ(slotOf(&M::appendXYZ), 3);
    EXPECT_EQ(slotOf(&M::appendUV), 4);
    EXPECT_EQ(slotOf(&M::appendUVW), 5);
    EXPECT_EQ(slotOf(&M::appendRGB), 6);
    EXPECT_EQ(slotOf(&M::appendRGBA), 7);
    EXPECT_EQ(slotOf(&M::appendToggle), 8);
    EXPECT_EQ(slotOf(&M::appendPulse), 9);
    EXPECT_EQ(slotOf(&M::appendString), 10);
    EXPECT_EQ(slotOf(&M::appendFile), 11);
    EXPECT_EQ(slotOf(&M::appendFolder), 12);
    EXPECT_EQ(slotOf(&M::appendDAT), 13);
    EXPECT_EQ(slotOf(&M::appendCHOP), 14);
    EXPECT_EQ(slotOf(&M::appendTOP), 15);
    EXPECT_EQ(slotOf(&M::appendObject), 16);
    EXPECT_EQ(slotOf(&M::appendMenu), 17);
    EXPECT_EQ(slotOf(&M::appendStringMenu), 18);
    EXPECT_EQ(slotOf(&M::appendSOP), 19);
    EXPECT_EQ(slotOf(&M::appendPython), 20);
    EXPECT_EQ(slotOf(&M::appendOP), 21);
    EXPECT_EQ(slotOf(&M::appendCOMP), 22);
    EXPECT_EQ(slotOf(&M::appendMAT), 23);
    EXPECT_EQ(slotOf(&M::appendPanelCOMP), 24);
    EXPECT_EQ(slotOf(&M::appendHeader), 25);
    EXPECT_EQ(slotOf(&M::appendMomentary), 26);
    EXPECT_EQ(slotOf(&M::appendWH), 27);
    EXPECT_EQ(slotOf(&M::appendDynamicStringMenu), 28);
    EXPECT_EQ(slotOf(&M::appendDynamicMenu), 29);
}

// A class derived from Base with one virtual function of its own, which
// takes the first slot after Base's: so its slot is how many slots Base has,
// private and reserved ones included. Never made.
template <class Base> class NextSlot : public Base {
public:
    virtual void next() { }

protected:
    ~NextSlot() = default;
};

template <class Base> std::ptrdiff_t slotsOf() { return slotOf(&NextSlot<Base>::next); }

TEST(Interface11Layout, EachClassHasTheHostsNumberOfSlots)
{
    // Two for a virtual destructor (the complete and the deleting one).
    EXPECT_EQ(slotsOf<TD::TOP_CPlusPlusBase>(), 2 + 12 + 15);
    EXPECT_EQ(slotsOf<TD::OP_Context>(), 2 + 4 + 15);
    EXPECT_EQ(slotsOf<TD::TOP_Context>(), 2 + 4 + 15 + 2 + 10);
    EXPECT_EQ(slotsOf<TD::TOP_Output>(), 2 + 2 + 10);
    EXPECT_EQ(slotsOf<TD::OP_RefCount>(), 2 + 2 + 5);
    EXPECT_EQ(slotsOf<TD::TOP_Buffer>(), 2 + 2 + 5);
    EXPECT_EQ(slotsOf<TD::OP_String>(), 2 + 1);
    EXPECT_EQ(slotsOf<TD::OP_Inputs>(), 33);
    EXPECT_EQ(slotsOf<TD::OP_ParameterManager>(), 30);
    EXPECT_EQ(slotsOf<TD::OP_BuildDynamicMenuInfo>(), 1);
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
    EXPECT_EQ(static_cast<int32_t>(upload.textureDesc.texDim), values::texDim::kInvalid);
    EXPECT_EQ(upload.textureDesc.pixelFormat, TD::OP_PixelFormat::Invalid);
    EXPECT_EQ(upload.textureDesc.depth, 1U);
}

} // namespace
} // namespace kestrik::test
