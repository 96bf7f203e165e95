#include "Kestrik_TOP.h"

#include <cmath>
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
constexpr int32_t kInfoRows = 5;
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

// Menu items: names (what the string getter gives), labels (what the user
// sees), in the order of the settings' enumerations.
// The host's appendMenu takes non-const arrays of constant strings.
const char* kFormatItems[] = {"Auto", "Bayer", "Mono"};
const char* kExposureItems[] = {"Camera", "Manual", "Auto"};

OP_NumericParameter FloatParameter(const char* name, const char* label, double defaultValue,
    double minimum, double maximum, double sliderMaximum)
{
    OP_NumericParameter parameter(name);
    parameter.label = label;
    parameter.defaultValues[0] = defaultValue;
    parameter.minValues[0] = minimum;
    parameter.maxValues[0] = maximum;
    parameter.minSliders[0] = minimum;
    parameter.maxSliders[0] = sliderMaximum;
    parameter.clampMins[0] = true;
    parameter.clampMaxes[0] = true;
    return parameter;
}

template <class Enum, std::size_t N> Enum MenuChoice(int32_t index, const char* (&)[N])
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? static_cast<Enum>(index) : Enum{};
}

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

Kestrik_TOP::Kestrik_TOP(const OP_NodeInfo* /*info*/, kestrik::ResetTiming& timing)
    : session(timing)
{
    if (!session.Begin()) {
        return; // "No Vimba" at each start
    }
    status::Write(status::kVimbaStartup);
    session.Start();
}

Kestrik_TOP::~Kestrik_TOP()
{
    session.End();
    status::Write(status::kVimbaShutdown);
}

void Kestrik_TOP::getGeneralInfo(
    TOP_GeneralInfo* ginfo, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    const int32_t type = session.PixelType();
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
    format->width = static_cast<int32_t>(kestrik::kOutputWidth);
    format->height = static_cast<int32_t>(kestrik::kOutputHeight);
    format->numColorBuffers = 1;
    return true;
}

void Kestrik_TOP::execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs,
    TOP_Context* /*context*/, void* /*reserved1*/)
{
    try {
        const bool active = inputs->getParInt(kParActive, 0) != 0;
        if (!session.Follow(ReadSettings(inputs), active)) {
            return;
        }
        const std::optional<int32_t> announced = announcements.Find();
        if (!announced || output->cpuPixelData[0] == nullptr || output->width <= 0
            || output->height <= 0) {
            return;
        }
        const kestrik::HostImage destination{static_cast<uint8_t*>(output->cpuPixelData[0]),
            static_cast<uint32_t>(output->width), static_cast<uint32_t>(output->height),
            *announced};
        if (session.Deliver(destination)) {
            output->newCPUPixelDataLocation = 0;
        }
    } catch (...) {
        // Nothing named: the host keeps the last picture.
    }
}

kestrik::CaptureSettings Kestrik_TOP::ReadSettings(const OP_Inputs* inputs)
{
    const kestrik::CaptureSettings defaults;
    kestrik::CaptureSettings wanted;
    const char* name = inputs->getParString(kParCamera);
    wanted.camera = name != nullptr ? name : "";
    wanted.format
        = MenuChoice<kestrik::FormatChoice>(inputs->getParInt(kParFormat, 0), kFormatItems);
    wanted.exposureMode
        = MenuChoice<kestrik::ExposureMode>(inputs->getParInt(kParExposuremode, 0), kExposureItems);
    wanted.exposureTime = FiniteOr(inputs->getParDouble(kParExposuretime, 0), defaults.exposureTime);
    wanted.gain = FiniteOr(inputs->getParDouble(kParGain, 0), defaults.gain);
    return wanted;
}

int32_t Kestrik_TOP::getNumInfoCHOPChans(void* /*reserved1*/) { return kInfoChannels; }

void Kestrik_TOP::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* /*reserved1*/)
{
    switch (index) {
    case 0:
        chan->name->setString("frames_delivered");
        chan->value = static_cast<float>(session.Counts().delivered.load(std::memory_order_relaxed));
        break;
    case 1:
        chan->name->setString("frames_dropped");
        chan->value = static_cast<float>(session.Counts().dropped.load(std::memory_order_relaxed));
        break;
    default:
        break;
    }
}

bool Kestrik_TOP::getInfoDATSize(OP_InfoDATSize* infoSize, void* /*reserved1*/)
{
    infoSize->rows = kInfoRows;
    infoSize->cols = kInfoColumns;
    infoSize->byColumn = false;
    return true;
}

void Kestrik_TOP::getInfoDATEntries(
    int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* /*reserved1*/)
{
    if (nEntries < kInfoColumns) {
        return;
    }
    try {
        const kestrik::CaptureInfo info = session.Info();
        switch (index) {
        case 0:
            entries->values[0]->setString("camera_id");
            entries->values[1]->setString(info.cameraId.c_str());
            break;
        case 1:
            entries->values[0]->setString("pixel_format");
            entries->values[1]->setString(info.pixelFormat.c_str());
            break;
        case 2:
            entries->values[0]->setString("serial_number");
            entries->values[1]->setString(info.serialNumber.c_str());
            break;
        case 3:
            entries->values[0]->setString("exposure_time");
            entries->values[1]->setString(info.exposureTime.c_str());
            break;
        case 4:
            entries->values[0]->setString("gain");
            entries->values[1]->setString(info.gain.c_str());
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void Kestrik_TOP::setupParameters(OP_ParameterManager* manager, void* /*reserved1*/)
{
    manager->appendToggle(SwitchParameter(kParActive, "Active", 1.0));
    manager->appendPulse(SwitchParameter(kParReset, "Reset device", 0.0));

    const kestrik::CaptureSettings defaults;
    OP_StringParameter cameraName(kParCamera);
    cameraName.label = "Camera";
    cameraName.defaultValue = "";
    manager->appendString(cameraName);

    OP_StringParameter format(kParFormat);
    format.label = "Pixel Format";
    format.defaultValue = kFormatItems[static_cast<int>(defaults.format)];
    manager->appendMenu(format, 3, kFormatItems, kFormatItems);

    OP_StringParameter exposure(kParExposuremode);
    exposure.label = "Exposure";
    exposure.defaultValue = kExposureItems[static_cast<int>(defaults.exposureMode)];
    manager->appendMenu(exposure, 3, kExposureItems, kExposureItems);

    manager->appendFloat(FloatParameter(
        kParExposuretime, "Exposure Time (\xC2\xB5s)", defaults.exposureTime, 1.0, 1e7, 100000.0));
    manager->appendFloat(FloatParameter(kParGain, "Gain (dB)", defaults.gain, 0.0, 48.0, 24.0));
}

void Kestrik_TOP::pulsePressed(const char* name, void* /*reserved1*/)
{
    if (name == nullptr || std::strcmp(name, kParReset) != 0) {
        return;
    }
    try {
        status::Write(status::kResetPulsed);
        session.Reset();
    } catch (...) {
    }
}
