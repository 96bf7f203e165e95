// The host runner, run as a person runs it: the built program on the built
// plug-in, its JSON summary, the pictures of what the host showed and its
// refusals.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& arguments, bool quietErrors = true)
{
    const std::string command = std::string(KESTRIK_RUNNER_PATH) + " " + arguments
        + (quietErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    Result result{-1, {}};
    if (pipe == nullptr) {
        return result;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        result.out.append(chunk, got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::filesystem::path freshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("kestrik-runner-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

// The picture in a PNG the runner wrote, as the host showed it.
host::ShownPicture readPng(const std::filesystem::path& path, int components)
{
    int width = 0;
    int height = 0;
    int inFile = 0;
    host::ShownPicture picture;
    unsigned char* pixels = stbi_load(path.string().c_str(), &width, &height, &inFile, components);
    if (pixels == nullptr) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pixelType
        = components == 1 ? OP_CPUMemPixelType::R8Fixed : OP_CPUMemPixelType::RGBA8Fixed;
    picture.bytesPerPixel = static_cast<std::size_t>(components);
    picture.bytes.assign(pixels,
        pixels
            + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                * picture.bytesPerPixel);
    stbi_image_free(pixels);
    EXPECT_EQ(inFile, components);
    return picture;
}

enum class Camera { Colour, Mono };

struct PictureCase {
    const char* name;
    Camera camera;
    const char* options; // beyond the camera's
    int32_t width; // of the host's picture
    int32_t height;
    uint32_t cameraWidth;
    uint32_t cameraHeight;
};

class RunnerPictureTest : public ::testing::TestWithParam<PictureCase> { };

TEST_P(RunnerPictureTest, LastPictureIsTheCamerasFrameUpright)
{
    const PictureCase& c = GetParam();
    const std::filesystem::path out = freshFolder(c.name);
    const bool mono = c.camera == Camera::Mono;
    const Result r = run(std::string("--cooks 60 --rate 60 --camera-fps 20 --json ") + c.options
            + (mono ? " --mono" : "") + " --out " + out.string(),
        false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["cooks"], 60);
    EXPECT_GT(summary["framesDelivered"].get<long>(), 0);
    // A frame held while the cook copies another leaves the camera one in
    // its queue: an exposure finds none only when a notification takes
    // longer than a camera period, as under a sanitizer on a loaded machine.
    EXPECT_LE(
        summary["camera"]["dropped"].get<long>() * 20, summary["camera"]["produced"].get<long>());
    EXPECT_GT(summary["camera"]["produced"].get<long>(), 0);
    EXPECT_EQ(summary["pixelType"], mono ? 3 : 1);
    EXPECT_EQ(summary["output"]["width"], c.width);
    EXPECT_EQ(summary["output"]["height"], c.height);
    EXPECT_EQ(summary["host"]["poisonedUploads"], 0) << "the host showed bytes no cook wrote";
    EXPECT_EQ(summary["host"]["errors"], 0);

    const host::ShownPicture picture = readPng(out / "last.png", mono ? 1 : 4);
    const std::optional<uint32_t> frame = shownFrameNumber(picture);
    ASSERT_TRUE(frame);
    EXPECT_EQ(
        pictureDifference(picture,
            expectedPicture(*frame, c.cameraWidth, c.cameraHeight,
                mono ? sim::PixelFormat::Mono8 : sim::PixelFormat::Rgb8Packed, c.width, c.height)),
        "")
        << "the picture is not frame " << *frame << " of the camera's pattern";
    std::filesystem::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunnerPictureTest,
    ::testing::Values(PictureCase{"Colour", Camera::Colour, "", 1280, 1024, 1280, 1024},
        PictureCase{"Mono", Camera::Mono, "", 1280, 1024, 1280, 1024},
        // Interface 11 runs on Vimba X unless Vimba is asked for.
        PictureCase{"ColourVimba", Camera::Colour, "--camera-api vimba", 1280, 1024, 1280, 1024},
        PictureCase{"MonoVimba", Camera::Mono, "--camera-api vimba", 1280, 1024, 1280, 1024},
        PictureCase{"ColourInterface10", Camera::Colour, "--interface 10", 1280, 1024, 1280, 1024},
        PictureCase{"MonoInterface10", Camera::Mono, "--interface 10", 1280, 1024, 1280, 1024},
        // Interface 10 asks for 1280 x 1024 of a basic camera and places its
        // frame there; interface 11 uploads the frame at its own size.
        PictureCase{"SmallerCamera", Camera::Colour, "--size 800x600", 800, 600, 800, 600},
        PictureCase{"SmallerCameraInterface10", Camera::Colour, "--interface 10 --size 800x600",
            1280, 1024, 800, 600},
        PictureCase{"HostOverridesTheSize", Camera::Colour, "--interface 10 --output-size 640x360",
            640, 360, 1280, 1024},
        PictureCase{"TwoHostThreads", Camera::Mono, "--host-threads 2", 1280, 1024, 1280, 1024},
        // Cameras with a region: the host's picture is the camera's size.
        PictureCase{"GigeCameraWhole", Camera::Colour, "--family gige --size 1936x1216", 1936, 1216,
            1936, 1216},
        PictureCase{
            "UsbGreyCameraWhole", Camera::Mono, "--family usb --size 640x480", 640, 480, 640, 480}),
    CaseName());

TEST(RunnerTest, SummaryHasTheInfoChannelsAndTableTheHostRead)
{
    const Result r = run("--cooks 30 --json", false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    const nlohmann::json& info = summary["info"];
    std::vector<std::string> channels;
    for (const nlohmann::json& channel : info["channels"]) {
        channels.push_back(channel["name"]);
    }
    EXPECT_EQ(channels,
        (std::vector<std::string>{"frames_delivered", "frames_dropped", "frames_incomplete",
            "frame_id", "frame_time", "camera_fps", "frame_age_ms", "frames_refused"}));
    ASSERT_GE(info["table"].size(), 3U);
    EXPECT_EQ(info["table"][0], nlohmann::json::parse(R"(["status", "Camera Found"])"));
    EXPECT_EQ(info["table"][1], nlohmann::json::parse(R"(["camera_id", "DEV_SIM0"])"));
    EXPECT_EQ(info["table"][2], nlohmann::json::parse(R"(["pixel_format", "RGB8Packed"])"));
    // The operator's type name keeps it out of the host's lists.
    EXPECT_EQ(summary["listed"], false);
    EXPECT_FALSE(summary["namingProblems"].empty());
}

TEST(RunnerTest, StatusLinesPassThroughInOrder)
{
    const Result r = run("--cooks 20 --active-off 5 --active-on 10", false);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lines[] = {"Vimba Startup!\nCamera Found\n", "End capture\nClosed Camera\n",
        "Camera Found\n", "End capture\nClosed Camera\nVimba shutdown!\n"};
    std::size_t at = 0;
    for (const std::string& expected : lines) {
        at = r.out.find(expected, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << expected << "\n"
                                         << r.out;
        at += expected.size();
    }
}

// The camera's cable pulled and plugged in again with "Active" left on: the
// operator lets it go, takes it again, and the host shows its frames after.
TEST(RunnerTest, UnpluggedCameraComesBackByItself)
{
    const std::filesystem::path folder = freshFolder("replug");
    const Result r
        = run("--cooks 150 --unplug 30 --plug 60 --png-every 30 --out " + folder.string(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lines[] = {"Vimba Startup!\nCamera Found\n", "camera 0 unplugged",
        "End capture\nClosed Camera\n", "camera 0 plugged in", "Camera Found\n",
        "End capture\nClosed Camera\nVimba shutdown!\n"};
    std::size_t at = 0;
    for (const std::string& expected : lines) {
        at = r.out.find(expected, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << expected << "\n"
                                         << r.out;
        at += expected.size();
    }
    const host::ShownPicture last = readPng(folder / "last.png", 4);
    ASSERT_EQ(last.width, 1280);
    const std::optional<uint32_t> frame = shownFrameNumber(last);
    ASSERT_TRUE(frame);
    EXPECT_EQ(
        pictureDifference(last, expectedPicture(*frame, 1280, 1024, sim::PixelFormat::Rgb8Packed)),
        "");
    // A newer frame than the last one before the cable was pulled.
    const std::optional<uint32_t> before = shownFrameNumber(readPng(folder / "cook-000030.png", 4));
    ASSERT_TRUE(before);
    EXPECT_GT(*frame, *before);
    std::filesystem::remove_all(folder);
}

// A camera that offers no RGB format but "BayerRG8": the host shows it in
// colour, each pixel keeping the raw sample of its site.
TEST(RunnerTest, BayerCameraIsShownInColour)
{
    const std::filesystem::path folder = freshFolder("bayer");
    const Result r = run("--cooks 30 --bayer rg --out " + folder.string(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Set pixel format BayerRG8\n"), std::string::npos) << r.out;
    const host::ShownPicture last = readPng(folder / "last.png", 4);
    ASSERT_EQ(last.width, 1280);
    ASSERT_EQ(last.height, 1024);
    // Bright red bars at the bottom of the sixth band: red far above green.
    const uint8_t* red = last.pixel(5 * 1280 / 8 + 40, 1000);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 40);
    EXPECT_LT(red[2], 40);
    EXPECT_EQ(red[3], 255);
    std::filesystem::remove_all(folder);
}

// A Custom region of a 1936 x 1216 GigE camera, 800 x 600 centred: the host's
// picture is the region, at its size, and the info table reads it back.
// A camera in software trigger mode, pulsed every 10 cooks: one frame a
// pulse reaches the host, and none comes without one.
TEST(RunnerTest, SoftwareTriggeredCameraShowsOneFrameAPulse)
{
    const Result r = run("--family usb --trigger software --soft-trigger-every 10 --cooks 120 "
                         "--rate 60 --camera-fps 60 --json",
        false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    const long produced = summary["camera"]["produced"].get<long>();
    // 12 pulses, the first maybe before the trigger is written. Capture
    // starts at creation with the camera's own trigger, free running at
    // 60 Hz until the first cooks write "Software": a few frames then, many
    // more on a loaded machine or under a sanitizer (26 were seen), where a
    // camera that ignored the trigger would give 120.
    EXPECT_GE(produced, 11);
    EXPECT_LE(produced, 60) << "frames without a pulse";
    EXPECT_GE(summary["framesDelivered"].get<long>(), 10);
    EXPECT_LE(summary["framesDelivered"].get<long>(), produced);
    bool triggerRow = false;
    for (const nlohmann::json& row : summary["info"]["table"]) {
        triggerRow = triggerRow || row == nlohmann::json::parse(R"(["trigger", "On, Software"])");
    }
    EXPECT_TRUE(triggerRow);
}

TEST(RunnerTest, CustomRegionOfAGigeCamera)
{
    const std::filesystem::path folder = freshFolder("region");
    const Result r = run("--cooks 60 --camera-fps 20 --json --family gige --size 1936x1216 "
                         "--region custom --width 800 --height 600 --out "
            + folder.string(),
        false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["output"]["width"], 800);
    EXPECT_EQ(summary["output"]["height"], 600);
    EXPECT_GT(summary["framesDelivered"].get<long>(), 0);
    const nlohmann::json& table = summary["info"]["table"];
    ASSERT_GE(table.size(), 14U);
    EXPECT_EQ(table[6], nlohmann::json::parse(R"(["width", "800"])"));
    EXPECT_EQ(table[7], nlohmann::json::parse(R"(["height", "600"])"));
    EXPECT_EQ(table[8], nlohmann::json::parse(R"(["offset_x", "568"])"));
    EXPECT_EQ(table[9], nlohmann::json::parse(R"(["offset_y", "308"])"));

    const host::ShownPicture last = readPng(folder / "last.png", 4);
    ASSERT_EQ(last.width, 800);
    ASSERT_EQ(last.height, 600);
    const std::optional<uint32_t> frame = shownFrameNumber(last);
    ASSERT_TRUE(frame);
    std::vector<uint8_t> rgb(800 * 600 * 3);
    sim::Runtime::renderRegion(*frame, sim::Runtime::Region{1936, 1216, 568, 308, 800, 600},
        sim::PixelFormat::Rgb8Packed, rgb.data());
    ExpectedPicture expected;
    expected.width = 800;
    expected.height = 600;
    expected.bytes.resize(800 * 600 * 4);
    for (std::size_t p = 0; p < 800 * 600; ++p) {
        expected.bytes[4 * p] = rgb[3 * p];
        expected.bytes[4 * p + 1] = rgb[3 * p + 1];
        expected.bytes[4 * p + 2] = rgb[3 * p + 2];
        expected.bytes[4 * p + 3] = 255;
    }
    EXPECT_EQ(pictureDifference(last, expected), "");
    std::filesystem::remove_all(folder);
}

// The lines of the runner's report that say what the host shows on the
// node: "[cook N] warning: ...", "[cook N] warning cleared", the same for
// the error; each without its cook number, in order.
std::vector<std::string> nodeMessages(const std::string& out)
{
    std::vector<std::string> messages;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t close = line.find("] ");
        if (line.rfind("[cook ", 0) != 0 || close == std::string::npos) {
            continue;
        }
        const std::string what = line.substr(close + 2);
        if (what.rfind("warning", 0) == 0 || what.rfind("error", 0) == 0) {
            messages.push_back(what);
        }
    }
    return messages;
}

struct MessageCase {
    const char* name;
    const char* options;
    std::vector<std::string> messages;
};

class RunnerMessageTest : public ::testing::TestWithParam<MessageCase> { };

TEST_P(RunnerMessageTest, PrintsTheNodesWarningAndErrorWhenTheyChange)
{
    const Result r = run(std::string("--rate 200 ") + GetParam().options);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nodeMessages(r.out), GetParam().messages) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, RunnerMessageTest,
    ::testing::Values(MessageCase{"CameraThroughout", "--cooks 20", {}},
        MessageCase{"NoCamera", "--cooks 20 --cameras 0", {"warning: Cannot find cameras!"}},
        // Let go at the first cook after the unplug, looked for from the
        // next; found at the first after the plug.
        MessageCase{"CameraUnpluggedAndBack", "--cooks 60 --unplug 10 --plug 40",
            {"warning: Cannot find cameras!", "warning cleared"}},
        MessageCase{"ActiveOffEndsTheWarning", "--cooks 40 --cameras 0 --active-off 20",
            {"warning: Cannot find cameras!", "warning cleared"}},
        MessageCase{"NoTransportLayer", "--cooks 20 --no-transport-layer",
            {"error: No Vimba X: the camera API did not start (-16, no transport layer is "
             "installed: install Vimba X with its GigE or USB transport layer)"}},
        MessageCase{"NoTransportLayerOnVimba", "--cooks 20 --no-transport-layer --camera-api vimba",
            {"error: No Vimba: the camera API did not start (-16, no transport layer is "
             "installed: install the Vimba runtime with its GigE or USB transport layer)"}}),
    CaseName());

TEST(RunnerTest, SummaryShowsThePopupLineByLine)
{
    const Result r = run("--cooks 20 --cameras 0");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("operator warning: Cannot find cameras!\n"), std::string::npos) << r.out;
    // Each of the popup's lines indented under it; the ages are the real
    // clock's, so only their form is known.
    const std::size_t popup = r.out.find("operator popup:\n");
    ASSERT_NE(popup, std::string::npos) << r.out;
    std::istringstream in(r.out.substr(popup));
    std::string line;
    std::getline(in, line);
    const auto aged = [](const std::string& text, const std::string& ending) {
        const std::size_t ago = text.find(" s ago: ");
        return text.rfind("  ", 0) == 0 && ago != std::string::npos
            && text.find_first_not_of("0123456789.", 2) == ago && text.substr(ago + 8) == ending;
    };
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_TRUE(aged(line, "Vimba Startup!")) << line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_TRUE(aged(line, "Cannot find cameras! (21 times)")) << line;
}

// The rows of the summary's info table whose name begins "feature:".
std::vector<std::pair<std::string, std::string>> featureRows(const nlohmann::json& summary)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const nlohmann::json& row : summary["info"]["table"]) {
        const std::string name = row[0];
        if (name.rfind("feature:", 0) == 0) {
            rows.emplace_back(name, row[1]);
        }
    }
    return rows;
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

TEST(RunnerTest, FeaturesFileIsTheOperatorsTableOfFeatures)
{
    const std::filesystem::path folder = freshFolder("features");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "features.txt";
    writeFile(file, "name,value\nGamma,1.8\n# a comment\n\nSharpness\t-3\nWidth,640\n");
    const Result r = run("--family usb --cooks 20 --json --features " + file.string(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(featureRows(summary),
        (std::vector<std::pair<std::string, std::string>>{
            {"feature:Gamma", "1.8"}, {"feature:Sharpness", "-3"}, {"feature:Width", "1280"}}));
    EXPECT_EQ(
        summary["info"]["warning"], "Cannot set feature Width: set by the \"Region\" parameter");
    std::filesystem::remove_all(folder);
}

TEST(RunnerTest, FeaturesFileRewrittenWhileItRunsIsReadAgain)
{
    const std::filesystem::path folder = freshFolder("features-change");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "features.txt";
    writeFile(file, "Gamma,1.8\n");
    // Long enough for the rewrite below to be seen well before the end:
    // the runner looks every ten cooks.
    const std::string command = std::string(KESTRIK_RUNNER_PATH)
        + " --family usb --rate 1000 --cooks 2000 --features " + file.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> reads; // the runner's "features:" lines
    std::string out;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        out += text;
        if (text.find("] features: ") != std::string::npos) {
            reads.push_back(text.substr(text.find("features: ")));
            if (reads.size() == 1) {
                writeFile(file, "Gamma,2.2\nHue,5\n");
            }
        }
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    ASSERT_EQ(reads.size(), 2U) << out;
    EXPECT_EQ(reads[0], "features: 1 row from " + file.string() + "\n");
    EXPECT_EQ(reads[1], "features: 2 rows from " + file.string() + "\n");
    EXPECT_NE(out.find("info table: \"feature:Gamma\" \"2.2\""), std::string::npos) << out;
    EXPECT_NE(out.find("info table: \"feature:Hue\" \"5\""), std::string::npos) << out;
    std::filesystem::remove_all(folder);
}

// Each camera SDK's library, told apart by its operator type.
struct CameraApiCase {
    const char* name;
    const char* arguments;
    const char* cameraApi;
    const char* opType;
};

class RunnerCameraApiTest : public ::testing::TestWithParam<CameraApiCase> { };

TEST_P(RunnerCameraApiTest, RunsTheLibraryOfTheSdkAskedFor)
{
    const Result r = run(std::string("--cooks 10 --json ") + GetParam().arguments, false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["cameraApi"], GetParam().cameraApi);
    // The camera found through that SDK's API (frames may not reach the host
    // within a few cooks on a loaded machine).
    ASSERT_GE(summary["info"]["table"].size(), 2U) << r.out;
    EXPECT_EQ(summary["info"]["table"][0], nlohmann::json::parse(R"(["status", "Camera Found"])"));
    EXPECT_EQ(summary["info"]["table"][1], nlohmann::json::parse(R"(["camera_id", "DEV_SIM0"])"));
    const Result text = run(std::string("--cooks 3 ") + GetParam().arguments);
    EXPECT_NE(text.out.find(std::string("type \"") + GetParam().opType + "\""), std::string::npos)
        << text.out;
}

INSTANTIATE_TEST_SUITE_P(Libraries, RunnerCameraApiTest,
    ::testing::Values(CameraApiCase{"Interface11ByDefaultOnVimbaX", "", "vimbax", "KESTRIK CamX"},
        CameraApiCase{"Interface11OnVimbaX", "--camera-api vimbax", "vimbax", "KESTRIK CamX"},
        CameraApiCase{"Interface11OnVimba", "--camera-api vimba", "vimba", "KESTRIK Cam"},
        CameraApiCase{"Interface10OnVimba", "--interface 10", "vimba", "KESTRIK Cam"}),
    CaseName());

TEST(RunnerTest, Interface10OnVimbaXIsRefused)
{
    const Result r = run("--interface 10 --camera-api vimbax --cooks 3");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("interface 10 has no Vimba X library"), std::string::npos) << r.out;
}

struct RefusalCase {
    const char* name;
    std::string plugin;
    int status;
    const char* message;
};

class RunnerRefusalTest : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(RunnerRefusalTest, EndsWithAClearMessage)
{
    // The fakes are written for interface 10: its host reads them.
    const Result r = run("--interface 10 --cooks 5 " + GetParam().plugin);
    EXPECT_EQ(r.status, GetParam().status) << r.out;
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Vimba Startup!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RunnerRefusalTest,
    ::testing::Values(RefusalCase{"MissingFile", "/nonexistent/Kestrik_TOP.so", 3, "cannot load"},
        RefusalCase{
            "MissingExport", KESTRIK_FAKE_MISSING_EXPORTS, 4, "does not export CreateTOPInstance"},
        RefusalCase{"OtherInterfaceVersion", KESTRIK_FAKE_VERSION_9, 5, "interface version 9"}),
    CaseName());

} // namespace
} // namespace kestrik::test
