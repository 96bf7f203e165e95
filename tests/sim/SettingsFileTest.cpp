// Settings files loaded into a simulated camera: the results of every
// failure, passes over writes that need another feature first, which
// features each persist type covers, and the call log.

#include <cstdio>
#include <fstream>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using SimSettingsFileTest = SimTest;

// Writes a file in the test's temporary folder; returns its path.
std::string settingsFile(const std::string& name, const std::string& text)
{
    // TempDir() ends in a path separator, so the name is simply appended. Tests that pass the same
    // name would overwrite one another's file.
    const std::string path = ::testing::TempDir() + "kestrik_sim_" + name + ".txt";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before a loader opens it.
    std::ofstream(path) << text;
    return path;
}

// A file without this line is refused, as the NoModel case shows. Tests wrap it in std::string to
// append their own lines with +.
const char* const kModel = "model = Simulated USB Mono\n";

struct LoadCase {
    const char* name;
    const char* text; // null: no such file
    bool open;
    VmbErrorType expected;
};

class SimSettingsLoadTest : public SimTest, public ::testing::WithParamInterface<LoadCase> { };

TEST_P(SimSettingsLoadTest, AnswersAsTheVendorsLoaderDoes)
{
    const LoadCase& c = GetParam();
    runtime().addCamera(CameraSpec::usb());
    // The closed camera comes from the list without Open().
    CameraPtr camera = c.open ? openCamera() : firstCamera();
    std::string path = ::testing::TempDir() + "kestrik_sim_missing.txt";
    // Removes what an earlier run may have left, so that the Missing case finds no file; the
    // result is ignored because there is usually nothing to remove.
    std::remove(path.c_str());
    if (c.text != nullptr) {
        path = settingsFile(c.name, c.text);
    }
    EXPECT_EQ(camera->LoadCameraSettings(path), c.expected);
    if (c.expected == VmbErrorSuccess) {
        // Read from the runtime as text, which shows what reached the device rather than what the
        // camera API reports.
        EXPECT_EQ(runtime().featureValue(0, "Width"), "640");
        EXPECT_EQ(runtime().featureValue(0, "PixelFormat"), "Mono12");
    }
}

// Each failing file has one fault: 641, for example, is off the width's grid of 8. Faults of the
// file or its content all give VmbErrorOther, and only the closed camera gives VmbErrorBadHandle,
// although its file would load. The first case also covers comments, blank lines and spaces around
// or missing from the equals sign.
INSTANTIATE_TEST_SUITE_P(Files, SimSettingsLoadTest,
    ::testing::Values(LoadCase{"Loads",
                          "# saved by hand\nmodel = Simulated USB Mono\nid = DEV_SIM0\n\n"
                          "PixelFormat = Mono12\n  Width=640  \n",
                          true, VmbErrorSuccess},
        LoadCase{"NotOpen", "model = Simulated USB Mono\nWidth = 640\n", false, VmbErrorBadHandle},
        LoadCase{"Missing", nullptr, true, VmbErrorOther},
        LoadCase{"AnotherModel", "model = Simulated GigE Mono\nWidth = 640\n", true, VmbErrorOther},
        LoadCase{"AnotherCamera", "model = Simulated USB Mono\nid = DEV_SIM7\nWidth = 640\n", true,
            VmbErrorOther},
        LoadCase{"NoModel", "Width = 640\n", true, VmbErrorOther},
        LoadCase{"NotKeyValue", "model = Simulated USB Mono\nWidth 640\n", true, VmbErrorOther},
        LoadCase{"UnknownFeature", "model = Simulated USB Mono\nStreamBytesPerSecond = 1000000\n",
            true, VmbErrorOther},
        LoadCase{"RefusedValue", "model = Simulated USB Mono\nWidth = 641\n", true, VmbErrorOther},
        LoadCase{"ReadOnlyFeature", "model = Simulated USB Mono\nPayloadSize = 100\n", true,
            VmbErrorOther}),
    CaseName());

TEST_F(SimSettingsFileTest, EmptyNameIsABadParameterEvenOnAClosedCamera)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = firstCamera();
    // The name is checked before the handle: a closed camera with a usable name gives
    // VmbErrorBadHandle instead.
    EXPECT_EQ(camera->LoadCameraSettings(""), VmbErrorBadParameter);
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    EXPECT_EQ(camera->LoadCameraSettings(std::string()), VmbErrorBadParameter);
    const std::vector<std::string> calls = runtime().calls();
    // A refused call is logged too, with nothing after the comma for the empty name.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadCameraSettings(DEV_SIM0, )"), calls.end());
}

TEST_F(SimSettingsFileTest, PassesWriteWhatNeededAnotherFeatureFirst)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    // The offsets stand before the sizes on purpose, so that a single pass in file order cannot
    // write them.
    const std::string path = settingsFile("passes",
        std::string(kModel) + "OffsetX = 640\nOffsetY = 512\nWidth = 640\nHeight = 512\n");
    // The fields are the persist type, the number of passes and the logging level.
    VmbFeaturePersistSettings_t settings{VmbFeaturePersistAll, 1, 0};
    // One pass: the offsets do not fit beside the full region yet.
    EXPECT_EQ(camera->LoadCameraSettings(path, &settings), VmbErrorOther);
    EXPECT_EQ(runtime().featureValue(0, "Width"), "640"); // the rest is written
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "0");
    // Restores the full region, so that the second load meets the same obstacle as the first. The
    // offsets are still 0, so both sizes fit.
    ASSERT_EQ(setInt(camera, "Width", 1280), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "Height", 1024), VmbErrorSuccess);
    settings.maxIterations = 2;
    // The first pass writes the sizes, which raises the offset limits to 1280 - 640 = 640 and 1024
    // - 512 = 512; the second pass then writes both offsets.
    EXPECT_EQ(camera->LoadCameraSettings(path, &settings), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "640");
    EXPECT_EQ(runtime().featureValue(0, "OffsetY"), "512");
    const std::vector<std::string> calls = runtime().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadCameraSettings(DEV_SIM0, " + path + ")"),
        calls.end());
}

struct PersistCase {
    const char* name;
    VmbFeaturePersistType type;
    // This and the next field are the values expected after the load, as the runtime prints them.
    const char* lut;
    const char* throughputMode;
};

class SimSettingsPersistTest : public SimTest,
                               public ::testing::WithParamInterface<PersistCase> { };

TEST_P(SimSettingsPersistTest, LeavesOutWhatThePersistTypeExcludes)
{
    const PersistCase& c = GetParam();
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    // Gain is excluded by none of the types tested, so its value shows that the file was really
    // applied.
    const std::string path = settingsFile(c.name,
        std::string(kModel) + "LUTEnable = true\nDeviceLinkThroughputLimitMode = On\nGain = 6\n");
    // The settings struct stores the type as a plain integer type, hence the cast.
    VmbFeaturePersistSettings_t settings{static_cast<VmbFeaturePersist_t>(c.type), 5, 0};
    // Leaving a feature out is not an error, so the load succeeds for each type.
    EXPECT_EQ(camera->LoadCameraSettings(path, &settings), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "LUTEnable"), c.lut);
    EXPECT_EQ(runtime().featureValue(0, "DeviceLinkThroughputLimitMode"), c.throughputMode);
    EXPECT_DOUBLE_EQ(runtime().gain(0), 6.0);
}

// A feature left out keeps its starting value: "false" for LUTEnable, "Off" for the throughput
// mode.
INSTANTIATE_TEST_SUITE_P(Types, SimSettingsPersistTest,
    ::testing::Values(PersistCase{"All", VmbFeaturePersistAll, "true", "On"},
        PersistCase{"Streamable", VmbFeaturePersistStreamable, "true", "Off"},
        PersistCase{"NoLUT", VmbFeaturePersistNoLUT, "false", "On"}),
    CaseName());

TEST_F(SimSettingsFileTest, LoadWhileAcquiringFailsOnTheLockedFeatures)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    // Acquiring locks the region, which the default locks include.
    start(camera, giveBack);
    const std::string path
        = settingsFile("streaming", std::string(kModel) + "Width = 640\nExposureTime = 5000\n");
    EXPECT_EQ(camera->LoadCameraSettings(path), VmbErrorOther);
    // Width is refused and keeps the full 1280, yet the load goes on to the line after it.
    EXPECT_EQ(runtime().featureValue(0, "Width"), "1280");
    EXPECT_DOUBLE_EQ(runtime().exposureTime(0), 5000.0); // not locked: written
}

} // namespace
} // namespace kestrik::test
