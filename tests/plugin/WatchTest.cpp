// What users watch: the cameras that are there and who holds them, in the
// info table, and each shown frame's number and camera time, in the info
// channels.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::StepResult;

using Rows = std::vector<std::vector<std::string>>;

// The rows after the key and value rows: the camera list.
Rows cameraRows(const host::NodeInfo& info)
{
    Rows rows;
    for (const std::vector<std::string>& row : info.table) {
        if (!row.empty() && row[0].rfind("camera:", 0) == 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

double channel(const host::NodeInfo& info, const std::string& name)
{
    for (const host::InfoChannel& c : info.channels) {
        if (c.name == name) {
            return c.value;
        }
    }
    ADD_FAILURE() << "no channel " << name;
    return -1;
}

class CameraListTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        for (const char* model : {"Mako", "Manta", "Alvium"}) {
            CameraSpec spec = steppedCamera();
            spec.model = model;
            simulator().addCamera(spec);
        }
        create(); // takes DEV_SIM0
        second_ = testableNode(timing_);
        ASSERT_TRUE(second_->create()) << second_->error(); // takes DEV_SIM1
        simulator().waitForListNotifications();
    }

    void TearDown() override
    {
        second_->destroy();
        PluginTest::TearDown();
    }

    Rows firstRows()
    {
        cook();
        return cameraRows(host_->info());
    }
    Rows secondRows() { return cameraRows(second_->cook().info); }

    std::unique_ptr<host::HostEmulator> second_;
};

TEST_F(CameraListTest, EachNodeListsEveryCameraWithItsState)
{
    EXPECT_EQ(firstRows(),
        (Rows{{"camera:DEV_SIM0", "SIM0, Mako, this node"},
            {"camera:DEV_SIM1", "SIM1, Manta, another node"},
            {"camera:DEV_SIM2", "SIM2, Alvium, free"}}));
    EXPECT_EQ(secondRows(),
        (Rows{{"camera:DEV_SIM0", "SIM0, Mako, another node"},
            {"camera:DEV_SIM1", "SIM1, Manta, this node"},
            {"camera:DEV_SIM2", "SIM2, Alvium, free"}}));
}

TEST_F(CameraListTest, UpdatedWhenACameraIsUnpluggedAndPluggedIn)
{
    firstRows();
    simulator().unplug(2);
    simulator().waitForListNotifications();
    EXPECT_EQ(firstRows(),
        (Rows{{"camera:DEV_SIM0", "SIM0, Mako, this node"},
            {"camera:DEV_SIM1", "SIM1, Manta, another node"}}));
    simulator().plug(2);
    simulator().waitForListNotifications();
    EXPECT_EQ(firstRows().size(), 3U);
}

// The second node lets its camera go: the first node's list shows it free
// at its next cook, though nothing in the camera list changed.
TEST_F(CameraListTest, UpdatedWhenAnotherNodeLetsItsCameraGo)
{
    firstRows();
    second_->setParameter(kParActive, 0.0);
    second_->cook();
    EXPECT_EQ(firstRows()[1], (std::vector<std::string>{"camera:DEV_SIM1", "SIM1, Manta, free"}));
    EXPECT_EQ(secondRows()[1], (std::vector<std::string>{"camera:DEV_SIM1", "SIM1, Manta, free"}));
}

// Read on a change only: cooks with nothing new list nothing.
TEST_F(CameraListTest, NotReadOnEveryCook)
{
    firstRows();
    simulator().clearCalls();
    for (int i = 0; i < 10; ++i) {
        cook();
    }
    EXPECT_TRUE(callsNamed("GetCameras").empty());
    EXPECT_TRUE(callsNamed("GetModel").empty());
}

// The shown frame's ID and its camera time: over the tick frequency where
// the camera has one, else nanoseconds.
struct ClockCase {
    const char* name;
    bool gige; // "GevTimestampTickFrequency"
    uint64_t tickFrequency;
};

class FrameClockTest : public PluginTest, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(FrameClockTest, ChannelsTellTheShownFramesIdAndTime)
{
    CameraSpec spec = GetParam().gige ? CameraSpec::gige(sim::Sensor::Mono)
                                      : CameraSpec::usb(sim::Sensor::Mono);
    spec.frameRate = 0.0;
    spec.timestampTickFrequency = GetParam().tickFrequency;
    simulator().addCamera(spec);
    create();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook(); // the runtime's clock stands still between steps
        simulator().advanceClock(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(cooked_.uploaded);
    const host::NodeInfo info = host_->info();
    EXPECT_EQ(channel(info, "frame_id"), 2.0);
    const double seconds = channel(info, "frame_time");
    // Two quarter seconds after the first frame, whatever the clock counts.
    const double first = seconds - 0.5;
    EXPECT_GE(first, 0.0);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_NEAR(channel(host_->info(), "frame_time") - seconds, 0.25, 1e-3);
    EXPECT_EQ(channel(host_->info(), "frame_id"), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, FrameClockTest,
    ::testing::Values(ClockCase{"GigEGigahertz", true, 1000000000},
        ClockCase{"GigE125MHz", true, 125000000}, ClockCase{"UsbNanoseconds", false, 0}),
    CaseName());

} // namespace
} // namespace kestrik::test
