/*
 * Declares the node's parameters to the host and turns their current values into a
 * CaptureSettings. DeclareParameters takes its menu and number defaults from a default-constructed
 * CaptureSettings, and ReadSettings falls back to the same values for numbers it cannot use, so
 * the two agree. Menu choices are read as an index, and the item arrays fix which enumerator each
 * index stands for. Nothing is kept between calls. Active, Reset and Softtrigger are declared here
 * but not read by ReadSettings.
 */
#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrik {

using namespace hostapi;

namespace {

// Pages of the parameter dialog; "Active" and "Reset" stay on the
// operator's own page (no page name).
constexpr char kPageCamera[] = "Camera";
constexpr char kPageImage[] = "Image";
constexpr char kPageExposure[] = "Exposure";
constexpr char kPageTiming[] = "Timing";

// Menu items: names (what the string getter gives) and labels (what the user
// sees), in the order of the settings' enumerations. The host's appendMenu
// takes non-const arrays of constant strings.
const char* kFormatItems[] = {"Auto", "Bayer", "Mono", "Mono16", "Camera"};
// Matches kFormatItems position by position: index 3 is named Mono16 and shown as Mono 16-bit. The
// other menus pass their item array as the labels too.
const char* kFormatLabels[] = {"Auto", "Bayer", "Mono", "Mono 16-bit", "Camera"};
const char* kExposureItems[] = {"Camera", "Manual", "Auto"};
const char* kRegionItems[] = {"Camera", "Full", "Custom"};
const char* kFrameRateItems[] = {"Camera", "Fixed"};
const char* kUserSetItems[] = {"Camera", "Default", "UserSet1", "UserSet2", "UserSet3"};
const char* kTriggerItems[]
    = {"Camera", "Freerun", "Software", "Line0", "Line1", "Line2", "Line3", "Line4"};
const char* kTriggerEdgeItems[] = {"Rising", "Falling"};
const char* kWhiteBalanceItems[] = {"Camera", "Continuous", "Once"};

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

// Fills the first component only, clamped at both ends. The slider may stop short of the maximum,
// and larger values can still be typed: the exposure time slider ends at 100000, while values up
// to 1e7 are accepted.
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

// N is deduced from both arrays, so labels of another length than the items do not compile.
// defaultItem indexes items unchecked and must lie in 0 to N - 1.
template <std::size_t N>
void AppendMenu(OP_ParameterManager& manager, const char* name, const char* label, const char* page,
    int defaultItem, const char* (&items)[N], const char* (&labels)[N])
{
    OP_StringParameter menu(name);
    menu.label = label;
    menu.page = page;
    // The default is given by name, not by index or label: format 3 would be Mono16.
    menu.defaultValue = items[defaultItem];
    manager.appendMenu(menu, static_cast<int32_t>(N), items, labels);
}

// The array is passed only for its length. An index from 0 to N - 1 is cast straight to the
// enumerator of that value, so item order and enumeration must change together; any other index
// gives the value 0. With the eight trigger items, 7 passes as Line4, while 8 and -1 both give
// Camera.
template <class Enum, std::size_t N> Enum MenuChoice(int32_t index, const char* (&)[N])
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? static_cast<Enum>(index) : Enum{};
}

// NaN and both infinities give the fallback; a finite value passes unchanged, even one outside the
// declared range.
double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// A whole number from a parameter the host may hand over as anything: the
// nearest one within the int range, or the default.
int32_t WholeOr(double value, int32_t fallback)
{
    // The range is tested before rounding, because the result of lround is unspecified for a value
    // that does not fit a long, which has only 32 bits on Windows. Both bounds are exact in a
    // double and are themselves accepted.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) {
        return fallback;
    }
    // Halves round away from zero: 2.5 becomes 3 and -0.5 becomes -1.
    return static_cast<int32_t>(std::lround(value));
}

// The rows of the DAT "Features" names, copied: the DAT and its cells are the
// host's only during this call. Only its first two columns are read.
FeatureTable ReadFeatureTable(const OP_Inputs& inputs)
{
    const char* path = inputs.getParString(kParFeatures);
    if (path == nullptr || *path == '\0') {
        return {};
    }
    const OP_DATInput* dat = inputs.getParDAT(kParFeatures);
    if (dat == nullptr) {
        return {};
    }
    if (!dat->isTable) {
        // Names the DAT by its opPath when it has one, otherwise by the parameter's text.
        return FeatureTable::NotATable(dat->opPath != nullptr ? dat->opPath : path);
    }
    // A negative count becomes 0 and a wide table stops at 2: of 5 columns 2 are read, of 1 column
    // 1.
    const int32_t columns = std::min<int32_t>(std::max<int32_t>(dat->numCols, 0), 2);
    std::vector<std::vector<std::string>> cells;
    // A negative row count is raised to 0 before the cast, which would otherwise turn it into a
    // huge size and make reserve throw. The loop then runs zero times.
    cells.reserve(static_cast<std::size_t>(std::max<int32_t>(dat->numRows, 0)));
    for (int32_t row = 0; row < dat->numRows; ++row) {
        std::vector<std::string> cell;
        for (int32_t col = 0; col < columns; ++col) {
            // A null cell becomes an empty string, since a std::string cannot be built from null;
            // the cell after it thus keeps its column.
            const char* text = dat->getCell(row, col);
            cell.emplace_back(text != nullptr ? text : "");
        }
        // Blank rows are kept too, so a position in cells is the row number in the DAT.
        cells.push_back(std::move(cell));
    }
    return FeatureTable::FromCells(cells);
}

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
#if KESTRIK_HOST_INTERFACE >= 11
    // A menu of the cameras listed (buildDynamicMenu); an ID or serial
    // number typed in still names a camera.
    manager.appendDynamicStringMenu(cameraName);
#else
    manager.appendString(cameraName);
#endif

    AppendMenu(manager, kParFormat, "Pixel Format", kPageImage, static_cast<int>(defaults.format),
        kFormatItems, kFormatLabels);
    AppendMenu(manager, kParExposuremode, "Exposure", kPageExposure,
        static_cast<int>(defaults.exposureMode), kExposureItems, kExposureItems);
    // The escapes are the UTF-8 bytes of the micro sign. The s after them is no hexadecimal digit
    // and so ends the second escape; a letter from a to f there would be absorbed into it.
    manager.appendFloat(NumberParameter(kParExposuretime, "Exposure Time (\xC2\xB5s)",
        kPageExposure, defaults.exposureTime, 1.0, 1e7, 100000.0));
    manager.appendFloat(
        NumberParameter(kParGain, "Gain (dB)", kPageExposure, defaults.gain, 0.0, 48.0, 24.0));
    manager.appendToggle(SwitchParameter(
        kParNewestframe, "Newest Frame", defaults.newestFrame ? 1.0 : 0.0, kPageTiming));

    AppendMenu(manager, kParRegion, "Region", kPageImage, static_cast<int>(defaults.region),
        kRegionItems, kRegionItems);
    manager.appendInt(
        NumberParameter(kParWidth, "Width", kPageImage, defaults.width, 1, 16384, 4096));
    manager.appendInt(
        NumberParameter(kParHeight, "Height", kPageImage, defaults.height, 1, 16384, 4096));
    manager.appendInt(
        NumberParameter(kParOffsetx, "Offset X", kPageImage, defaults.offsetX, -1, 16384, 4096));
    manager.appendInt(
        NumberParameter(kParOffsety, "Offset Y", kPageImage, defaults.offsetY, -1, 16384, 4096));
    manager.appendInt(
        NumberParameter(kParBinning, "Binning", kPageImage, defaults.binning, 0, 8, 8));
    AppendMenu(manager, kParFrameratemode, "Frame Rate", kPageTiming,
        static_cast<int>(defaults.frameRateMode), kFrameRateItems, kFrameRateItems);
    manager.appendFloat(NumberParameter(
        kParFramerate, "Frame Rate (Hz)", kPageTiming, defaults.frameRate, 0.01, 1000.0, 240.0));
    manager.appendFloat(NumberParameter(
        kParBandwidth, "Bandwidth (MB/s)", kPageTiming, defaults.bandwidth, 0.0, 1000.0, 125.0));

    AppendMenu(manager, kParUserset, "User Set", kPageCamera, static_cast<int>(defaults.userSet),
        kUserSetItems, kUserSetItems);
    OP_StringParameter settingsFile(kParSettingsfile);
    settingsFile.label = "Settings File";
    settingsFile.page = kPageCamera;
    settingsFile.defaultValue = "";
    manager.appendFile(settingsFile);
    AppendMenu(manager, kParTrigger, "Trigger", kPageTiming, static_cast<int>(defaults.trigger),
        kTriggerItems, kTriggerItems);
    AppendMenu(manager, kParTriggeredge, "Trigger Edge", kPageTiming,
        static_cast<int>(defaults.triggerEdge), kTriggerEdgeItems, kTriggerEdgeItems);
    manager.appendPulse(SwitchParameter(kParSofttrigger, "Software Trigger", 0.0, kPageTiming));
    AppendMenu(manager, kParWhitebalance, "White Balance", kPageExposure,
        static_cast<int>(defaults.whiteBalance), kWhiteBalanceItems, kWhiteBalanceItems);
    OP_StringParameter features(kParFeatures);
    features.label = "Features";
    features.page = kPageCamera;
    features.defaultValue = "";
    manager.appendDAT(features);
}

// Each value is made usable on its own, so one bad parameter falls back without touching the
// others. The ranges from DeclareParameters are not applied again here.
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
    wanted.region = MenuChoice<RegionMode>(inputs.getParInt(kParRegion, 0), kRegionItems);
    // The whole numbers are read as doubles, not with getParInt, so that WholeOr sees a NaN or an
    // oversized value before it is narrowed: 1e12 gives the default width.
    wanted.width = WholeOr(inputs.getParDouble(kParWidth, 0), defaults.width);
    wanted.height = WholeOr(inputs.getParDouble(kParHeight, 0), defaults.height);
    wanted.offsetX = WholeOr(inputs.getParDouble(kParOffsetx, 0), defaults.offsetX);
    wanted.offsetY = WholeOr(inputs.getParDouble(kParOffsety, 0), defaults.offsetY);
    wanted.binning = WholeOr(inputs.getParDouble(kParBinning, 0), defaults.binning);
    wanted.frameRateMode
        = MenuChoice<FrameRateMode>(inputs.getParInt(kParFrameratemode, 0), kFrameRateItems);
    wanted.frameRate = FiniteOr(inputs.getParDouble(kParFramerate, 0), defaults.frameRate);
    wanted.bandwidth = FiniteOr(inputs.getParDouble(kParBandwidth, 0), defaults.bandwidth);
    wanted.userSet = MenuChoice<UserSet>(inputs.getParInt(kParUserset, 0), kUserSetItems);
    const char* path = inputs.getParString(kParSettingsfile);
    wanted.settingsFile = path != nullptr ? path : "";
    wanted.trigger = MenuChoice<TriggerChoice>(inputs.getParInt(kParTrigger, 0), kTriggerItems);
    wanted.triggerEdge
        = MenuChoice<TriggerEdge>(inputs.getParInt(kParTriggeredge, 0), kTriggerEdgeItems);
    wanted.whiteBalance
        = MenuChoice<WhiteBalance>(inputs.getParInt(kParWhitebalance, 0), kWhiteBalanceItems);
    // A DAT of the wrong kind does not fail the read; the table carries that fact along with the
    // other settings.
    wanted.features = ReadFeatureTable(inputs);
    return wanted;
}

} // namespace kestrik
