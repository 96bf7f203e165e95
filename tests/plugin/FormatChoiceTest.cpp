// The "Format" menu on cameras that offer different sets of formats: which
// format each item takes, the lines it writes, the pixel type announced and
// the picture the host shows.

#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::PixelFormat;
using sim::StepResult;

enum class Offers { ColourOnly, BayerOnly, All, MonoOnly };

struct FormatCase {
    const char* name;
    Offers offers;
    const char* item; // "Auto", "Bayer", "Mono"
    PixelFormat format; // what the device runs in afterwards
    Lines startLines;
    int32_t pixelType;
};

sim::CameraSpec cameraOffering(Offers offers)
{
    sim::CameraSpec spec = steppedCamera();
    spec.colour = offers == Offers::ColourOnly || offers == Offers::All
        ? sim::ColourName::Rgb8Packed
        : sim::ColourName::None;
    if (offers == Offers::BayerOnly || offers == Offers::All) {
        spec.bayerFormats = {PixelFormat::BayerGR8, PixelFormat::BayerBG8};
    }
    return spec;
}

class FormatChoiceTest : public PluginTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(FormatChoiceTest, ItemTakesItsFormatAndTheHostShowsIt)
{
    const FormatCase& c = GetParam();
    simulator().addCamera(cameraOffering(c.offers));
    create();
    lines();
    host_->setParameter(kParFormat, std::string(c.item));
    cook(); // a new format: capture stops
    cook(); // and starts in it
    // "Auto" is the default: nothing changes. Another item stops capture and
    // starts it in its format.
    Lines expected;
    if (std::string(c.item) != "Auto") {
        expected = {"End capture", "Closed Camera"};
        expected.insert(expected.end(), c.startLines.begin(), c.startLines.end());
    }
    EXPECT_EQ(lines(), expected);
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().pixelFormat(0), c.format);
    EXPECT_EQ(top_->pixelType(), c.pixelType);

    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    const uint64_t frame = simulator().counts(0).produced - 1;
    if (isBayer(c.format)) {
        EXPECT_EQ(bayerSitesDifference(shown(), frame, 1280, 1024, c.format), "");
    } else {
        EXPECT_EQ(showsFrame(frame, c.format), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Menu, FormatChoiceTest,
    ::testing::Values(
        FormatCase{"AutoOnColour", Offers::ColourOnly, "Auto", PixelFormat::Rgb8Packed, {}, 1},
        FormatCase{"AutoOnBayer", Offers::BayerOnly, "Auto", PixelFormat::BayerGR8, {}, 1},
        FormatCase{"AutoOnAll", Offers::All, "Auto", PixelFormat::Rgb8Packed, {}, 1},
        FormatCase{"AutoOnMono", Offers::MonoOnly, "Auto", PixelFormat::Mono8, {}, 3},
        FormatCase{"BayerOnColour", Offers::ColourOnly, "Bayer", PixelFormat::Rgb8Packed,
            {"Camera Found"}, 1},
        FormatCase{"BayerOnBayer", Offers::BayerOnly, "Bayer", PixelFormat::BayerGR8,
            {"Camera Found", "Set pixel format BayerGR8"}, 1},
        FormatCase{"BayerOnAll", Offers::All, "Bayer", PixelFormat::BayerGR8,
            {"Camera Found", "Set pixel format BayerGR8"}, 1},
        FormatCase{"BayerOnMono", Offers::MonoOnly, "Bayer", PixelFormat::Mono8,
            {"Camera Found", "Set pixel format Mono8"}, 3},
        FormatCase{"MonoOnColour", Offers::ColourOnly, "Mono", PixelFormat::Mono8,
            {"Camera Found", "Set pixel format Mono8"}, 3},
        FormatCase{"MonoOnBayer", Offers::BayerOnly, "Mono", PixelFormat::Mono8,
            {"Camera Found", "Set pixel format Mono8"}, 3},
        FormatCase{"MonoOnAll", Offers::All, "Mono", PixelFormat::Mono8,
            {"Camera Found", "Set pixel format Mono8"}, 3},
        FormatCase{"MonoOnMono", Offers::MonoOnly, "Mono", PixelFormat::Mono8,
            {"Camera Found", "Set pixel format Mono8"}, 3}),
    CaseName());

// On a camera that offers only Bayer formats, the default "Auto" takes the
// first one it accepts, in the order BayerRG8, BayerGR8, BayerGB8, BayerBG8.
class BayerCreationTest : public PluginTest { };

TEST_F(BayerCreationTest, AutoTakesTheFirstAcceptedBayerFormatAtCreation)
{
    simulator().addCamera(cameraOffering(Offers::BayerOnly));
    create();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Set pixel format BayerGR8"}));
    EXPECT_EQ(top_->pixelType(), 1);
    EXPECT_EQ(simulator().pixelFormat(0), PixelFormat::BayerGR8);
}

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// A camera that takes none of the formats the node asks for: no frame of
// its could be shown, so the node says so, lets the camera go and starts
// again only when "Format" changes or "Active" goes off and on.
enum class Refusal {
    NoMono8, // a grey-only camera whose "PixelFormat" refuses "Mono8"
    NoPixelFormat, // no "PixelFormat" feature at all
    LeftStreaming, // another program left the device acquiring: "PixelFormat" is locked
};

struct RefusalCase {
    const char* name;
    Refusal refusal;
    const char* item; // "Format"
};

class FormatRefusedTest : public PluginTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        sim::CameraSpec spec = cameraOffering(Offers::MonoOnly);
        spec.offersMono8 = GetParam().refusal != Refusal::NoMono8;
        spec.hasPixelFormat = GetParam().refusal != Refusal::NoPixelFormat;
        spec.colour = GetParam().refusal == Refusal::LeftStreaming ? sim::ColourName::Rgb8Packed
                                                                   : sim::ColourName::None;
        simulator().addCamera(spec);
        if (GetParam().refusal == Refusal::LeftStreaming) {
            leaveStreaming();
        }
    }

    // Opens the camera, starts the device's acquisition and closes it, as a
    // program that ends without stopping the camera does.
    static void leaveStreaming()
    {
        AVT::VmbAPI::VimbaSystem& system = AVT::VmbAPI::VimbaSystem::GetInstance();
        ASSERT_EQ(system.Startup(), VmbErrorSuccess);
        AVT::VmbAPI::CameraPtrVector cameras;
        ASSERT_EQ(system.GetCameras(cameras), VmbErrorSuccess);
        ASSERT_EQ(cameras.size(), 1U);
        ASSERT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);
        AVT::VmbAPI::FeaturePtr start;
        ASSERT_EQ(cameras[0]->GetFeatureByName("AcquisitionStart", start), VmbErrorSuccess);
        ASSERT_EQ(start->RunCommand(), VmbErrorSuccess);
        ASSERT_EQ(cameras[0]->Close(), VmbErrorSuccess);
        ASSERT_EQ(system.Shutdown(), VmbErrorSuccess);
        ASSERT_TRUE(simulator().deviceAcquiring(0));
    }

    void expectLetGo()
    {
        EXPECT_FALSE(top_->capturing());
        EXPECT_FALSE(simulator().isOpen(0));
        EXPECT_FALSE(simulator().isAcquiring(0));
        cook(); // nothing retried; the host reads the info afterwards
        const host::NodeInfo info = host_->info();
        ASSERT_GE(info.table.size(), 3U);
        EXPECT_EQ(info.table[1][1], "") << "a camera reported as held";
        EXPECT_EQ(info.table[2][1], "") << "a pixel format reported as set";
    }
};

TEST_P(FormatRefusedTest, SaysSoLetsTheCameraGoAndTriesAgainOnlyWhenAsked)
{
    simulator().clearCalls();
    create();
    host_->setParameter(kParFormat, std::string(GetParam().item));
    const Lines expectedStart = {"Camera Found", "Cannot set pixel format"};
    Lines created = lines();
    if (std::string(GetParam().item) == "Auto") {
        EXPECT_EQ(created, (Lines{"Vimba Startup!", "Camera Found", "Cannot set pixel format"}));
    } else {
        cook(); // the first start took "Auto"; this one takes the item
        created = lines();
        EXPECT_EQ(std::vector<std::string>(created.end() - 2, created.end()), expectedStart);
    }
    expectLetGo();
    EXPECT_TRUE(callsNamed("StartContinuousImageAcquisition").empty());

    // Nothing is retried while nothing changed.
    simulator().clearCalls();
    for (int i = 0; i < 3; ++i) {
        cook();
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(callsNamed("GetCameras").empty());

    // "Active" off and on tries again.
    cook(0);
    cook(1);
    EXPECT_EQ(lines(), expectedStart);
    expectLetGo();

    // So does another format.
    host_->setParameter(kParFormat, std::string("Bayer"));
    cook();
    EXPECT_EQ(lines(), expectedStart);
    expectLetGo();
}

INSTANTIATE_TEST_SUITE_P(Cameras, FormatRefusedTest,
    ::testing::Values(RefusalCase{"GreyCameraRefusingMono8", Refusal::NoMono8, "Auto"},
        RefusalCase{"GreyCameraRefusingMono8AskedForMono", Refusal::NoMono8, "Mono"},
        RefusalCase{"NoPixelFormatFeature", Refusal::NoPixelFormat, "Auto"},
        RefusalCase{"DeviceLeftStreamingByAnotherProgram", Refusal::LeftStreaming, "Auto"}),
    CaseName());

// The wait after a refusal ends as well when "Camera" names another camera,
// at creation (capture starts before any parameter is read, on the first
// free camera) or later, and when the camera list changes.
sim::CameraSpec refusingEverything()
{
    sim::CameraSpec spec = cameraOffering(Offers::MonoOnly);
    spec.offersMono8 = false;
    return spec;
}

struct NamedCase {
    const char* name;
    int cooksBefore; // cooks between the creation and the change of "Camera"
};

class RefusedThenNamedTest : public PluginTest, public ::testing::WithParamInterface<NamedCase> { };

TEST_P(RefusedThenNamedTest, AnotherCameraNamedStartsOnIt)
{
    simulator().addCamera(refusingEverything()); // DEV_SIM0, first listed
    sim::CameraSpec colour = cameraOffering(Offers::ColourOnly);
    colour.id = "DEV_SIM9";
    simulator().addCamera(colour);
    create();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Cannot set pixel format"}));
    for (int i = 0; i < GetParam().cooksBefore; ++i) {
        cook();
    }
    EXPECT_TRUE(lines().empty());
    host_->setParameter(kParCamera, std::string("DEV_SIM9"));
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_TRUE(simulator().isAcquiring(1));
    EXPECT_FALSE(simulator().isOpen(0));
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(1).produced - 1), "");
}

INSTANTIATE_TEST_SUITE_P(When, RefusedThenNamedTest,
    ::testing::Values(NamedCase{"AtCreation", 0}, NamedCase{"AfterCooks", 3}), CaseName());

TEST_F(BayerCreationTest, RefusingCameraReplacedWithCameraEmptyStartsOnTheNewOne)
{
    const std::size_t refusing = simulator().addCamera(refusingEverything());
    create();
    cook();
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Cannot set pixel format"}));

    simulator().unplug(refusing);
    simulator().waitForListNotifications();
    cook(); // the list changed: looked for again
    EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
    const std::size_t colour = simulator().addCamera(cameraOffering(Offers::ColourOnly));
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_TRUE(simulator().isAcquiring(colour));
    ASSERT_EQ(simulator().step(colour), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(colour).produced - 1), "");
}

// The pixel type announced always follows the format the current start set,
// never a previous camera's.
TEST_F(BayerCreationTest, PixelTypeFollowsEachStartsFormat)
{
    sim::CameraSpec mono = cameraOffering(Offers::MonoOnly);
    simulator().addCamera(mono);
    sim::CameraSpec colour = cameraOffering(Offers::ColourOnly);
    colour.id = "DEV_SIM9";
    simulator().addCamera(colour);
    create();
    EXPECT_EQ(top_->pixelType(), 3);
    host_->setParameter(kParCamera, std::string("DEV_SIM9"));
    cook();
    cook();
    EXPECT_EQ(top_->pixelType(), 1);
    host_->setParameter(kParCamera, std::string("DEV_SIM0"));
    cook();
    cook();
    EXPECT_EQ(top_->pixelType(), 3);
}

} // namespace
} // namespace kestrik::test
