// What the host reads of the node on both interfaces: its info channels and
// table after a cook, and its parameters as declared, each with its kind,
// label, page, default and menu items.

#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using Kind = host::Parameter::Kind;

// The fixture adds nothing to PluginTest; it gives these tests a suite name of their own. They
// read the node through host_, as a host would hold it, whereas QueriesTest calls the operator's
// query methods directly and looks at raw records.
class NodeQueriesTest : public PluginTest { };

TEST_F(NodeQueriesTest, InfoChannelsAndTableAsTheHostReadsThemAfterACook)
{
    simulator().addCamera(steppedCamera());
    create();
    // Exactly one frame is stepped in before the only cook, which is why "frames_delivered" must
    // read 1.0 and "frames_dropped" 0.0 below. The assertion ends the test here if no frame came,
    // since the counts would then mean nothing.
    ASSERT_EQ(simulator().step(0), sim::StepResult::Delivered);
    cook();
    const host::NodeInfo info = host_->info();
    EXPECT_TRUE(info.problem.empty()) << info.problem;
    // The checks below index channels 0 to 7, so a shorter list has to end the test rather than be
    // read past its end.
    ASSERT_EQ(info.channels.size(), 8U);
    EXPECT_EQ(info.channels[0].name, "frames_delivered");
    EXPECT_EQ(info.channels[0].value, 1.0F);
    EXPECT_EQ(info.channels[1].name, "frames_dropped");
    EXPECT_EQ(info.channels[1].value, 0.0F);
    // For channels 2 to 6 only the name and its position are pinned, not the value.
    EXPECT_EQ(info.channels[2].name, "frames_incomplete");
    EXPECT_EQ(info.channels[3].name, "frame_id");
    EXPECT_EQ(info.channels[4].name, "frame_time");
    EXPECT_EQ(info.channels[5].name, "camera_fps");
    EXPECT_EQ(info.channels[6].name, "frame_age_ms");
    EXPECT_EQ(info.channels[7].name, "frames_refused");
    EXPECT_EQ(info.channels[7].value, 0.0F);
    // The fixed rows take indexes 0 to 17 and the cameras follow, so the single camera is row 18.
    // QueriesTest, with no camera added, gets 18 as the row count.
    ASSERT_EQ(info.table.size(), 19U) << "18 rows and the one camera listed";
    EXPECT_EQ(info.table[0], (std::vector<std::string>{"status", "Camera Found"}));
    EXPECT_EQ(info.table[1], (std::vector<std::string>{"camera_id", "DEV_SIM0"}));
    EXPECT_EQ(info.table[2], (std::vector<std::string>{"pixel_format", "RGB8Packed"}));
    EXPECT_EQ(info.table[18],
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Simulated Camera, this node"}));
}

// "Camera" is a text on interface 10 and, on interface 11, a text with a
// menu of the cameras there; everything else is declared alike.
TEST_F(NodeQueriesTest, ParametersAsTheHostListsThem)
{
    create();
    struct Expected {
        Kind kind;
        const char* name;
        const char* label;
        const char* page; // "": none
        std::vector<std::string> items; // menus
    };
    // The kind is the only expectation that depends on the interface: 10 gives String, 11 gives
    // DynamicStringMenu.
    const Kind camera = kInterface >= 11 ? Kind::DynamicStringMenu : Kind::String;
    // The order counts, because entries are compared by index with what the host lists. In the
    // exposure time label the two escaped bytes are the UTF-8 micro sign; the "s" after them is no
    // hex digit, so it ends the escape and stays a letter.
    const std::vector<Expected> expected = {
        {Kind::Toggle, "Active", "Active", "", {}},
        {Kind::Pulse, "Reset", "Reset device", "", {}},
        {camera, "Camera", "Camera", "Camera", {}},
        {Kind::Menu, "Format", "Pixel Format", "Image",
            {"Auto", "Bayer", "Mono", "Mono16", "Camera"}},
        {Kind::Menu, "Exposuremode", "Exposure", "Exposure", {"Camera", "Manual", "Auto"}},
        {Kind::Float, "Exposuretime", "Exposure Time (\xC2\xB5s)", "Exposure", {}},
        {Kind::Float, "Gain", "Gain (dB)", "Exposure", {}},
        {Kind::Toggle, "Newestframe", "Newest Frame", "Timing", {}},
        {Kind::Menu, "Region", "Region", "Image", {"Camera", "Full", "Custom"}},
        {Kind::Int, "Width", "Width", "Image", {}},
        {Kind::Int, "Height", "Height", "Image", {}},
        {Kind::Int, "Offsetx", "Offset X", "Image", {}},
        {Kind::Int, "Offsety", "Offset Y", "Image", {}},
        {Kind::Int, "Binning", "Binning", "Image", {}},
        {Kind::Menu, "Frameratemode", "Frame Rate", "Timing", {"Camera", "Fixed"}},
        {Kind::Float, "Framerate", "Frame Rate (Hz)", "Timing", {}},
        {Kind::Float, "Bandwidth", "Bandwidth (MB/s)", "Timing", {}},
        {Kind::Menu, "Userset", "User Set", "Camera",
            {"Camera", "Default", "UserSet1", "UserSet2", "UserSet3"}},
        {Kind::File, "Settingsfile", "Settings File", "Camera", {}},
        {Kind::Menu, "Trigger", "Trigger", "Timing",
            {"Camera", "Freerun", "Software", "Line0", "Line1", "Line2", "Line3", "Line4"}},
        {Kind::Menu, "Triggeredge", "Trigger Edge", "Timing", {"Rising", "Falling"}},
        {Kind::Pulse, "Softtrigger", "Software Trigger", "Timing", {}},
        {Kind::Menu, "Whitebalance", "White Balance", "Exposure", {"Camera", "Continuous", "Once"}},
        {Kind::DAT, "Features", "Features", "Camera", {}},
    };
    // A declaration the host refused shows up here by itself, before the count below fails for the
    // same reason.
    EXPECT_TRUE(host_->refusedParameters().empty());
    const std::vector<host::Parameter> declared = host_->parameters();
    // The loop indexes both lists by p, so equal sizes are a precondition for it.
    ASSERT_EQ(declared.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        const host::Parameter& d = declared[p];
        const Expected& e = expected[p];
        // All failures in the loop come from the same few lines; the trace adds the parameter's
        // name to tell them apart.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.label, e.label);
        EXPECT_EQ(d.page, e.page);
        // Only the item names are compared here; item labels and default values are compared in
        // QueriesTest.
        EXPECT_EQ(d.itemNames, e.items);
    }
}

} // namespace
} // namespace kestrik::test
