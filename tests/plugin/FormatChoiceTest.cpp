// The "Format" menu on cameras that offer different sets of formats: which
// format each item takes, the lines it writes, the pixel type announced and
// the picture the host shows.

#include <memory>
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
        CameraSystem& system = CameraSystem::GetInstance();
        ASSERT_EQ(system.Startup(), VmbErrorSuccess);
        vmb::CameraPtrVector cameras;
        ASSERT_EQ(system.GetCameras(cameras), VmbErrorSuccess);
        ASSERT_EQ(cameras.size(), 1U);
        ASSERT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);
        vmb::FeaturePtr start;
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

// Another camera named starts on it: at creation (capture starts before any
// parameter is read, on the first free camera, which refuses), or while the
// node waits after its named camera refused. The wait ends as well when the
// camera list changes.
sim::CameraSpec refusingEverything()
{
    sim::CameraSpec spec = cameraOffering(Offers::MonoOnly);
    spec.offersMono8 = false;
    return spec;
}

struct NamedCase {
    const char* name;
    bool refusedNamed; // "Camera" names the refusing camera first, and the node waits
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
    if (GetParam().refusedNamed) {
        host_->setParameter(kParCamera, std::string("DEV_SIM0"));
        cook(); // named: tried again
        EXPECT_EQ(lines(), (Lines{"Camera Found", "Cannot set pixel format"}));
        for (int i = 0; i < 3; ++i) {
            cook();
        }
        EXPECT_TRUE(lines().empty()) << "a named camera that refused was tried again";
        EXPECT_FALSE(simulator().isOpen(1)) << "another camera taken in place of the named one";
    }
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
    ::testing::Values(NamedCase{"AtCreation", false}, NamedCase{"WhileWaitingOnTheNamedOne", true}),
    CaseName());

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

// With "Camera" empty, the first camera by ID refuses every format "Auto"
// asks for, and a second one works: the refusing camera is passed over for
// the next free one, and tried again only when it is the only one free or
// "Format" changes (or when it is named, above).
class PassedOverTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        sim::CameraSpec refusing = refusingEverything(); // DEV_SIM0
        refusing.greyFormats = {PixelFormat::Mono12}; // what "Mono16" asks for
        simulator().addCamera(refusing);
        simulator().addCamera(cameraOffering(Offers::ColourOnly)); // DEV_SIM1
        create();
        EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found", "Cannot set pixel format"}));
    }

    // The node captures from that camera, and the host shows its next frame.
    void expectShows(std::size_t camera, PixelFormat format = PixelFormat::Rgb8Packed)
    {
        ASSERT_TRUE(top_->capturing());
        EXPECT_TRUE(simulator().isAcquiring(camera));
        EXPECT_EQ(cooked_.info.warning, "");
        ASSERT_EQ(simulator().step(camera), StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded);
        EXPECT_EQ(showsFrame(simulator().counts(camera).produced - 1, format), "");
    }
};

TEST_F(PassedOverTest, NextCookTakesTheNextFreeCameraAndActiveOffAndOnKeepsToIt)
{
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    expectShows(1);
    cook(0);
    cook(1);
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Camera Found"}));
    expectShows(1);
    EXPECT_EQ(callsNamed("Open"),
        (std::vector<std::string>{"Open(DEV_SIM0, 1)", "Open(DEV_SIM1, 1)", "Open(DEV_SIM1, 1)"}));
}

// A second node in default mode meets the refusing camera once, and passes
// it over for the next free one too.
TEST_F(PassedOverTest, SecondNodeInDefaultModeTakesTheThirdCamera)
{
    const std::size_t third = simulator().addCamera(cameraOffering(Offers::ColourOnly));
    cook();
    ASSERT_TRUE(simulator().isAcquiring(1));
    std::unique_ptr<host::HostEmulator> second = testableNode(timing_);
    ASSERT_TRUE(second->create()) << second->error();
    second->setParameter(kParActive, 1);
    second->cook();
    lines();
    ASSERT_EQ(simulator().step(third), StepResult::Delivered);
    const host::CookReport secondCooked = second->cook();
    EXPECT_TRUE(simulator().isAcquiring(third));
    EXPECT_TRUE(secondCooked.uploaded);
    EXPECT_EQ(secondCooked.info.warning, "");
    EXPECT_TRUE(simulator().isAcquiring(1)) << "the first node's camera was touched";
    second->destroy();
}

TEST_F(PassedOverTest, RefusingCameraIsTriedAgainWhenItIsTheOnlyOneFree)
{
    cook();
    ASSERT_TRUE(simulator().isAcquiring(1));
    lines();
    simulator().unplug(1);
    simulator().waitForListNotifications();
    cook(); // let go
    cook(); // looked for again: only the refusing camera is there
    EXPECT_EQ(lines(),
        (Lines{"End capture", "Closed Camera", "Camera Found", "Cannot set pixel format"}));
    EXPECT_FALSE(top_->capturing());
    for (int i = 0; i < 3; ++i) {
        cook();
    }
    EXPECT_TRUE(lines().empty()) << "a refusal with no other camera was retried";
    EXPECT_EQ(cooked_.info.warning, "Cannot set pixel format");

    simulator().plug(1);
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    expectShows(1);
}

TEST_F(PassedOverTest, RefusingCameraIsTriedAgainWhenTheFormatChanges)
{
    cook();
    ASSERT_TRUE(simulator().isAcquiring(1));
    lines();
    host_->setParameter(kParFormat, std::string("Mono16"));
    cook(); // stopped
    cook(); // started in the new format, on the first free camera
    EXPECT_EQ(lines(),
        (Lines{"End capture", "Closed Camera", "Camera Found", "Set pixel format Mono12"}));
    EXPECT_TRUE(simulator().isAcquiring(0));
    EXPECT_EQ(simulator().pixelFormat(0), PixelFormat::Mono12);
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
