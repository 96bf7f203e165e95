// The calls that differ between the camera APIs, each on its own API's face
// of the simulated runtime, with the calls the camera sees: one source, with
// an expectation for each API where they differ.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "Parameters.h"
#include "ResultNames.h"
#include "tests/support/PluginTest.h"

#if KESTRIK_CAMERA_API_VMBCPP
#include "FilePath.h"
#endif

namespace kestrik::test {
namespace {

// The meanings of the camera API's results that the start-up's error and a
// refused open's warning share: Vimba X's own codes mean something on
// Vimba X only.
struct ResultCase {
    const char* name;
    int result;
    const char* text; // on Vimba
    const char* textVimbaX;
};

class ResultTextTest : public ::testing::TestWithParam<ResultCase> { };

TEST_P(ResultTextTest, CodeAndMeaning)
{
    EXPECT_EQ(ResultText(static_cast<VmbErrorType>(GetParam().result)),
        kCameraApiVmbCpp ? GetParam().textVimbaX : GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultTextTest,
    ::testing::Values(ResultCase{"InvalidAccess", -6, "-6, access refused", "-6, access refused"},
        ResultCase{"Timeout", -12, "-12, timed out", "-12, timed out"},
        ResultCase{"Other", -13, "-13", "-13"},
        ResultCase{"IO", -20, "-20, input/output error", "-20, input/output error"},
        ResultCase{"Busy", -24, "-24", "-24, busy"}, ResultCase{"InUse", -27, "-27", "-27, in use"},
        ResultCase{"NotAvailable", -30, "-30", "-30, not available"},
        ResultCase{"Already", -33, "-33", "-33, already started in this process"},
        ResultCase{"TransportLayerNotFound", -37, "-37", "-37, transport layer not found"},
        ResultCase{"NoSuchCode", -38, "-38", "-38"},
        ResultCase{"Ambiguous", -39, "-39", "-39, ambiguous"},
        ResultCase{"RetriesExceeded", -40, "-40", "-40, retries exceeded"},
        ResultCase{"InsufficientBufferCount", -41, "-41", "-41, too few frames announced"}),
    CaseName());

#if KESTRIK_CAMERA_API_VMBCPP
// A settings file's path reaches Vimba X in UTF-16 on Windows; the
// conversion of the node's UTF-8 path, invalid bytes included.
struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf16Test : public ::testing::TestWithParam<Utf16Case> { };

TEST_P(Utf16Test, CodeUnits) { EXPECT_EQ(Utf16FromUtf8(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Test,
    ::testing::Values(Utf16Case{"Ascii", "C:/cams/a.xml", u"C:/cams/a.xml"},
        Utf16Case{"TwoBytes", "K\xC3\xA4mera", u"K\u00E4mera"},
        Utf16Case{"ThreeBytes", "\xE6\x97\xA5.xml", u"\u65E5.xml"},
        Utf16Case{"FourBytesIsASurrogatePair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
        Utf16Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
        Utf16Case{"CutShort", "a\xE6\x97", u"a\uFFFD\uFFFD"},
        Utf16Case{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf16Case{"Surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf16Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    CaseName());
#endif

class CameraApiTest : public PluginTest {
protected:
    // A camera of the family's preset that 'step' drives.
    static sim::CameraSpec stepped(sim::CameraSpec spec)
    {
        spec.frameRate = 0.0;
        return spec;
    }

    // The calls, from the first on, whose text holds any of the words.
    static std::vector<std::string> callsWith(std::initializer_list<const char*> words)
    {
        std::vector<std::string> found;
        for (const std::string& call : simulator().calls()) {
            for (const char* word : words) {
                if (call.find(word) != std::string::npos) {
                    found.push_back(call);
                    break;
                }
            }
        }
        return found;
    }

    void TearDown() override
    {
        PluginTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string settingsFile(const std::string& text)
    {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path path = folder_ / "camera.xml";
        std::ofstream(path) << text;
        return path.string();
    }

    const std::filesystem::path folder_ = std::filesystem::temp_directory_path()
        / ("kestrik-camera-api-" + std::to_string(::getpid()));
};

// The buffer holds chunk data after the image (Vimba X tells no image size;
// Vimba counts only the image): the host shows the image, and only it.
TEST_F(CameraApiTest, ChunkDataAfterTheImageIsNotShown)
{
    sim::CameraSpec spec = steppedCamera();
    spec.chunkBytes = 4096;
    simulator().addCamera(spec);
    create();
    for (uint64_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded) << "frame " << frame;
        EXPECT_EQ(showsFrame(frame), "");
    }
    EXPECT_EQ(simulator().counts(0).dropped, 0U);
}

// The time stamps' clock: on Vimba the camera's "GevTimestampTickFrequency";
// on Vimba X the local device's "DeviceTimestampFrequency", else the
// camera's "GevTimestampTickFrequency". The frame's time is its stamp over
// that rate.
struct ClockCase {
    const char* name;
    bool gige;
    bool localDeviceRate; // the local device has "DeviceTimestampFrequency"
    std::vector<std::string> calls; // on Vimba
    std::vector<std::string> callsVimbaX;
};

class ClockTest : public CameraApiTest, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(ClockTest, RateFromTheModuleThatHasIt)
{
    sim::CameraSpec spec = stepped(GetParam().gige ? sim::CameraSpec::gige(sim::Sensor::Mono)
                                                   : sim::CameraSpec::usb(sim::Sensor::Mono));
    spec.timestampTickFrequency = GetParam().gige ? 125000000 : 1000000000;
    spec.hasDeviceTimestampFrequency = GetParam().localDeviceRate;
    simulator().addCamera(spec);
    create();
    EXPECT_EQ(callsWith({"TimestampTickFrequency", "DeviceTimestampFrequency", "GetLocalDevice"}),
        byApi(GetParam().calls, GetParam().callsVimbaX));

    // Stamped in ticks since power-up: a frame after 2 s of the device's
    // clock shows about 2 s, whichever rate the stamps count in.
    Interruption never;
    timing_.Pause(std::chrono::milliseconds(2000), never);
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_NEAR(infoChannel("frame_time"), 2.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ClockTest,
    ::testing::Values(ClockCase{"GigeWithTheLocalDevicesRate", true, true,
                          {"GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)",
                              "GetValue(GevTimestampTickFrequency)"},
                          {"GetLocalDevice(DEV_SIM0)",
                              "GetFeatureByName(LocalDevice(DEV_SIM0), DeviceTimestampFrequency)",
                              "GetValue(LocalDevice.DeviceTimestampFrequency)"}},
        ClockCase{"GigeWithoutIt", true, false,
            {"GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)",
                "GetValue(GevTimestampTickFrequency)"},
            {"GetLocalDevice(DEV_SIM0)",
                "GetFeatureByName(LocalDevice(DEV_SIM0), DeviceTimestampFrequency)",
                "GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)",
                "GetValue(GevTimestampTickFrequency)"}},
        // Nanoseconds: Vimba finds no rate, Vimba X's local device gives 1e9.
        ClockCase{"Usb", false, true, {"GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)"},
            {"GetLocalDevice(DEV_SIM0)",
                "GetFeatureByName(LocalDevice(DEV_SIM0), DeviceTimestampFrequency)",
                "GetValue(LocalDevice.DeviceTimestampFrequency)"}}),
    CaseName());

// More frames announced than the node asks for: Vimba X raises the count to
// the stream's "StreamAnnounceBufferMinimum". Every frame circulates, none
// is lost or held twice, and every one is revoked at the stop.
TEST_F(CameraApiTest, EveryFrameAnnouncedCirculatesAndIsRevokedAtTheStop)
{
    sim::CameraSpec spec = steppedCamera();
    spec.streamAnnounceBufferMinimum = 12;
    simulator().addCamera(spec);
    create();
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(callsNamed("StartContinuousImageAcquisition"),
        std::vector<std::string>{"StartContinuousImageAcquisition(DEV_SIM0, 3)"});
    const int announced = byApi(3, 12);
    EXPECT_EQ(simulator().framesQueued(0), announced);
    for (uint64_t frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered) << "frame " << frame;
        cook();
        ASSERT_TRUE(cooked_.uploaded) << "frame " << frame;
        EXPECT_EQ(showsFrame(frame), "");
        EXPECT_EQ(simulator().framesQueued(0) + simulator().framesOutside(0), announced);
    }
    EXPECT_EQ(simulator().counts(0).dropped, 0U);
    EXPECT_EQ(simulator().counts(0).givenBack, 40U);
    cook(0);
    EXPECT_FALSE(top_->capturing());
    EXPECT_EQ(sim::Runtime::liveFrames(), 0);
    EXPECT_EQ(sim::Runtime::liveObservers(), 0);
}

// Another user of the camera API in the process (another plug-in) started
// it before the node. Vimba takes the second start-up, and the node's
// shutdown, which is not counted, ends the other's API too (a limit of
// Vimba's). Vimba X refuses the second (VmbErrorAlready): the node says so
// and leaves the other's API alone.
TEST_F(CameraApiTest, ApiStartedByAnotherUserOfTheProcess)
{
    simulator().addCamera(steppedCamera());
    ASSERT_EQ(CameraSystem::GetInstance().Startup(), VmbErrorSuccess);
    create();
    cook();
    if (kCameraApiVmbCpp) {
        EXPECT_EQ(lines(), (Lines{"No Vimba"}));
        EXPECT_EQ(host_->info().error,
            "No Vimba X: the camera API did not start (-33, already started in this process: "
            "another plug-in of this host uses Vimba X)");
        EXPECT_FALSE(top_->capturing());
    } else {
        EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found"}));
        EXPECT_TRUE(top_->capturing());
    }
    destroy();
    EXPECT_EQ(simulator().apiStarted(), kCameraApiVmbCpp);
    if (simulator().apiStarted()) {
        EXPECT_EQ(CameraSystem::GetInstance().Shutdown(), VmbErrorSuccess);
    }
}

// Settings files on Vimba X: the remote device's, the local device's and the
// streams' features load; the loader's own refusals stand in the warning by
// their code, as every refusal does.
TEST_F(CameraApiTest, SettingsFileLoadsEveryModulesFeatures)
{
    if (!kCameraApiVmbCpp) {
        GTEST_SKIP() << "Vimba's settings files hold the camera's features only";
    }
    sim::CameraSpec spec = stepped(sim::CameraSpec::gige(sim::Sensor::Mono));
    spec.model = "Test Camera";
    simulator().addCamera(spec);
    create();
    host_->setParameter(kParSettingsfile,
        settingsFile(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<CameraSettings model=\"Test Camera\">\n"
            "  <RemoteDevice><Feature name=\"Gain\">3</Feature></RemoteDevice>\n"
            "  <LocalDevice><Feature name=\"GVCPTimeout\">500</Feature></LocalDevice>\n"
            "  <Stream><Feature name=\"StreamBytesPerSecond\">20000000</Feature></Stream>\n"
            "</CameraSettings>\n"));
    simulator().clearCalls();
    cook(); // stops: a file to load
    cook(); // starts with it
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(callsNamed("LoadSettings").size(), 1U);
    EXPECT_EQ(simulator().featureValue(0, "Gain"), "3");
    EXPECT_EQ(simulator().featureValue(0, "GVCPTimeout"), "500");
    EXPECT_EQ(simulator().featureValue(0, "StreamBytesPerSecond"), "20000000");
    EXPECT_EQ(host_->info().warning, "");
}

struct RefusedFileCase {
    const char* name;
    const char* remoteDevice; // the section's features
    const char* warning;
};

class RefusedSettingsFileTest : public CameraApiTest,
                                public ::testing::WithParamInterface<RefusedFileCase> { };

TEST_P(RefusedSettingsFileTest, WarnsWithTheCodeAndCaptureGoesOn)
{
    if (!kCameraApiVmbCpp) {
        GTEST_SKIP() << "refusals of Vimba X's loader";
    }
    sim::CameraSpec spec = steppedCamera();
    spec.model = "Test Camera";
    simulator().addCamera(spec);
    create();
    lines();
    host_->setParameter(kParSettingsfile,
        settingsFile(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<CameraSettings model=\"Test Camera\">\n  <RemoteDevice>")
            + GetParam().remoteDevice + "</RemoteDevice>\n</CameraSettings>\n"));
    cook(); // stops: a file to load
    cook(); // starts with it
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Camera Found", GetParam().warning}));
    cook();
    EXPECT_EQ(host_->info().warning, GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedSettingsFileTest,
    ::testing::Values(RefusedFileCase{"Ambiguous",
                          "<Feature name=\"Gain\">3</Feature><Feature name=\"Gain\">4</Feature>",
                          "Cannot load camera settings: -39"},
        RefusedFileCase{"RetriesExceeded", "<Feature name=\"Gain\">1000000</Feature>",
            "Cannot load camera settings: -40"}),
    CaseName());

} // namespace
} // namespace kestrik::test
