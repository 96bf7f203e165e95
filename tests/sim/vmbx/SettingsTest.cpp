// Settings files on the Vimba X face: XML saved and loaded, the settings
// record (null, module flags, persist type, passes) and its size, and the
// loader's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "VmbxTest.h"
#include "bridge/Bridge.h"

namespace kestrik::test {
namespace {

// Gives each test a settings file path of its own in GoogleTest's temporary directory. Tests hand
// path() to the API, prepare or inspect the file with write() and read(), and compare log entries
// with logged(). Nothing is created on disk until a test writes or saves.
class VmbxSettingsTest : public VmbxTest {
protected:
    void TearDown() override
    {
        // With an error_code, remove() does not throw when the file system refuses, so the base
        // class's TearDown still runs and checks for objects left alive.
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        VmbxTest::TearDown();
    }

    // The file's path as the API takes it (UTF-16 on Windows), and as the
    // call log shows it (UTF-8).
    const VmbFilePathChar_t* path() const { return file_.c_str(); }
    // Hides VmbxTest::logged(call) in this class and those derived from it, so the tests here
    // compare runtime().calls() themselves.
    std::string logged() const { return file_.u8string(); }
    const std::filesystem::path& file() const { return file_; }
    // Replaces the file name and keeps the directory. Call it before anything is written, as
    // TearDown removes only the file that file_ names at the end.
    void rename(const std::string& utf8Name)
    {
        file_ = file_.parent_path() / std::filesystem::u8path(utf8Name);
    }

    // The stream is closed on return, so the whole text is in the file before a loader opens it.
    void write(const std::string& text) const
    {
        std::ofstream out(file_);
        out << text;
    }

    std::string read() const
    {
        std::ifstream in(file_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Returns a reference so that a test can set a value in one expression. The pointer goes into
    // held() because found ends with this call, and the reference must outlive it.
    static VmbCPP::Feature& feature(VmbCPP::FeatureContainer& module, const char* name)
    {
        FeaturePtr found;
        EXPECT_EQ(module.GetFeatureByName(name, found), VmbErrorSuccess) << name;
        held().push_back(found);
        return *found;
    }

private:
    static std::vector<FeaturePtr>& held()
    {
        static std::vector<FeaturePtr> features;
        return features;
    }

    // The name of a parameterised test holds a slash, which a path would take for a directory.
    // LoaderRefusal/Ambiguous therefore becomes kestrik-vmbx-settings-LoaderRefusal-Ambiguous.xml.
    static std::filesystem::path fileName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return std::filesystem::u8path(
            ::testing::TempDir() + "kestrik-vmbx-settings-" + name + ".xml");
    }

    std::filesystem::path file_ = fileName();
};

// The model is fixed because the hand-written files below repeat it in their model attribute; a
// file naming another model is refused with VmbErrorOther.
sim::CameraSpec gigeCamera()
{
    sim::CameraSpec spec = sim::CameraSpec::gige();
    spec.model = "Simulated GigE";
    return spec;
}

// One value is set on each module and saved, then all three are changed. The file is loaded in
// parts, and after each load the values outside its part must still be the changed ones.
TEST_F(VmbxSettingsTest, SavedFileLoadsBackTheModulesItsFlagsName)
{
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    StreamPtr stream = streamOf(camera);
    LocalDevicePtr local = localDeviceOf(camera);
    ASSERT_EQ(feature(*camera, "Width").SetValue(VmbInt64_t{640}), VmbErrorSuccess);
    ASSERT_EQ(
        feature(*stream, "StreamBytesPerSecond").SetValue(VmbInt64_t{50000000}), VmbErrorSuccess);
    ASSERT_EQ(feature(*local, "GVCPTimeout").SetValue(VmbInt64_t{500}), VmbErrorSuccess);
    // The third field is maxIterations, the number of passes a load may make over the features.
    VmbFeaturePersistSettings_t all{VmbFeaturePersistAll,
        VmbModulePersistFlagsRemoteDevice | VmbModulePersistFlagsLocalDevice
            | VmbModulePersistFlagsStreams,
        5, 0};
    ASSERT_EQ(camera->SaveSettings(path(), &all), VmbErrorSuccess);
    const std::string saved = read();
    EXPECT_NE(
        saved.find("<CameraSettings model=\"Simulated GigE\" id=\"DEV_SIM0\">"), std::string::npos);
    EXPECT_NE(saved.find("<Feature name=\"Width\">640</Feature>"), std::string::npos);
    EXPECT_NE(saved.find("<Feature name=\"GVCPTimeout\">500</Feature>"), std::string::npos);
    EXPECT_NE(
        saved.find("<Feature name=\"StreamBytesPerSecond\">50000000</Feature>"), std::string::npos);

    // Values unlike the saved ones, so that a later 640, 50000000 or 500 can only have come from
    // the file.
    ASSERT_EQ(feature(*camera, "Width").SetValue(VmbInt64_t{320}), VmbErrorSuccess);
    ASSERT_EQ(
        feature(*stream, "StreamBytesPerSecond").SetValue(VmbInt64_t{20000000}), VmbErrorSuccess);
    ASSERT_EQ(feature(*local, "GVCPTimeout").SetValue(VmbInt64_t{300}), VmbErrorSuccess);
    // Null settings: the remote device alone.
    runtime().clearCalls();
    ASSERT_EQ(camera->LoadSettings(path()), VmbErrorSuccess);
    EXPECT_EQ(runtime().calls().front(), "LoadSettings(DEV_SIM0, " + logged() + ")");
    // Width is back at 640 while the other two keep 20000000 and 300: the default load left their
    // sections of the file alone.
    EXPECT_EQ(runtime().featureValue(0, "Width"), "640");
    EXPECT_EQ(runtime().featureValue(0, "StreamBytesPerSecond"), "20000000");
    EXPECT_EQ(runtime().featureValue(0, "GVCPTimeout"), "300");
    // The local device's own call loads its section alone.
    ASSERT_EQ(local->LoadSettings(path()), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "GVCPTimeout"), "500");
    EXPECT_EQ(runtime().featureValue(0, "StreamBytesPerSecond"), "20000000");
    // With the streams flag alone the camera's call reaches the stream's section, which brings
    // 20000000 back to 50000000.
    VmbFeaturePersistSettings_t streams{VmbFeaturePersistAll, VmbModulePersistFlagsStreams, 5, 0};
    ASSERT_EQ(camera->LoadSettings(path(), &streams), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "StreamBytesPerSecond"), "50000000");
}

struct RefusalCase {
    const char* name;
    const char* body; // the features of the remote device's section
    VmbErrorType expected;
};

class VmbxSettingsRefusalTest : public VmbxSettingsTest,
                                public ::testing::WithParamInterface<RefusalCase> { };

// Wraps the case's lines in a file for the right model, so that the code returned depends on those
// lines alone.
TEST_P(VmbxSettingsRefusalTest, LoaderRefusal)
{
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    write(std::string("<?xml version=\"1.0\"?>\n<CameraSettings model=\"Simulated GigE\">\n"
                      "<RemoteDevice>\n")
        + GetParam().body + "</RemoteDevice>\n</CameraSettings>\n");
    // A single pass is allowed, so a value still refused when it ends gives
    // VmbErrorRetriesExceeded at once.
    VmbFeaturePersistSettings_t once{VmbFeaturePersistAll, VmbModulePersistFlagsRemoteDevice, 1, 0};
    EXPECT_EQ(camera->LoadSettings(path(), &once), GetParam().expected);
}

// Loads shows that the wrapping itself is accepted. Both widths in Ambiguous would fit, so it is
// the repeated name that is refused. GVSPPacketSize is a feature of the stream, hence not found
// when it stands in the remote device's section.
INSTANTIATE_TEST_SUITE_P(Files, VmbxSettingsRefusalTest,
    ::testing::Values(
        RefusalCase{"Loads", "<Feature name=\"Width\">640</Feature>\n", VmbErrorSuccess},
        RefusalCase{"Ambiguous",
            "<Feature name=\"Width\">640</Feature>\n<Feature name=\"Width\">320</Feature>\n",
            VmbErrorAmbiguous},
        RefusalCase{
            "OffRange", "<Feature name=\"Width\">99999</Feature>\n", VmbErrorRetriesExceeded},
        RefusalCase{"StreamFeatureOnTheCamera", "<Feature name=\"GVSPPacketSize\">1500</Feature>\n",
            VmbErrorNotFound}),
    CaseName());

TEST_F(VmbxSettingsTest, PassesRunOutIsRetriesExceeded)
{
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    ASSERT_EQ(feature(*camera, "Width").SetValue(VmbInt64_t{640}), VmbErrorSuccess);
    ASSERT_EQ(feature(*camera, "OffsetX").SetValue(VmbInt64_t{64}), VmbErrorSuccess);
    // The full width fits only once OffsetX is 0: the second pass writes it.
    write("<CameraSettings model=\"Simulated GigE\"><RemoteDevice>\n"
          "<Feature name=\"Width\">1280</Feature>\n<Feature name=\"OffsetX\">0</Feature>\n"
          "</RemoteDevice></CameraSettings>\n");
    VmbFeaturePersistSettings_t settings{
        VmbFeaturePersistAll, VmbModulePersistFlagsRemoteDevice, 1, 0};
    EXPECT_EQ(camera->LoadSettings(path(), &settings), VmbErrorRetriesExceeded);
    // The failed load is not undone. Its one pass was refused Width 1280 while OffsetX was 64,
    // then wrote OffsetX 0, and both features stay as that left them.
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "0");
    EXPECT_EQ(runtime().featureValue(0, "Width"), "640");
    settings.maxIterations = 2;
    // OffsetX has to go back to 64 first. The failed load left it at 0, where 1280 would fit in
    // the first pass and the second would prove nothing.
    ASSERT_EQ(feature(*camera, "OffsetX").SetValue(VmbInt64_t{64}), VmbErrorSuccess);
    EXPECT_EQ(camera->LoadSettings(path(), &settings), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "Width"), "1280");
}

TEST_F(VmbxSettingsTest, AnotherCamerasFileOrNoFileIsOther)
{
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    EXPECT_EQ(camera->LoadSettings(path()), VmbErrorOther); // no file
    write("<CameraSettings model=\"Another Model\"><RemoteDevice></RemoteDevice></CameraSettings>");
    EXPECT_EQ(camera->LoadSettings(path()), VmbErrorOther);
    write("model = Simulated GigE\n"); // Vimba's text, not XML
    EXPECT_EQ(camera->LoadSettings(path()), VmbErrorOther);
    EXPECT_EQ(camera->LoadSettings(VMB_FILE_PATH_LITERAL("")), VmbErrorBadParameter);
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    // The file is still the one that gave VmbErrorOther above, so the closed camera is what
    // decides the code here.
    EXPECT_EQ(camera->LoadSettings(path()), VmbErrorBadHandle);
}

TEST_F(VmbxSettingsTest, RecordOfAnotherSizeIsStructSize)
{
    // The C++ layer always passes its own record's size; the runtime's check
    // is reached through the bridge it calls.
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    // Puts a loadable file in place, so that the two bridge calls below differ in nothing but the
    // size they pass.
    ASSERT_EQ(camera->SaveSettings(path()), VmbErrorSuccess);
    EXPECT_EQ(sizeof(VmbFeaturePersistSettings_t), sizeof(sim::bridge::PersistSettings));
    std::vector<sim::bridge::CameraRefPtr> cameras;
    ASSERT_EQ(sim::bridge::listCameras(cameras), VmbErrorSuccess);
    const sim::bridge::PersistSettings settings;
    // Four bytes short is refused although the record itself is good; the same record with its
    // full size loads.
    EXPECT_EQ(sim::bridge::loadSettings(*cameras.front(), sim::bridge::Module::RemoteDevice,
                  logged(), &settings, sizeof(settings) - 4),
        VmbErrorStructSize);
    EXPECT_EQ(sim::bridge::loadSettings(*cameras.front(), sim::bridge::Module::RemoteDevice,
                  logged(), &settings, sizeof(settings)),
        VmbErrorSuccess);
}

TEST_F(VmbxSettingsTest, PathBeyondAsciiNamesTheSameFile)
{
    // The escapes spell out the UTF-8 bytes, whatever character set the compiler reads the source
    // in. A hex escape runs on over every hex digit after it; here g, the hyphen and the dot end
    // them.
    rename("kestrik-vmbx-r\xc3\xa9glages-\xe2\x82\xac.xml"); // "réglages-€"
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    runtime().clearCalls();
    ASSERT_EQ(camera->SaveSettings(path()), VmbErrorSuccess);
    // Looks on disk under the same path, so a file saved under a wrongly converted name fails here
    // even though SaveSettings reported success.
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(camera->LoadSettings(path()), VmbErrorSuccess);
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"SaveSettings(DEV_SIM0, " + logged() + ")",
            "LoadSettings(DEV_SIM0, " + logged() + ")"}));
}

TEST_F(VmbxSettingsTest, NoLookUpTablesByDefault)
{
    runtime().addCamera(gigeCamera());
    CameraPtr camera = openCamera();
    ASSERT_EQ(camera->SaveSettings(path()), VmbErrorSuccess);
    const std::string saved = read();
    // The opening quote is part of the search, so it finds feature names that begin with LUT and
    // not those that merely contain it.
    EXPECT_EQ(saved.find("\"LUT"), std::string::npos);
    EXPECT_EQ(saved.find("<Stream>"), std::string::npos);
    EXPECT_EQ(saved.find("<LocalDevice>"), std::string::npos);
    // The module is the same as by default; the persist type alone brings the tables in.
    VmbFeaturePersistSettings_t all{VmbFeaturePersistAll, VmbModulePersistFlagsRemoteDevice, 5, 0};
    ASSERT_EQ(camera->SaveSettings(path(), &all), VmbErrorSuccess);
    EXPECT_NE(read().find("\"LUTEnable\""), std::string::npos);
}

} // namespace
} // namespace kestrik::test
