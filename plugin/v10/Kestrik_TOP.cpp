/*
 * Connects the host's calls to the CameraNode and fills the host's CPU buffer with frames. In a
 * cook, getGeneralInfo must run before execute on the same thread: it records the pixel type it
 * announced, and execute looks that record up to know how the buffer is laid out. The info,
 * message, parameter and pulse calls are handed straight to the node.
 */
#include "Kestrik_TOP.h"

#include <optional>

#include "PixelCopy.h"

// getGeneralInfo casts the session's pixel type straight to the host's enumeration, so the codes
// must be equal; these checks stop the build if they drift apart.
static_assert(kestrik::kPixelTypeRGBA8 == static_cast<int32_t>(OP_CPUMemPixelType::RGBA8Fixed),
    "the RGBA code announced to the host");
static_assert(kestrik::kPixelTypeR8 == static_cast<int32_t>(OP_CPUMemPixelType::R8Fixed),
    "the single-channel code announced to the host");
static_assert(kestrik::kPixelTypeR16 == static_cast<int32_t>(OP_CPUMemPixelType::R16Fixed),
    "the two-byte code announced to the host");

Kestrik_TOP::Kestrik_TOP(const OP_NodeInfo* /*info*/, kestrik::ResetTiming& timing)
    : node(timing)
{ }

Kestrik_TOP::~Kestrik_TOP() = default;

void Kestrik_TOP::getGeneralInfo(
    TOP_GeneralInfo* ginfo, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    // Read once, so that the type told to the host and the type recorded are the same even if
    // another thread changes the format in between.
    const int32_t type = node.Session().PixelType();
    ginfo->cookEveryFrame = true;
    ginfo->clearBuffers = false;
    ginfo->mipmapAllTOPs = false;
    ginfo->cookEveryFrameIfAsked = false;
    ginfo->inputSizeIndex = 0;
    ginfo->memPixelType = static_cast<OP_CPUMemPixelType>(type);
    try {
        announcements.Record(type);
    } catch (...) {
        // Unrecorded: this thread's cook names no buffer.
    }
}

bool Kestrik_TOP::getOutputFormat(
    TOP_OutputFormat* format, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    // The size of the held camera's frames (1280 x 1024 with none); the host
    // may choose another, and the cook places the frames in what it chose.
    format->width = node.Session().OutputWidth();
    format->height = node.Session().OutputHeight();
    format->numColorBuffers = 1;
    return true;
}

void Kestrik_TOP::execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs,
    TOP_Context* /*context*/, void* /*reserved1*/)
{
    if (!node.Follow(*inputs)) {
        return;
    }
    try {
        const std::optional<int32_t> announced = announcements.Find();
        // The sizes are checked before the casts below, which would turn a negative width into a
        // huge unsigned one.
        if (!announced || output->cpuPixelData[0] == nullptr || output->width <= 0
            || output->height <= 0) {
            return;
        }
        // Uses the announced type, not the session's current one, because the host sized this
        // buffer by the announcement.
        const kestrik::HostImage destination{static_cast<uint8_t*>(output->cpuPixelData[0]),
            static_cast<uint32_t>(output->width), static_cast<uint32_t>(output->height), *announced,
            kestrik::HostRows::BottomFirst, kestrik::HostUse::kReadRightAfter};
        // Buffer 0 is named only after a frame was delivered into it; naming it otherwise would
        // make the host upload contents that are no new picture.
        if (node.Session().Deliver(destination)) {
            output->newCPUPixelDataLocation = 0;
        }
    } catch (...) {
        // Nothing named: the host keeps the last picture.
    }
}

int32_t Kestrik_TOP::getNumInfoCHOPChans(void* /*reserved1*/) { return node.InfoChannelCount(); }

void Kestrik_TOP::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* /*reserved1*/)
{
    node.InfoChannel(index, *chan);
}

bool Kestrik_TOP::getInfoDATSize(OP_InfoDATSize* infoSize, void* /*reserved1*/)
{
    node.InfoTableSize(*infoSize);
    // True tells the host that there is an info table to ask for.
    return true;
}

void Kestrik_TOP::getInfoDATEntries(
    int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* /*reserved1*/)
{
    node.InfoTableEntries(index, nEntries, *entries);
}

void Kestrik_TOP::getWarningString(OP_String* warning, void* /*reserved1*/)
{
    node.Warning(*warning);
}

void Kestrik_TOP::getErrorString(OP_String* error, void* /*reserved1*/) { node.Error(*error); }

void Kestrik_TOP::getInfoPopupString(OP_String* popup, void* /*reserved1*/) { node.Popup(*popup); }

void Kestrik_TOP::setupParameters(OP_ParameterManager* manager, void* /*reserved1*/)
{
    node.SetupParameters(*manager);
}

void Kestrik_TOP::pulsePressed(const char* name, void* /*reserved1*/) { node.Pulse(name); }
