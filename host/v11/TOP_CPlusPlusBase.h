// Declarations of the host's C++ texture-operator interface, version 11 (host
// builds 2023.10000 and later): the records the host passes to a texture
// operator, its buffers, context and output, the operator base class and the
// three functions a plug-in library exports. Every type is in namespace TD.
//
// Written by us from the host's published interface; see CPlusPlus_Common.h.

#ifndef KESTRIK_HOST_V11_TOP_CPLUSPLUSBASE_H
#define KESTRIK_HOST_V11_TOP_CPLUSPLUSBASE_H

#include "CPlusPlus_Common.h"

namespace TD {

// The interface version this declaration describes.
const int32_t TOPCPlusPlusAPIVersion = 11;

// Where an operator's cook leaves its output.
enum class TOP_ExecuteMode : int32_t {
    Unsupported = 0,
    CPUMem = 1, // the operator fills buffers in CPU memory and uploads them
    Reserved = 2,
    CUDA = 3, // CUDA arrays (TOP_Output::createCUDAArray); not used by this plug-in
};

static_assert(static_cast<int32_t>(TOP_ExecuteMode::Unsupported) == 0, "value of TOP_ExecuteMode");
static_assert(static_cast<int32_t>(TOP_ExecuteMode::CPUMem) == 1, "value of TOP_ExecuteMode");
static_assert(static_cast<int32_t>(TOP_ExecuteMode::Reserved) == 2, "value of TOP_ExecuteMode");
static_assert(static_cast<int32_t>(TOP_ExecuteMode::CUDA) == 3, "value of TOP_ExecuteMode");

// The description a plug-in library gives of its operator.
class TOP_PluginInfo {
public:
    int32_t apiVersion;
    TOP_ExecuteMode executeMode;

    int32_t reserved[100];

    OP_CustomOPInfo customOPInfo;

    int32_t reserved2[20];
};

static_assert(offsetof(TOP_PluginInfo, apiVersion) == 0, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, executeMode) == 4, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo) == 408, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.opType) == 408, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.opLabel) == 416, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.opIcon) == 424, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.minInputs) == 432, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.maxInputs) == 436, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, customOPInfo.authorName) == 440, "layout of TOP_PluginInfo");
static_assert(
    offsetof(TOP_PluginInfo, customOPInfo.authorEmail) == 448, "layout of TOP_PluginInfo");
static_assert(
    offsetof(TOP_PluginInfo, customOPInfo.cookOnStart) == 472, "layout of TOP_PluginInfo");
static_assert(offsetof(TOP_PluginInfo, reserved2) == 864, "layout of TOP_PluginInfo");
static_assert(sizeof(TOP_PluginInfo) == 944, "size of TOP_PluginInfo");

// What an operator asks of the host in general; filled before every cook,
// from the host's defaults (every flag false). The pixel format is chosen
// per upload (TOP_UploadInfo), not here.
class TOP_GeneralInfo {
public:
    bool cookEveryFrame = false;
    // Cook every frame, but only while something uses the output.
    bool cookEveryFrameIfAsked = false;
    // The input whose size the output takes; ignored when the user
    // overrides the size on the node's Common page.
    int32_t inputSizeIndex = 0;

    int32_t reserved[20] = {};
};

static_assert(offsetof(TOP_GeneralInfo, cookEveryFrame) == 0, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, cookEveryFrameIfAsked) == 1, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, inputSizeIndex) == 4, "layout of TOP_GeneralInfo");
static_assert(sizeof(TOP_GeneralInfo) == 88, "size of TOP_GeneralInfo");

// Which pixel the first bytes of an uploaded buffer hold. The values are
// ours (BottomLeft, the default, first); pinned all the same.
enum class TOP_FirstPixel : int32_t {
    BottomLeft = 0, // the first row in memory is the texture's bottom row
    TopLeft = 1, // the first row in memory is the top row
};

static_assert(static_cast<int32_t>(TOP_FirstPixel::BottomLeft) == 0, "value of TOP_FirstPixel");
static_assert(static_cast<int32_t>(TOP_FirstPixel::TopLeft) == 1, "value of TOP_FirstPixel");

// How a buffer is made.
enum class TOP_BufferFlags : int32_t {
    None = 0,
    Readable = 1, // what it changes is the host's; this plug-in asks for None
};

static_assert(static_cast<int32_t>(TOP_BufferFlags::None) == 0, "value of TOP_BufferFlags");
static_assert(static_cast<int32_t>(TOP_BufferFlags::Readable) == 1, "value of TOP_BufferFlags");

// A buffer in CPU memory that the host made for the operator: size bytes at
// data, their content undefined. Counted (OP_RefCount): held through
// OP_SmartRef; the last reference going away frees it.
class TOP_Buffer : public OP_RefCount {
protected:
    TOP_Buffer(void* bufferData, uint64_t bufferSize, TOP_BufferFlags bufferFlags)
        : data(bufferData)
        , size(bufferSize)
        , flags(bufferFlags)
    {
        for (int32_t& r : reserved) {
            r = 0;
        }
    }
    ~TOP_Buffer() override = default;

public:
    // The host's; the operator reads these and may not change them
    // (const: ours).
    void* const data;
    const uint64_t size;
    const TOP_BufferFlags flags;

    int32_t reserved[50];

private:
    void reserved0() override { }
    void reserved1() override { }
    void reserved2() override { }
    void reserved3() override { }
    void reserved4() override { }
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(TOP_Buffer, data) == 8, "layout of TOP_Buffer");
static_assert(offsetof(TOP_Buffer, size) == 16, "layout of TOP_Buffer");
static_assert(offsetof(TOP_Buffer, flags) == 24, "layout of TOP_Buffer");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(TOP_Buffer) == 232, "size of TOP_Buffer");

// How the host makes a texture of an uploaded buffer: from bufferOffset on,
// rows packed, textureDesc.width * height * the format's bytes per pixel,
// first row as firstPixel says. colorBufferIndex is 0 for the operator's
// only output. The type of colorBufferIndex is ours.
class TOP_UploadInfo {
public:
    uint64_t bufferOffset = 0;
    OP_TextureDesc textureDesc;
    TOP_FirstPixel firstPixel = TOP_FirstPixel::BottomLeft;
    uint32_t colorBufferIndex = 0;

    int32_t reserved[25] = {};
};

static_assert(offsetof(TOP_UploadInfo, bufferOffset) == 0, "layout of TOP_UploadInfo");
static_assert(offsetof(TOP_UploadInfo, textureDesc) == 8, "layout of TOP_UploadInfo");
static_assert(offsetof(TOP_UploadInfo, firstPixel) == 164, "layout of TOP_UploadInfo");
static_assert(offsetof(TOP_UploadInfo, colorBufferIndex) == 168, "layout of TOP_UploadInfo");
static_assert(sizeof(TOP_UploadInfo) == 272, "size of TOP_UploadInfo");

// The host's context of one texture-operator node: given to
// CreateTOPInstance, valid until DestroyTOPInstance returns.
class TOP_Context : public OP_Context {
protected:
    TOP_Context() = default;
    ~TOP_Context() override = default;

public:
    // A buffer of size bytes for the operator, which owns the reference:
    // it either uploads it (TOP_Output::uploadBuffer, during execute), gives
    // it back for a later call to reuse (returnBuffer), or lets it go (the
    // last reference released). Thread-safe: from any thread, at any time,
    // several at once. Empty when the host gives none.
    virtual OP_SmartRef<TOP_Buffer> createOutputBuffer(
        uint64_t size, TOP_BufferFlags flags, void* reserved1)
        = 0;
    // Gives a buffer back to the host for reuse and empties the reference.
    // Whether it is thread-safe is not stated: call it on the thread the
    // host cooks on, inside one of its calls.
    virtual void returnBuffer(OP_SmartRef<TOP_Buffer>* buffer) = 0;

private:
    // Slots kept for later versions of the interface.
    virtual void reserved0() = 0;
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual void reserved5() = 0;
    virtual void reserved6() = 0;
    virtual void reserved7() = 0;
    virtual void reserved8() = 0;
    virtual void reserved9() = 0;
};

// The output of one cook: exists only during execute, on its thread.
class TOP_Output {
protected:
    TOP_Output() = default;
    virtual ~TOP_Output() = default;

public:
    TOP_Output(const TOP_Output&) = delete;
    TOP_Output& operator=(const TOP_Output&) = delete;

    // Makes the texture from the buffer as info says; the host takes the
    // reference and empties *buffer. The bytes are the host's from then on:
    // the operator must not write them again.
    virtual void uploadBuffer(
        OP_SmartRef<TOP_Buffer>* buffer, const TOP_UploadInfo& info, void* reserved1)
        = 0;

private:
    // CUDA, which this plug-in does not use; the types are ours (opaque).
    virtual void* createCUDAArray(const void* info, void* reserved1) = 0;

    // Slots kept for later versions of the interface.
    virtual void reserved0() = 0;
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual void reserved5() = 0;
    virtual void reserved6() = 0;
    virtual void reserved7() = 0;
    virtual void reserved8() = 0;
    virtual void reserved9() = 0;
};

// Base of every texture operator. The host creates instances only through
// CreateTOPInstance and destroys them only through DestroyTOPInstance, and
// calls every operation on its own threads. A cook is getGeneralInfo,
// execute, then the info channels and table, and the warning, error and
// popup texts.
class TOP_CPlusPlusBase {
protected:
    TOP_CPlusPlusBase()
    {
        for (int32_t& r : reserved) {
            r = 0;
        }
    }

public:
    TOP_CPlusPlusBase(const TOP_CPlusPlusBase&) = delete;
    TOP_CPlusPlusBase& operator=(const TOP_CPlusPlusBase&) = delete;

    virtual ~TOP_CPlusPlusBase() = default;

    virtual void getGeneralInfo(TOP_GeneralInfo*, const OP_Inputs*, void* /*reserved1*/) { }

    // The cook: the output exists only during this call. No context is
    // passed; the instance keeps the one given to CreateTOPInstance.
    virtual void execute(TOP_Output* output, const OP_Inputs* inputs, void* reserved1) = 0;

    virtual int32_t getNumInfoCHOPChans(void* /*reserved1*/) { return 0; }

    virtual void getInfoCHOPChan(int32_t /*index*/, OP_InfoCHOPChan* /*chan*/, void* /*reserved1*/)
    { }

    virtual bool getInfoDATSize(OP_InfoDATSize* /*infoSize*/, void* /*reserved1*/) { return false; }

    virtual void getInfoDATEntries(int32_t /*index*/, int32_t /*nEntries*/,
        OP_InfoDATEntries* /*entries*/, void* /*reserved1*/)
    { }

    virtual void getWarningString(OP_String* /*warning*/, void* /*reserved1*/) { }

    virtual void getErrorString(OP_String* /*error*/, void* /*reserved1*/) { }

    virtual void getInfoPopupString(OP_String* /*popup*/, void* /*reserved1*/) { }

    virtual void setupParameters(OP_ParameterManager* /*manager*/, void* /*reserved1*/) { }

    virtual void pulsePressed(const char* /*name*/, void* /*reserved1*/) { }

    // The entries of a dynamic menu (appendDynamicStringMenu,
    // appendDynamicMenu) named info->name, one addMenuEntry each. The host
    // may ask often.
    virtual void buildDynamicMenu(
        const OP_Inputs* /*inputs*/, OP_BuildDynamicMenuInfo* /*info*/, void* /*reserved1*/)
    { }

    // Slots kept for later versions of the interface.
    virtual int32_t reservedFunc6() { return 0; }
    virtual int32_t reservedFunc7() { return 0; }
    virtual int32_t reservedFunc8() { return 0; }
    virtual int32_t reservedFunc9() { return 0; }
    virtual int32_t reservedFunc10() { return 0; }
    virtual int32_t reservedFunc11() { return 0; }
    virtual int32_t reservedFunc12() { return 0; }
    virtual int32_t reservedFunc13() { return 0; }
    virtual int32_t reservedFunc14() { return 0; }
    virtual int32_t reservedFunc15() { return 0; }
    virtual int32_t reservedFunc16() { return 0; }
    virtual int32_t reservedFunc17() { return 0; }
    virtual int32_t reservedFunc18() { return 0; }
    virtual int32_t reservedFunc19() { return 0; }
    virtual int32_t reservedFunc20() { return 0; }

    int32_t reserved[400];
};

} // namespace TD

#endif // KESTRIK_HOST_V11_TOP_CPLUSPLUSBASE_H
