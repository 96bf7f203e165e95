// Cameras set up as machine-vision users set them up: a user set and a
// settings file loaded at each open before the node's own controls, the
// frame-start trigger (free running, software, input lines), and white
// balance. Each is written only where the node is asked for it.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::Sensor;
using sim::StepResult;

CameraSpec stepped(CameraSpec spec)
{
    spec.frameRate = 0.0;
    spec.offlineAfterReset = 100ms;
    spec.model = "Test Camera";
    return spec;
}

class SetupTest : public PluginTest {
protected:
    void TearDown() override
    {
        PluginTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A settings file in the simulated runtime's format.
    std::string settingsFile(const std::string& name, const std::vector<std::string>& lines)
    {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path path = folder_ / name;
        return writeSettingsFile(path.string(), lines);
    }

    // The calls, from the open on, that write or run something: what a
    // start did to the camera, in order.
    std::vector<std::string> writesAfterOpen() const
    {
        std::vector<std::string> writes;
        bool opened = false;
        for (const std::string& call : simulator().calls()) {
            opened = opened || call.rfind("Open(", 0) == 0;
            const bool write = call.rfind("SetValue(", 0) == 0 || call.rfind("RunCommand(", 0) == 0
                || call.rfind(kLoadSettingsCall, 0) == 0;
            if (opened && write) {
                writes.push_back(call);
            }
        }
        return writes;
    }

    std::string value(const std::string& feature) const
    {
        return simulator().featureValue(0, feature);
    }

    std::string infoRow(const std::string& name)
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (row.size() == 2 && row[0] == name) {
                return row[1];
            }
        }
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    const std::filesystem::path folder_
        = std::filesystem::temp_directory_path() / ("kestrik-setup-" + std::to_string(::getpid()));
};

// The user set first, then the file, then the node's own controls: each
// later one wins, and those left at "Camera" keep what the set and the file
// made of the camera.
TEST_F(SetupTest, UserSetThenFileThenTheNodesOwnControlsInThatOrder)
{
    CameraSpec spec = stepped(CameraSpec::usb(Sensor::Colour));
    simulator().addCamera(spec);
    simulator().setUserSet(0, "UserSet1", {{"ExposureTime", "5000"}, {"Gain", "4"}});
    const std::string file = settingsFile(
        "usb.txt", {"model = Test Camera", "Gain = 2", "BalanceWhiteAuto = Off", "Width = 640"});
    create();
    host_->setParameter(kParUserset, std::string("UserSet1"));
    host_->setParameter(kParSettingsfile, file);
    host_->setParameter(kParWhitebalance, std::string("Continuous"));
    host_->setParameter(kParTrigger, std::string("Software"));
    cook(); // stops: another user set and file
    lines();
    simulator().clearCalls();
    cook(); // starts with them
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());

    const std::vector<std::string> writes = writesAfterOpen();
    const std::vector<std::string> expected = {"SetValue(UserSetSelector, UserSet1)",
        "RunCommand(UserSetLoad)", std::string(kLoadSettingsCall) + "DEV_SIM0, " + file + ")",
        "SetValue(PixelFormat, RGB8Packed)", "SetValue(PixelFormat, RGB8)",
        "SetValue(BalanceWhiteAuto, Continuous)", "SetValue(TriggerSelector, FrameStart)",
        "SetValue(TriggerSource, Software)", "SetValue(TriggerMode, On)"};
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(value("ExposureTime"), "5000") << "the user set's, which the file left";
    EXPECT_EQ(value("Gain"), "2") << "the file's, over the user set's";
    EXPECT_EQ(value("Width"), "640") << "the file's: the node's region is left to the camera";
    EXPECT_EQ(value("BalanceWhiteAuto"), "Continuous") << "the node's, over the file's";

    cook();
    EXPECT_EQ(infoRow("user_set"), "UserSet1");
    EXPECT_EQ(infoRow("settings_file"), "loaded");
    EXPECT_EQ(infoRow("trigger"), "On, Software");
    EXPECT_EQ(infoRow("white_balance"), "Continuous");
    EXPECT_EQ(infoRow("width"), "640");
}

// What fails to load is said once a start, and capture goes on without it.
struct LoadFailureCase {
    const char* name;
    bool userSets; // the camera has user sets
    const char* userSet; // "Userset"
    const char* fileModel; // the model the settings file names; null: no file at all
    Lines lines; // after "Camera Found"
    const char* settingsRow;
};

class LoadFailureTest : public SetupTest, public ::testing::WithParamInterface<LoadFailureCase> { };

TEST_P(LoadFailureTest, SaysSoOnceAndCaptureGoesOn)
{
    const LoadFailureCase& c = GetParam();
    CameraSpec spec = stepped(CameraSpec::gige(Sensor::Mono));
    spec.hasUserSets = c.userSets;
    simulator().addCamera(spec);
    create();
    host_->setParameter(kParUserset, std::string(c.userSet));
    const std::string path = c.fileModel != nullptr
        ? settingsFile("gige.txt", {std::string("model = ") + c.fileModel, "Gain = 3"})
        : (folder_ / "missing.txt").string();
    host_->setParameter(kParSettingsfile, path);
    cook();
    lines();
    cook();
    Lines expected = {"Camera Found"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("Set pixel format Mono8");
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(top_->capturing());
    for (int i = 0; i < 3; ++i) {
        cook();
    }
    EXPECT_TRUE(lines().empty()) << "said again on a cook with nothing new";
    EXPECT_EQ(infoRow("settings_file"), c.settingsRow);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFailureTest,
    ::testing::Values(LoadFailureCase{"CameraWithoutUserSets", false, "UserSet1", "Test Camera",
                          {"Cannot load user set UserSet1"}, "loaded"},
        LoadFailureCase{
            "MissingFile", true, "Camera", nullptr, {"Cannot load camera settings: -13"}, "-13"},
        LoadFailureCase{"FileForAnotherCamera", true, "Camera", "Another Camera",
            {"Cannot load camera settings: -13"}, "-13"},
        LoadFailureCase{"BothFail", false, "Default", nullptr,
            {"Cannot load user set Default", "Cannot load camera settings: -13"}, "-13"}),
    CaseName());

// "Format" "Camera" keeps the Bayer format the settings file set, and the
// picture is the demosaic of it.
TEST_F(SetupTest, FormatCameraKeepsTheBayerFormatTheFileSet)
{
    simulator().addCamera(stepped(CameraSpec::gige(Sensor::Colour)));
    const std::string file
        = settingsFile("bayer.txt", {"model = Test Camera", "PixelFormat = BayerRG8"});
    create();
    host_->setParameter(kParSettingsfile, file);
    host_->setParameter(kParFormat, std::string("Camera"));
    cook();
    lines();
    simulator().clearCalls();
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found", "Set pixel format BayerRG8"}));
    for (const std::string& call : callsNamed("SetValue")) {
        EXPECT_EQ(call.find("PixelFormat"), std::string::npos) << call;
    }
    EXPECT_EQ(value("PixelFormat"), "BayerRG8");
    EXPECT_EQ(top_->pixelType(), 1);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(bayerSitesDifference(shown(), simulator().counts(0).produced - 1, 1280, 1024,
                  sim::PixelFormat::BayerRG8),
        "");
}

// Each trigger item on both families of cameras, as the camera reads it back.
struct TriggerCase {
    const char* name;
    bool gige;
    const char* item;
    const char* edge;
    bool fixedRate; // "Frameratemode" "Fixed"
    const char* mode; // "TriggerMode" afterwards
    const char* source; // "TriggerSource" afterwards
    const char* activation; // "TriggerActivation" afterwards
};

class TriggerItemTest : public SetupTest, public ::testing::WithParamInterface<TriggerCase> { };

TEST_P(TriggerItemTest, WritesTheFrameStartTrigger)
{
    const TriggerCase& c = GetParam();
    simulator().addCamera(
        stepped(c.gige ? CameraSpec::gige(Sensor::Mono) : CameraSpec::usb(Sensor::Mono)));
    create();
    host_->setParameter(kParTrigger, std::string(c.item));
    host_->setParameter(kParTriggeredge, std::string(c.edge));
    if (c.fixedRate) {
        host_->setParameter(kParFrameratemode, std::string("Fixed"));
    }
    cook(0);
    cook(1);
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(value("TriggerSelector"), "FrameStart");
    EXPECT_EQ(value("TriggerMode"), c.mode);
    EXPECT_EQ(value("TriggerSource"), c.source);
    EXPECT_EQ(value("TriggerActivation"), c.activation);
}

INSTANTIATE_TEST_SUITE_P(Items, TriggerItemTest,
    ::testing::Values(TriggerCase{"GigEFreerun", true, "Freerun", "Rising", false, "Off", "Freerun",
                          "RisingEdge"},
        TriggerCase{"GigEFreerunFixedRate", true, "Freerun", "Rising", true, "Off", "FixedRate",
            "RisingEdge"},
        TriggerCase{
            "GigESoftware", true, "Software", "Rising", false, "On", "Software", "RisingEdge"},
        TriggerCase{
            "GigELine1Falling", true, "Line1", "Falling", false, "On", "Line1", "FallingEdge"},
        TriggerCase{"UsbFreerun", false, "Freerun", "Rising", false, "Off", "Line0", "RisingEdge"},
        TriggerCase{
            "UsbSoftware", false, "Software", "Rising", false, "On", "Software", "RisingEdge"},
        TriggerCase{"UsbLine0Rising", false, "Line0", "Rising", false, "On", "Line0", "RisingEdge"},
        TriggerCase{
            "UsbLine3Falling", false, "Line3", "Falling", false, "On", "Line3", "FallingEdge"}),
    CaseName());

// A free-running camera in software trigger mode: no frame without a pulse,
// one frame a pulse, each shown on a following cook.
class SoftwareTriggerTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        simulator().reset(); // the real clock: the camera runs on its own
        CameraSpec spec = CameraSpec::usb(Sensor::Mono);
        spec.frameRate = 200.0;
        simulator().addCamera(spec);
        create();
        host_->setParameter(kParTrigger, std::string("Software"));
        cook(0);
        cook(1);
        lines();
    }

    // Cooks until one uploads, at most two seconds; whether one did.
    bool cookUntilShown()
    {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (cook().uploaded) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

TEST_F(SoftwareTriggerTest, OneFrameAPulseAndNoneWithout)
{
    ASSERT_TRUE(top_->capturing());
    // The camera would run at 200 Hz: in 50 cooks over 0.2 s without a pulse
    // nothing arrives.
    for (int i = 0; i < 50; ++i) {
        cook();
        EXPECT_FALSE(cooked_.uploaded);
        std::this_thread::sleep_for(4ms);
    }
    const uint64_t before = simulator().counts(0).produced;
    for (int pulse = 0; pulse < 3; ++pulse) {
        ASSERT_TRUE(host_->pulse(kParSofttrigger));
        ASSERT_TRUE(cookUntilShown()) << "pulse " << pulse << " showed no frame";
        cook();
        EXPECT_FALSE(cooked_.uploaded) << "a second frame from one pulse";
    }
    EXPECT_EQ(simulator().counts(0).produced, before + 3);
    EXPECT_EQ(callsNamed("RunCommand").size(), 3U);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing()) << "waiting for triggers taken for a camera that left";
}

TEST_F(SoftwareTriggerTest, PulseWhileStoppedOrInAnotherModeDoesNothing)
{
    cook(0);
    lines();
    simulator().clearCalls();
    ASSERT_TRUE(host_->pulse(kParSofttrigger));
    EXPECT_TRUE(callsNamed("RunCommand").empty());
    host_->setParameter(kParTrigger, std::string("Freerun"));
    cook(1);
    ASSERT_TRUE(top_->capturing());
    simulator().clearCalls();
    ASSERT_TRUE(host_->pulse(kParSofttrigger));
    EXPECT_TRUE(callsNamed("RunCommand").empty());
}

// A node waiting for triggers for seconds keeps its camera: no line, no
// stop, frames again as soon as one is fired.
TEST_F(SetupTest, WaitingForTriggersIsNotACameraThatLeft)
{
    simulator().addCamera(stepped(CameraSpec::gige(Sensor::Mono)));
    create();
    host_->setParameter(kParTrigger, std::string("Line1"));
    cook(0);
    cook(1);
    lines();
    for (int i = 0; i < 5 * 60; ++i) { // five seconds of cooks, by the runtime's clock
        simulator().advanceClock(16ms);
        cook();
        ASSERT_FALSE(cooked_.uploaded);
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().fireLine(0, "Line1"), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
}

// A trigger change while capturing is written at once, or, where the camera
// locks the trigger mode while streaming, by a restart.
struct TriggerChangeCase {
    const char* name;
    bool modeLocked;
    Lines lines;
};

class TriggerChangeTest : public SetupTest,
                          public ::testing::WithParamInterface<TriggerChangeCase> { };

TEST_P(TriggerChangeTest, WrittenAtOnceOrByARestart)
{
    CameraSpec spec = stepped(CameraSpec::usb(Sensor::Mono));
    spec.locks.triggerMode = GetParam().modeLocked;
    simulator().addCamera(spec);
    create();
    lines();
    host_->setParameter(kParTrigger, std::string("Software"));
    cook();
    if (GetParam().modeLocked) {
        EXPECT_FALSE(top_->capturing());
        cook(); // the restart writes it before the acquisition starts
    }
    EXPECT_EQ(lines(), GetParam().lines);
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(value("TriggerMode"), "On");
    EXPECT_EQ(value("TriggerSource"), "Software");
}

INSTANTIATE_TEST_SUITE_P(Cameras, TriggerChangeTest,
    ::testing::Values(TriggerChangeCase{"ModeWritableWhileStreaming", false, {}},
        TriggerChangeCase{"ModeLockedWhileStreaming", true,
            {"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"}}),
    CaseName());

// A "TriggerSource" the camera refuses ends the trigger's writes: the mode
// is not switched "On" to wait for a source nobody fires. Refused while
// streaming, it is written by the restart that follows.
struct SourceRefusedCase {
    const char* name;
    const char* item;
    const char* source; // the write refused
};

class SourceRefusedTest : public SetupTest,
                          public ::testing::WithParamInterface<SourceRefusedCase> { };

TEST_P(SourceRefusedTest, NoWriteAfterTheRefusal)
{
    const SourceRefusedCase& c = GetParam();
    CameraSpec spec = stepped(CameraSpec::usb(Sensor::Mono));
    spec.locks.triggerMode = false; // only the source is locked while streaming
    spec.locks.triggerSource = true;
    simulator().addCamera(spec);
    create();
    lines();
    simulator().clearCalls();
    host_->setParameter(kParTrigger, std::string(c.item));
    cook(); // refused while streaming: stops
    std::vector<std::string> trigger;
    for (const std::string& call : simulator().calls()) {
        if (call.rfind("SetValue(Trigger", 0) == 0 || call.rfind("Stop", 0) == 0) {
            trigger.push_back(call);
        }
    }
    EXPECT_EQ(trigger,
        (std::vector<std::string>{"SetValue(TriggerSelector, FrameStart)",
            std::string("SetValue(TriggerSource, ") + c.source + ")",
            "StopContinuousImageAcquisition(DEV_SIM0)"}));
    EXPECT_EQ(value("TriggerMode"), "Off");
    EXPECT_FALSE(top_->capturing());

    cook(); // the restart writes it before the acquisition starts
    EXPECT_EQ(
        lines(), (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono8"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(value("TriggerMode"), "On");
    EXPECT_EQ(value("TriggerSource"), c.source);
}

INSTANTIATE_TEST_SUITE_P(Items, SourceRefusedTest,
    ::testing::Values(SourceRefusedCase{"Software", "Software", "Software"},
        SourceRefusedCase{"Line2", "Line2", "Line2"}),
    CaseName());

// White balance where the camera has it, and nothing on a grey camera.
TEST_F(SetupTest, WhiteBalanceWhereTheCameraHasIt)
{
    simulator().addCamera(stepped(CameraSpec::gige(Sensor::Colour)));
    CameraSpec grey = stepped(CameraSpec::gige(Sensor::Mono));
    grey.id = "DEV_SIM9";
    simulator().addCamera(grey);
    create();
    host_->setParameter(kParWhitebalance, std::string("Continuous"));
    cook();
    EXPECT_EQ(value("BalanceWhiteAuto"), "Continuous") << "written at once";
    host_->setParameter(kParWhitebalance, std::string("Once"));
    cook();
    EXPECT_EQ(infoRow("white_balance"), "Off") << "a single adjustment, back to Off";

    host_->setParameter(kParCamera, std::string("DEV_SIM9"));
    cook();
    lines();
    simulator().clearCalls();
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found", "Set pixel format Mono8"}));
    EXPECT_TRUE(top_->capturing());
    for (const std::string& call : callsNamed("SetValue")) {
        EXPECT_EQ(call.find("BalanceWhiteAuto"), std::string::npos) << call;
    }
    cook();
    EXPECT_EQ(infoRow("white_balance"), "");
}

// With every setting at its default, a start looks these features up at
// most: it writes none of them.
TEST_F(SetupTest, DefaultsWriteNoneOfThem)
{
    simulator().addCamera(stepped(CameraSpec::gige(Sensor::Colour)));
    create();
    for (const std::string& call : writesAfterOpen()) {
        for (const char* feature : {"UserSet", kLoadSettingsCall, "Trigger", "BalanceWhite"}) {
            EXPECT_EQ(call.find(feature), std::string::npos) << call;
        }
    }
    cook();
    EXPECT_EQ(infoRow("user_set"), "");
    EXPECT_EQ(infoRow("settings_file"), "");
}

} // namespace
} // namespace kestrik::test
