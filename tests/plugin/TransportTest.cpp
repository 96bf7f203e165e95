// How frames travel: the packet size a GigE camera negotiates at each start
// (a command waited for within a bound), the bandwidth under each family's
// name, two GigE cameras sharing one port, and a start with every new
// parameter at its default, which writes nothing beyond the format and the
// packet-size command.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::FeatureFamily;
using sim::StepResult;

sim::CameraSpec presetCamera(FeatureFamily family, sim::Sensor sensor = sim::Sensor::Colour)
{
    sim::CameraSpec spec = family == FeatureFamily::GigE ? sim::CameraSpec::gige(sensor)
                                                         : sim::CameraSpec::usb(sensor);
    spec.frameRate = 0.0;
    return spec;
}

// The info table's value in the row of that name.
std::string infoRow(const host::NodeInfo& info, const std::string& name)
{
    for (const std::vector<std::string>& row : info.table) {
        if (row.size() == 2 && row[0] == name) {
            return row[1];
        }
    }
    ADD_FAILURE() << "no info row " << name;
    return "";
}

// The calls that write a feature or run a command, in order.
std::vector<std::string> writes()
{
    std::vector<std::string> found;
    for (const std::string& call : simulator().calls()) {
        if (call.rfind("SetValue(", 0) == 0 || call.rfind("RunCommand(", 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

class TransportTest : public PluginTest { };

// With every parameter at its default, a start on a GigE camera describes
// the listed cameras, looks its features up and reads them back (region,
// frame rate, transport, trigger, white balance, clock), and writes only the
// pixel format, after the packet-size command that follows the open: no
// user set, settings file, region, binning, frame rate, trigger, white
// balance or bandwidth is written.
TEST_F(TransportTest, DefaultStartWritesOnlyTheFormatAfterThePacketSizeCommand)
{
    simulator().addCamera(presetCamera(FeatureFamily::GigE));
    create();
    // Vimba X: the packet size and the bandwidth on the camera's stream (the
    // bandwidth looked for on the camera first), the clock's rate on its
    // local device, and the stream's fewest frames before the start.
    const auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> expected = concat(
        concat(concat({"Startup()", "RegisterCameraListObserver()", "GetCameras()",
                          "GetID(DEV_SIM0)", "GetID(DEV_SIM0)", "GetSerialNumber(DEV_SIM0)",
                          "GetModel(DEV_SIM0)", "Open(DEV_SIM0, 1)"},
                   byApi({"GetFeatureByName(DEV_SIM0, GVSPAdjustPacketSize)",
                             "RunCommand(GVSPAdjustPacketSize)",
                             "IsCommandDone(GVSPAdjustPacketSize)"},
                       {"GetStreams(DEV_SIM0)",
                           "GetFeatureByName(Stream(DEV_SIM0), GVSPAdjustPacketSize)",
                           "RunCommand(Stream.GVSPAdjustPacketSize)",
                           "IsCommandDone(Stream.GVSPAdjustPacketSize)"})),
            {"GetFeatureByName(DEV_SIM0, PixelFormat)", "SetValue(PixelFormat, RGB8Packed)",
                "GetFeatureByName(DEV_SIM0, Width)", "GetValue(Width)",
                "GetFeatureByName(DEV_SIM0, Height)", "GetValue(Height)",
                "GetFeatureByName(DEV_SIM0, OffsetX)", "GetValue(OffsetX)",
                "GetFeatureByName(DEV_SIM0, OffsetY)", "GetValue(OffsetY)",
                "GetFeatureByName(DEV_SIM0, BinningHorizontal)", "GetValue(BinningHorizontal)",
                "GetFeatureByName(DEV_SIM0, AcquisitionFrameRate)",
                "GetFeatureByName(DEV_SIM0, AcquisitionFrameRateAbs)",
                "GetValue(AcquisitionFrameRateAbs)"}),
        concat(byApi({"GetFeatureByName(DEV_SIM0, GVSPPacketSize)", "GetValue(GVSPPacketSize)",
                         "GetFeatureByName(DEV_SIM0, StreamBytesPerSecond)",
                         "GetValue(StreamBytesPerSecond)"},
                   {"GetStreams(DEV_SIM0)", "GetFeatureByName(Stream(DEV_SIM0), GVSPPacketSize)",
                       "GetValue(Stream.GVSPPacketSize)",
                       "GetFeatureByName(DEV_SIM0, StreamBytesPerSecond)", "GetStreams(DEV_SIM0)",
                       "GetFeatureByName(Stream(DEV_SIM0), StreamBytesPerSecond)",
                       "GetFeatureByName(Stream(DEV_SIM0), StreamBytesPerSecond)",
                       "GetValue(Stream.StreamBytesPerSecond)"}),
            concat(
                {"GetFeatureByName(DEV_SIM0, TriggerMode)", "GetValue(TriggerMode)",
                    "GetFeatureByName(DEV_SIM0, TriggerSource)", "GetValue(TriggerSource)",
                    "GetFeatureByName(DEV_SIM0, BalanceWhiteAuto)", "GetValue(BalanceWhiteAuto)"},
                concat(byApi({"GetFeatureByName(DEV_SIM0, GevTimestampTickFrequency)",
                                 "GetValue(GevTimestampTickFrequency)"},
                           {"GetLocalDevice(DEV_SIM0)",
                               "GetFeatureByName(LocalDevice(DEV_SIM0), DeviceTimestampFrequency)",
                               "GetValue(LocalDevice.DeviceTimestampFrequency)",
                               "GetStreams(DEV_SIM0)",
                               "GetFeatureByName(Stream(DEV_SIM0), StreamAnnounceBufferMinimum)",
                               "GetValue(Stream.StreamAnnounceBufferMinimum)"}),
                    {"StartContinuousImageAcquisition(DEV_SIM0, 3)",
                        "GetSerialNumber(DEV_SIM0)"}))));
    EXPECT_EQ(simulator().calls(), expected);
    EXPECT_EQ(simulator().featureValue(0, "GVSPPacketSize"), "8228");
    cook();
    EXPECT_EQ(infoRow(host_->info(), "packet_size"), "8228");
}

// A USB camera has no packet size to negotiate: nothing is run, and the row
// is empty.
TEST_F(TransportTest, UsbCameraRunsNoPacketSizeCommand)
{
    simulator().addCamera(presetCamera(FeatureFamily::Usb));
    create();
    // "RGB8Packed" refused, then the same bytes under the newer name.
    EXPECT_EQ(writes(),
        (std::vector<std::string>{
            "SetValue(PixelFormat, RGB8Packed)", "SetValue(PixelFormat, RGB8)"}));
    cook();
    EXPECT_EQ(infoRow(host_->info(), "packet_size"), "");
    EXPECT_EQ(infoRow(host_->info(), "bandwidth"), "450000000");
}

// A packet-size command that never reports done: the start waits a bounded
// number of polls (a second's worth, 5 ms apart, on the operator's clock),
// then goes on, and frames flow at the packet size the camera kept.
TEST_F(TransportTest, PacketSizeCommandThatNeverFinishesDoesNotHoldTheStart)
{
    sim::CameraSpec spec = presetCamera(FeatureFamily::GigE);
    spec.packetAdjustNeverDone = true;
    simulator().addCamera(spec);
    create();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    const uint64_t polls = simulator().commandDonePolls();
    EXPECT_GT(polls, 1U) << "the command was not waited for";
    EXPECT_LE(polls, 202U) << "the wait is not bounded by a second";
    EXPECT_LE(timing_.pollPauses, 201);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
    EXPECT_EQ(infoRow(host_->info(), "packet_size"), "1500");
}

struct BandwidthCase {
    const char* name;
    FeatureFamily family;
    double megabytes; // "Bandwidth"
    std::vector<std::string> writes; // in order
    std::vector<std::pair<const char*, const char*>> values; // the features afterwards
    const char* shown; // the info row
};

class BandwidthTest : public PluginTest, public ::testing::WithParamInterface<BandwidthCase> { };

// Written at once while capturing, with no restart, and again at the next
// start.
TEST_P(BandwidthTest, WrittenUnderTheFamilysNameAtOnceAndAtEachStart)
{
    const BandwidthCase& c = GetParam();
    simulator().addCamera(presetCamera(c.family));
    create();
    lines();
    simulator().clearCalls();
    host_->setParameter(kParBandwidth, c.megabytes);
    cook();
    EXPECT_TRUE(lines().empty()) << "capture restarted";
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(writes(), c.writes);
    for (const auto& [feature, value] : c.values) {
        EXPECT_EQ(simulator().featureValue(0, feature), value) << feature;
    }
    EXPECT_EQ(infoRow(host_->info(), "bandwidth"), c.shown);

    simulator().clearCalls();
    host_->setParameter(kParFormat, std::string("Mono"));
    cook();
    cook();
    ASSERT_TRUE(top_->capturing());
    std::vector<std::string> expected{"SetValue(PixelFormat, Mono8)"};
    if (c.family == FeatureFamily::GigE) {
        expected.insert(
            expected.begin(), "RunCommand(" + streamFeature("GVSPAdjustPacketSize") + ")");
    }
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(writes(), expected);
    cook();
    EXPECT_EQ(infoRow(host_->info(), "bandwidth"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Families, BandwidthTest,
    ::testing::Values(BandwidthCase{"Gige", FeatureFamily::GigE, 50.0,
                          {"SetValue(" + streamFeature("StreamBytesPerSecond") + ", 50000000)"},
                          {{"StreamBytesPerSecond", "50000000"}}, "50000000"},
        BandwidthCase{"Usb", FeatureFamily::Usb, 50.0,
            {"SetValue(DeviceLinkThroughputLimitMode, On)",
                "SetValue(DeviceLinkThroughputLimit, 50000000)"},
            {{"DeviceLinkThroughputLimitMode", "On"}, {"DeviceLinkThroughputLimit", "50000000"}},
            "50000000"},
        // Clamped to the camera's range.
        BandwidthCase{"GigeClampedToTheMinimum", FeatureFamily::GigE, 0.5,
            {"SetValue(" + streamFeature("StreamBytesPerSecond") + ", 1000000)"},
            {{"StreamBytesPerSecond", "1000000"}}, "1000000"},
        BandwidthCase{"UsbClampedToTheMaximum", FeatureFamily::Usb, 1000.0,
            {"SetValue(DeviceLinkThroughputLimitMode, On)",
                "SetValue(DeviceLinkThroughputLimit, 450000000)"},
            {{"DeviceLinkThroughputLimit", "450000000"}}, "450000000"}),
    CaseName());

// Two GigE cameras on one port, each held by a node of its own: at their
// default bandwidth together they overrun the port and every frame arrives
// incomplete; with "Bandwidth" 50 MB/s on each they fit, and both nodes show
// their camera's frames.
class SharedLinkTest : public PluginTest {
protected:
    void TearDown() override
    {
        if (other_) {
            other_->destroy();
        }
        PluginTest::TearDown();
    }

    // One frame from each camera, then a cook of each node.
    void stepBoth()
    {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        ASSERT_EQ(simulator().step(1), StepResult::Delivered);
        first_ = cook();
        other_->setParameter(kParActive, 1);
        second_ = other_->cook();
    }

    static float incomplete(const host::CookReport& report)
    {
        return report.info.channels.at(2).value;
    }

    std::unique_ptr<host::HostEmulator> other_;
    host::CookReport first_;
    host::CookReport second_;
};

TEST_F(SharedLinkTest, BandwidthOnEachCameraLetsBothThrough)
{
    for (int i = 0; i < 2; ++i) {
        sim::CameraSpec spec = presetCamera(FeatureFamily::GigE);
        spec.link = 0;
        simulator().addCamera(spec);
    }
    create();
    other_ = testableNode(timing_);
    ASSERT_TRUE(other_->create()) << other_->error();
    ASSERT_TRUE(simulator().isAcquiring(0));
    ASSERT_TRUE(simulator().isAcquiring(1));
    lines();

    stepBoth();
    EXPECT_FALSE(first_.uploaded);
    EXPECT_FALSE(second_.uploaded);
    EXPECT_EQ(incomplete(first_), 1.0F);
    EXPECT_EQ(incomplete(second_), 1.0F);

    host_->setParameter(kParBandwidth, 50.0);
    other_->setParameter(kParBandwidth, 50.0);
    cook();
    other_->cook();
    EXPECT_EQ(simulator().featureValue(0, "StreamBytesPerSecond"), "50000000");
    EXPECT_EQ(simulator().featureValue(1, "StreamBytesPerSecond"), "50000000");
    EXPECT_TRUE(lines().empty()) << "capture restarted";

    stepBoth();
    ASSERT_TRUE(first_.uploaded);
    ASSERT_TRUE(second_.uploaded);
    EXPECT_EQ(incomplete(first_), 1.0F);
    EXPECT_EQ(incomplete(second_), 1.0F);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - 1), "");
    EXPECT_EQ(pictureDifference(*other_->shown(),
                  expectedPicture(simulator().counts(1).produced - 1, 1280, 1024,
                      sim::PixelFormat::Rgb8Packed)),
        "");
}

} // namespace
} // namespace kestrik::test
