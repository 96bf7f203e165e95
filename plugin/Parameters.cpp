#include "Parameters.h"

#include <cmath>
#include <cstddef>

namespace kestrik {

namespace {

// Pages of the parameter dialog; "Active" and "Reset" stay on the
// operator's own page (no page name).
constexpr char kPageCamera[] = "Camera";
constexpr char kPageImage[] = "Image";
constexpr char kPageExposure[] = "Exposure";
constexpr char kPageTiming[] = "Timing";

// Menu items: names (what the string getter gives), labels (what the user
// sees), in the order of the settings' enumerations. The host's appendMenu
// takes non-const arrays of constant strings.
const char* kFormatItems[] = {"Auto", "Bayer", "Mono"};
const char* kExposureItems[] = {"Camera", "Manual", "Auto"};

// A parameter with one component defaulted and the range 0 to 1 everywhere.
OP_NumericParameter SwitchParameter(
    const char* name, const char* label, double defaultValue, const char* page = nullptr)
{
    OP_NumericParameter parameter(name);
    parameter.label = label;
    parameter.page = page;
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

OP_NumericParameter NumberParameter(const char* name, const char* label, const char* page,
    double defaultValue, double minimum, double maximum, double sliderMaximum)
{
    OP_NumericParameter parameter(name);
    parameter.label = label;
    parameter.page = page;
    parameter.defaultValues[0] = defaultValue;
    parameter.minValues[0] = minimum;
    parameter.maxValues[0] = maximum;
    parameter.minSliders[0] = minimum;
    parameter.maxSliders[0] = sliderMaximum;
    parameter.clampMins[0] = true;
    parameter.clampMaxes[0] = true;
    return parameter;
}

template <std::size_t N>
void AppendMenu(OP_ParameterManager& manager, const char* name, const char* label, const char* page,
    int defaultItem, const char* (&items)[N])
{
    OP_StringParameter menu(name);
    menu.label = label;
    menu.page = page;
    menu.defaultValue = items[defaultItem];
    manager.appendMenu(menu, static_cast<int32_t>(N), items, items);
}

template <class Enum, std::size_t N> Enum MenuChoice(int32_t index, const char* (&)[N])
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? static_cast<Enum>(index) : Enum{};
}

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

void DeclareParameters(OP_ParameterManager& manager)
{
    const CaptureSettings defaults;
    manager.appendToggle(SwitchParameter(kParActive, "Active", 1.0));
    manager.appendPulse(SwitchParameter(kParReset, "Reset device", 0.0));

    OP_StringParameter cameraName(kParCamera);
    cameraName.label = "Camera";
    cameraName.page = kPageCamera;
    cameraName.defaultValue = "";
    manager.appendString(cameraName);

    AppendMenu(manager, kParFormat, "Pixel Format", kPageImage, static_cast<int>(defaults.format),
        kFormatItems);
    AppendMenu(manager, kParExposuremode, "Exposure", kPageExposure,
        static_cast<int>(defaults.exposureMode), kExposureItems);
    manager.appendFloat(NumberParameter(kParExposuretime, "Exposure Time (\xC2\xB5s)",
        kPageExposure, defaults.exposureTime, 1.0, 1e7, 100000.0));
    manager.appendFloat(
        NumberParameter(kParGain, "Gain (dB)", kPageExposure, defaults.gain, 0.0, 48.0, 24.0));
    manager.appendToggle(SwitchParameter(
        kParNewestframe, "Newest Frame", defaults.newestFrame ? 1.0 : 0.0, kPageTiming));
}

CaptureSettings ReadSettings(const OP_Inputs& inputs)
{
    const CaptureSettings defaults;
    CaptureSettings wanted;
    const char* name = inputs.getParString(kParCamera);
    wanted.camera = name != nullptr ? name : "";
    wanted.format = MenuChoice<FormatChoice>(inputs.getParInt(kParFormat, 0), kFormatItems);
    wanted.exposureMode
        = MenuChoice<ExposureMode>(inputs.getParInt(kParExposuremode, 0), kExposureItems);
    wanted.exposureTime = FiniteOr(inputs.getParDouble(kParExposuretime, 0), defaults.exposureTime);
    wanted.gain = FiniteOr(inputs.getParDouble(kParGain, 0), defaults.gain);
    wanted.newestFrame = inputs.getParInt(kParNewestframe, 0) != 0;
    return wanted;
}

} // namespace kestrik
