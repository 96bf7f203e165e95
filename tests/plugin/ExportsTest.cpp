// The plug-in library as the host sees it: loaded by path, its three exports
// looked up by name, the description read back by byte offset, an instance
// made, cooked and destroyed through the exports.

#include "tests/support/PluginTest.h"
#include "tools/host/PluginLibrary.h"

#include <chrono>
#include <memory>
#include <thread>

namespace kestrik::test {
namespace {

class ExportsTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(library_.loaded()) << library_.error();
        ASSERT_TRUE(library_.resolve()) << library_.error();
    }

    // The description as the host of this interface reads it.
    host::PluginDescription describe() const
    {
#if KESTRIK_HOST_INTERFACE >= 11
        return host::describePlugin11(exportsOf11(library_).fill);
#else
        return host::describePlugin(library_.fill);
#endif
    }
    std::unique_ptr<host::HostEmulator> node() const
    {
#if KESTRIK_HOST_INTERFACE >= 11
        return std::make_unique<host::HostEmulator>(host::exportsOf11(library_));
#else
        return std::make_unique<host::HostEmulator>(host::exportsOf(library_));
#endif
    }

    host::PluginLibrary library_{KESTRIK_PLUGIN_PATH};
};

TEST_F(ExportsTest, DescriptionReadByByteOffsetIsTheSameOnEveryCall)
{
    for (int call = 0; call < 2; ++call) {
        const host::PluginDescription d = describe();
        EXPECT_EQ(d.apiVersion, kInterface);
        EXPECT_EQ(d.executeMode, 1); // CPU memory, in both interfaces
        // The Vimba X library's own, so that a host loads it beside Vimba's.
        EXPECT_EQ(d.opType, kCameraApiVmbCpp ? "KESTRIK CamX" : "KESTRIK Cam");
        EXPECT_EQ(d.opLabel, kCameraApiVmbCpp ? "KESTRIK CAMERA X" : "KESTRIK CAMERA");
        EXPECT_EQ(d.opIcon, "CPM");
        EXPECT_EQ(d.minInputs, 0);
        EXPECT_EQ(d.maxInputs, 1);
        EXPECT_EQ(d.authorName, "Kestrik");
        EXPECT_EQ(d.authorEmail, KESTRIK_EXPECTED_AUTHOR_EMAIL);
        // The type name breaks the host's rule for listed operators; the
        // operator is loaded by hand into a C++ TOP node.
        EXPECT_FALSE(d.listed());
    }
    // Describing touches no camera and no API.
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ExportsTest, DestroyWithNullDoesNothing)
{
    library_.destroy(nullptr, nullptr);
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ExportsTest, CreateCookAndDestroyThroughTheExports)
{
    simulator().addCamera(steppedCamera());
    const std::unique_ptr<host::HostEmulator> host = node();
    host::HostEmulator& node = *host;
    ASSERT_TRUE(node.create()) << node.error();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found"}));
    EXPECT_TRUE(simulator().isAcquiring(0));
    // Every declared name keeps to the host's rule.
    std::vector<std::string> names;
    for (const host::Parameter& parameter : node.parameters()) {
        names.push_back(parameter.name);
    }
    EXPECT_EQ(names,
        (std::vector<std::string>{"Active", "Reset", "Camera", "Format", "Exposuremode",
            "Exposuretime", "Gain", "Newestframe", "Region", "Width", "Height", "Offsetx",
            "Offsety", "Binning", "Frameratemode", "Framerate", "Bandwidth", "Userset",
            "Settingsfile", "Trigger", "Triggeredge", "Softtrigger", "Whitebalance", "Features"}));
    EXPECT_TRUE(node.refusedParameters().empty());

    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    // Interface 11 copies the frame on the node's own thread: a cook shows
    // it once that is done.
    host::CookReport report = node.cook();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!report.picture && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        report = node.cook();
    }
    ASSERT_TRUE(report.picture);
    EXPECT_EQ(pictureDifference(
                  *report.picture, expectedPicture(0, 1280, 1024, sim::PixelFormat::Rgb8Packed)),
        "");

    node.destroy();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Vimba shutdown!"}));
    EXPECT_FALSE(simulator().isOpen(0));
    EXPECT_EQ(simulator().startupCount(), 0);
}

} // namespace
} // namespace kestrik::test
