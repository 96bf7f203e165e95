// Declarations of the host's C++ texture-operator interface, version 10: the
// records the host passes to a texture operator, the operator base class and
// the three functions a plug-in library exports.
//
// Written by us from the host's published interface; see CPlusPlus_Common.h.

#ifndef TOP_CPLUSPLUSBASE_H
#define TOP_CPLUSPLUSBASE_H

#include "CPlusPlus_Common.h"

// The host's graphics context object; this plug-in only passes it on.
class TOP_Context;

// The interface version this declaration describes.
const int32_t TOPCPlusPlusAPIVersion = 10;

// Where an operator's cook leaves its output.
enum class TOP_ExecuteMode : int32_t {
    OpenGL_FBO = 0,
    CPUMemWriteOnly = 1, // the cook fills a CPU memory buffer that the host uploads
    CPUMemReadWrite = 2,
    CUDA = 3,
};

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
static_assert(sizeof(TOP_PluginInfo) == 944, "size of TOP_PluginInfo");

// What an operator asks of the host in general; filled before every cook.
class TOP_GeneralInfo {
public:
    bool cookEveryFrame;
    bool clearBuffers;
    bool mipmapAllTOPs;
    bool cookEveryFrameIfAsked;
    int32_t inputSizeIndex;
    int32_t reserved1;
    OP_CPUMemPixelType memPixelType;

    int32_t reserved[18];
};

static_assert(offsetof(TOP_GeneralInfo, cookEveryFrame) == 0, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, clearBuffers) == 1, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, mipmapAllTOPs) == 2, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, cookEveryFrameIfAsked) == 3, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, inputSizeIndex) == 4, "layout of TOP_GeneralInfo");
static_assert(offsetof(TOP_GeneralInfo, memPixelType) == 12, "layout of TOP_GeneralInfo");
static_assert(sizeof(TOP_GeneralInfo) == 88, "size of TOP_GeneralInfo");

// The output an operator asks for; filled by the operator when it overrides
// getOutputFormat.
class TOP_OutputFormat {
public:
    int32_t width;
    int32_t height;
    float aspectX;
    float aspectY;
    int32_t antiAlias;
    bool redChannel;
    bool greenChannel;
    bool blueChannel;
    bool alphaChannel;
    int32_t bitsPerChannel;
    bool floatPrecision;
    int32_t numColorBuffers;
    int32_t depthBits;
    int32_t stencilBits;

    int32_t reserved[20];
};

static_assert(offsetof(TOP_OutputFormat, width) == 0, "layout of TOP_OutputFormat");
static_assert(offsetof(TOP_OutputFormat, height) == 4, "layout of TOP_OutputFormat");
static_assert(offsetof(TOP_OutputFormat, numColorBuffers) == 32, "layout of TOP_OutputFormat");
static_assert(sizeof(TOP_OutputFormat) == 124, "size of TOP_OutputFormat");

// The output of one cook, set up by the host. In CPU memory mode the host
// offers up to three buffers of width * height pixels of the announced pixel
// type; the cook tells which one holds the image.
class TOP_OutputFormatSpecs {
public:
    // The size the host chose; the operator reads it and may not change it.
    const int32_t width;
    const int32_t height;

    int32_t reserved0[12];

    void* const cpuPixelData[3];

    // Index of the CPU buffer that holds the image; -1 when none was filled.
    int32_t newCPUPixelDataLocation;

    int32_t reserved[109];
};

static_assert(offsetof(TOP_OutputFormatSpecs, width) == 0, "layout of TOP_OutputFormatSpecs");
static_assert(offsetof(TOP_OutputFormatSpecs, height) == 4, "layout of TOP_OutputFormatSpecs");
static_assert(
    offsetof(TOP_OutputFormatSpecs, cpuPixelData) == 56, "layout of TOP_OutputFormatSpecs");
static_assert(offsetof(TOP_OutputFormatSpecs, newCPUPixelDataLocation) == 80,
    "layout of TOP_OutputFormatSpecs");
static_assert(sizeof(TOP_OutputFormatSpecs) == 520, "size of TOP_OutputFormatSpecs");

// Base of every texture operator. The host creates instances only through
// CreateTOPInstance and destroys them only through DestroyTOPInstance, and
// calls every operation on its own threads.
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

    virtual bool getOutputFormat(TOP_OutputFormat*, const OP_Inputs*, void* /*reserved1*/)
    {
        return false;
    }

    virtual void execute(
        TOP_OutputFormatSpecs*, const OP_Inputs*, TOP_Context* context, void* reserved1)
        = 0;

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

#endif // TOP_CPLUSPLUSBASE_H
