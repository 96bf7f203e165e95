// The host runner, run as a person runs it: the built program on the built
// plug-in, its JSON summary, the pictures it leaves and its refusals.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PluginTest.h"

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

TEST(RunnerTest, DeliversFramesWithoutDropsAndLeavesThePattern)
{
    const std::filesystem::path out = freshFolder("pattern");
    const Result r
        = run("--cooks 90 --rate 60 --camera-fps 20 --json --out " + out.string(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["cooks"], 90);
    EXPECT_GT(summary["framesDelivered"].get<long>(), 0);
    EXPECT_EQ(summary["camera"]["dropped"], 0);
    EXPECT_GT(summary["camera"]["produced"].get<long>(), 0);
    EXPECT_EQ(summary["pixelType"], 1);

    int width = 0;
    int height = 0;
    int components = 0;
    const std::string png = (out / "last.png").string();
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &components, 4);
    ASSERT_NE(pixels, nullptr) << png;
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 1024);
    EXPECT_EQ(components, 4);
    const std::vector<uint8_t> image(pixels, pixels + std::size_t{1280} * 1024 * 4);
    stbi_image_free(pixels);
    const uint32_t frame = hostFrameNumber(image, 1);
    EXPECT_TRUE(image == expectedHostImage(frame, 1280, 1024, sim::PixelFormat::Rgb8Packed, 1, 0))
        << "the picture is not frame " << frame << " of the camera's pattern";
    std::filesystem::remove_all(out);
}

TEST(RunnerTest, Mono8CameraGivesAGreyPicture)
{
    const std::filesystem::path out = freshFolder("mono");
    const Result r = run("--cooks 30 --mono --camera-fps 30 --json --out " + out.string(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["pixelType"], 3);
    int width = 0;
    int height = 0;
    int components = 0;
    unsigned char* pixels
        = stbi_load((out / "last.png").string().c_str(), &width, &height, &components, 1);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(components, 1);
    const std::vector<uint8_t> image(pixels, pixels + std::size_t{1280} * 1024);
    stbi_image_free(pixels);
    EXPECT_TRUE(image
        == expectedHostImage(hostFrameNumber(image, 3), 1280, 1024, sim::PixelFormat::Mono8, 3, 0));
    std::filesystem::remove_all(out);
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

struct RefusalCase {
    const char* name;
    std::string plugin;
    int status;
    const char* message;
};

class RunnerRefusalTest : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(RunnerRefusalTest, EndsWithAClearMessage)
{
    const Result r = run("--cooks 5 " + GetParam().plugin);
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
