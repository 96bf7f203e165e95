#include "Kestrik_TOP.h"

#include <cstring>

#include "PixelCopy.h"
#include "StatusLines.h"

namespace status = kestrik::status;

static_assert(kestrik::kPixelTypeRGBA8 == static_cast<int32_t>(OP_CPUMemPixelType::RGBA8Fixed),
    "the RGBA code announced to the host");
static_assert(kestrik::kPixelTypeR8 == static_cast<int32_t>(OP_CPUMemPixelType::R8Fixed),
    "the single-channel code announced to the host");

namespace {

constexpr int32_t kInfoChannels = 2;
constexpr int32_t kInfoRows = 2;
constexpr int32_t kInfoColumns = 2;

// A parameter with one component defaulted and the range 0 to 1 everywhere.
OP_NumericParameter SwitchParameter(const char* name, const char* label, double defaultValue)
{
    OP_NumericParameter parameter(name);
    parameter.label = label;
    parameter.defaultValues[0] = defaultValue;
    for (int i = 0; i < 4; ++i) {
        parameter.minValues[i] = 0.0;
        parameter.maxValues[i] = 1.0;
        parameter.minSliders[i] = 0.0;
        parameter.maxSliders[i] = 1.0;
        parameter.clampMins[i] = false;
        parameter.clampMaxes[i] = false;
    }
    return parameter;
}

} // namespace

Kestrik_TOP::Kestrik_TOP(const OP_NodeInfo* /*info*/, kestrik::ResetTiming& timing)
    : CaptureControl(timing)
{
    if (system.Startup() != VmbErrorSuccess) {
        return;
    }
    status::Write(status::kVimbaStartup);
    apiStarted = true;
    StartCapture();
}

Kestrik_TOP::~Kestrik_TOP()
{
    StopCapture();
    system.Shutdown();
    status::Write(status::kVimbaShutdown);
}

void Kestrik_TOP::getGeneralInfo(
    TOP_GeneralInfo* ginfo, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    ginfo->cookEveryFrame = true;
    ginfo->memPixelType = static_cast<OP_CPUMemPixelType>(pixelType);
}

bool Kestrik_TOP::getOutputFormat(
    TOP_OutputFormat* format, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    format->width = static_cast<int32_t>(kestrik::kOutputWidth);
    format->height = static_cast<int32_t>(kestrik::kOutputHeight);
    format->numColorBuffers = 1;
    return true;
}

void Kestrik_TOP::execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs,
    TOP_Context* /*context*/, void* /*reserved1*/)
{
    std::unique_lock<std::mutex> lock(captureLock);
    if (resetting) {
        return;
    }
    const int32_t active = inputs->getParInt(kParActive, 0);
    if (capturing) {
        if (active == 0) {
            lock.unlock();
            StopCapture();
            return;
        }
        observer->DeliverFrame(output->cpuPixelData[0], pixelType);
        output->newCPUPixelDataLocation = 0;
    } else if (active != 0) {
        StartCapture();
    }
}

int32_t Kestrik_TOP::getNumInfoCHOPChans(void* /*reserved1*/) { return kInfoChannels; }

bool Kestrik_TOP::getInfoDATSize(OP_InfoDATSize* infoSize, void* /*reserved1*/)
{
    infoSize->rows = kInfoRows;
    infoSize->cols = kInfoColumns;
    infoSize->byColumn = false;
    return true;
}

void Kestrik_TOP::setupParameters(OP_ParameterManager* manager, void* /*reserved1*/)
{
    manager->appendToggle(SwitchParameter(kParActive, "Active", 1.0));
    manager->appendPulse(SwitchParameter(kParReset, "Reset device", 0.0));
}

void Kestrik_TOP::pulsePressed(const char* name, void* /*reserved1*/)
{
    if (name == nullptr || std::strcmp(name, kParReset) != 0) {
        return;
    }
    status::Write(status::kResetPulsed);
    ResetDevice();
}
