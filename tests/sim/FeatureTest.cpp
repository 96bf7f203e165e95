// The features of a simulated device: the reset command and its effect on
// the device and the handle, calls of the wrong type, and the pixel format's
// names and codes, the Bayer formats among them.

#include <algorithm>
#include <ostream>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::ResetBehaviour;
using sim::StepResult;
using SimFeatureTest = SimTest;

// ---- "DeviceReset" ------------------------------------------------------------

struct Poll {
    // What one IsCommandDone() call is expected to give. The flag is compared only when the result
    // is success.
    VmbErrorType result;
    bool done;
};

// Two polls, because a reset that completes answers "not done" to the first and "done" to the
// second; one poll could not tell it from a reset that never gets done.
struct ResetCase {
    const char* name;
    ResetBehaviour behaviour;
    Poll first;
    Poll second;
};

class SimDeviceResetTest : public SimTest, public ::testing::WithParamInterface<ResetCase> { };

TEST_P(SimDeviceResetTest, DeviceDropsOffAndComesBackAsANewObjectInItsDefaultFormat)
{
    const ResetCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    // Measured on the simulated clock, which the test moves by hand below.
    spec.offlineAfterReset = 1000ms;
    spec.resetBehaviour = c.behaviour;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    // Moves the camera off its default format, so that the return to Rgb8Packed after the reset
    // can be seen.
    ASSERT_EQ(feature(camera, "PixelFormat")->SetValue("Mono8"), VmbErrorSuccess);
    start(camera, giveBack);
    const FeaturePtr reset = feature(camera, "DeviceReset");

    ASSERT_EQ(reset->RunCommand(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().deviceAcquiring(0));
    // The device is gone at once, before any poll of the command.
    EXPECT_EQ(runtime().step(0), StepResult::DeviceGone);
    CameraPtrVector cameras;
    // While the device is away the listing itself succeeds and is merely empty, so a caller must
    // look at the list and not only at the result.
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_TRUE(cameras.empty());
    for (const Poll& poll : {c.first, c.second}) {
        // Starts as the opposite of the expected flag, so a call that leaves it alone fails. In
        // the second poll of "Completes" it starts false and must become true.
        bool done = !poll.done;
        EXPECT_EQ(reset->IsCommandDone(done), poll.result);
        if (poll.result == VmbErrorSuccess) {
            EXPECT_EQ(done, poll.done);
        }
    }

    // Tests the edge of the 1000 ms: still away at 999, back with one more. This holds in all
    // three rows, so the device's return does not depend on what the command's polls say.
    runtime().advanceClock(999ms);
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    EXPECT_TRUE(cameras.empty());
    runtime().advanceClock(1ms);
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 1U);
    // The device comes back as another object. Code that waits for a reset must take its camera
    // from a fresh listing, as the old pointer does not come back to life.
    EXPECT_NE(cameras[0], camera);
    // The old handle went with the device.
    bool done = false;
    // Once the device is back the old feature gives this error in each row, also where the polls
    // gave VmbErrorIO or success before.
    EXPECT_EQ(reset->IsCommandDone(done), VmbErrorBadHandle);
    EXPECT_EQ(runtime().pixelFormat(0), sim::PixelFormat::Rgb8Packed);
    EXPECT_FALSE(runtime().deviceAcquiring(0));
    // NotAcquiring and no longer DeviceGone: the device is present but idle, and does not resume
    // the acquisition that the reset cut off.
    EXPECT_EQ(runtime().step(0), StepResult::NotAcquiring);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, SimDeviceResetTest,
    ::testing::Values(ResetCase{"Completes", ResetBehaviour::Completes, {VmbErrorSuccess, false},
                          {VmbErrorSuccess, true}},
        ResetCase{"NeverDone", ResetBehaviour::NeverDone, {VmbErrorSuccess, false},
            {VmbErrorSuccess, false}},
        ResetCase{"Errors", ResetBehaviour::Errors, {VmbErrorIO, false}, {VmbErrorIO, false}}),
    CaseName());

TEST_F(SimFeatureTest, CommandDonePollsAreCountedAndCollapseInTheCallLog)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr reset = feature(camera, "DeviceReset");
    ASSERT_EQ(reset->RunCommand(), VmbErrorSuccess);
    bool done = false;
    // Three polls in a row with no other call between them, which is what lets the log fold them
    // into one entry.
    for (int i = 0; i < 3; ++i) {
        reset->IsCommandDone(done);
    }
    EXPECT_EQ(runtime().commandDonePolls(), 3U);
    const std::vector<std::string> calls = runtime().calls();
    // The log shows that polling took place but not how often; the number comes from
    // commandDonePolls().
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "IsCommandDone(DeviceReset)"), 1);
}

// ---- Calls of the wrong type, and features that are not there -------------------

enum class FeatureCall {
    RunCommand,
    IsCommandDone,
    SetString,
    GetString,
    GetFloat,
    SetFloat,
    GetRange,
    GetIncrement,
};

// Each row pairs a feature with a call that its type does not support.
struct WrongTypeCase {
    const char* name;
    const char* feature;
    FeatureCall call;
};

class SimWrongTypeTest : public SimTest, public ::testing::WithParamInterface<WrongTypeCase> { };

// Makes the one call a row names and returns its code. The output variables are there only because
// the calls need them; what lands in them is dropped.
VmbErrorType callFeature(const FeaturePtr& feature, FeatureCall call)
{
    bool done = false;
    std::string text;
    double value = 0.0;
    double maximum = 0.0;
    switch (call) {
    case FeatureCall::RunCommand:
        return feature->RunCommand();
    case FeatureCall::IsCommandDone:
        return feature->IsCommandDone(done);
    case FeatureCall::SetString:
        return feature->SetValue("Mono8");
    case FeatureCall::GetString:
        return feature->GetValue(text);
    case FeatureCall::GetFloat:
        // The argument's type picks the overload: a double here makes it a float read, the string
        // above a text read.
        return feature->GetValue(value);
    case FeatureCall::SetFloat:
        return feature->SetValue(1.5);
    case FeatureCall::GetRange:
        return feature->GetRange(value, maximum);
    case FeatureCall::GetIncrement:
        // Leaves the switch for the last return, so the function has a return value on every path.
        break;
    }
    return feature->GetIncrement(value);
}

TEST_P(SimWrongTypeTest, IsRefusedWithWrongTypeEvenOnADetachedFeature)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    const FeaturePtr found = feature(camera, GetParam().feature);
    EXPECT_EQ(callFeature(found, GetParam().call), VmbErrorWrongType);
    ASSERT_EQ(camera->Close(), VmbErrorSuccess);
    // Closing detaches the feature, and a call of the right type would now give
    // VmbErrorDeviceNotOpen. The type is thus checked before the state, and the order of these two
    // checks must stay.
    EXPECT_EQ(callFeature(found, GetParam().call), VmbErrorWrongType);
}

// Commands are tried as text, enums as commands and as floats, floats as text and as commands, and
// an integer as a command.
INSTANTIATE_TEST_SUITE_P(Calls, SimWrongTypeTest,
    ::testing::Values(WrongTypeCase{"RunPixelFormat", "PixelFormat", FeatureCall::RunCommand},
        WrongTypeCase{"IsPixelFormatDone", "PixelFormat", FeatureCall::IsCommandDone},
        WrongTypeCase{"IsPayloadSizeDone", "PayloadSize", FeatureCall::IsCommandDone},
        WrongTypeCase{"SetDeviceReset", "DeviceReset", FeatureCall::SetString},
        WrongTypeCase{"GetDeviceReset", "DeviceReset", FeatureCall::GetString},
        WrongTypeCase{"PixelFormatAsFloat", "PixelFormat", FeatureCall::GetFloat},
        WrongTypeCase{"SetPixelFormatAsFloat", "PixelFormat", FeatureCall::SetFloat},
        WrongTypeCase{"RangeOfPixelFormat", "PixelFormat", FeatureCall::GetRange},
        WrongTypeCase{"IncrementOfPixelFormat", "PixelFormat", FeatureCall::GetIncrement},
        WrongTypeCase{"ExposureTimeAsString", "ExposureTime", FeatureCall::GetString},
        WrongTypeCase{"SetGainAsString", "Gain", FeatureCall::SetString},
        WrongTypeCase{"RunGain", "Gain", FeatureCall::RunCommand},
        WrongTypeCase{"ExposureAutoAsFloat", "ExposureAuto", FeatureCall::GetFloat},
        WrongTypeCase{"SetGainAutoAsFloat", "GainAuto", FeatureCall::SetFloat},
        WrongTypeCase{"RangeOfExposureAuto", "ExposureAuto", FeatureCall::GetRange},
        WrongTypeCase{"IncrementOfGainAuto", "GainAuto", FeatureCall::GetIncrement}),
    CaseName());

TEST_F(SimFeatureTest, FeatureLookupFailsForWhatIsNotThere)
{
    sim::CameraSpec spec = smallCamera();
    spec.hasDeviceReset = false;
    spec.hasGain = false;
    runtime().addCamera(spec);
    // This helper leaves the camera unopened, unlike openCamera(), which the next check needs.
    CameraPtr camera = firstCamera();
    FeaturePtr found;
    // The camera does have this feature; while it is closed, the lookup fails whatever the name.
    EXPECT_EQ(camera->GetFeatureByName("PixelFormat", found), VmbErrorDeviceNotOpen);
    ASSERT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
    EXPECT_EQ(camera->GetFeatureByName("DeviceReset", found), VmbErrorNotFound);
    EXPECT_EQ(camera->GetFeatureByName("Gain", found), VmbErrorNotFound);
    EXPECT_EQ(camera->GetFeatureByName(nullptr, found), VmbErrorBadParameter);
    // One feature object per name while the camera is open.
    FeaturePtr again;
    ASSERT_EQ(camera->GetFeatureByName("PixelFormat", found), VmbErrorSuccess);
    ASSERT_EQ(camera->GetFeatureByName("PixelFormat", again), VmbErrorSuccess);
    // Both lookups give the same object, so pointers from separate lookups can be compared.
    EXPECT_EQ(found, again);
}

// ---- Pixel format names and codes ------------------------------------------------

struct FormatCase {
    const char* name;
    sim::ColourName colour;
    const char* value;
    // Result of writing the value. Where it is a refusal, frameFormat below is the format the
    // camera was in before.
    VmbErrorType expected;
    VmbPixelFormatType frameFormat; // of the frames afterwards
    VmbUint32_t bytesPerPixel;
};

class SimPixelFormatTest : public SimTest, public ::testing::WithParamInterface<FormatCase> { };

// The write is followed by a real delivery, so a refused name is also shown to have left the
// frames as they were.
TEST_P(SimPixelFormatTest, ColourCamerasNameRgb8EitherWayAndFramesTellTheirFormat)
{
    const FormatCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    spec.colour = c.colour;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr format = feature(camera, "PixelFormat");
    EXPECT_EQ(format->SetValue(c.value), c.expected);
    std::string value;
    ASSERT_EQ(format->GetValue(value), VmbErrorSuccess);
    // After a refusal the name read is not compared; the frame's format and size below show that
    // the camera kept its own.
    if (c.expected == VmbErrorSuccess) {
        EXPECT_EQ(value, c.value);
    }

    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // Starts as a format that no row expects, so a call that sets nothing cannot pass.
    VmbPixelFormatType frameFormat = VmbPixelFormatBayerRG8;
    VmbUint32_t imageSize = 0;
    ASSERT_EQ(observer->kept().front()->GetPixelFormat(frameFormat), VmbErrorSuccess);
    ASSERT_EQ(observer->kept().front()->GetImageSize(imageSize), VmbErrorSuccess);
    EXPECT_EQ(frameFormat, c.frameFormat);
    // 64 x 48 is 3072 pixels: 3072 bytes in Mono8 and 9216 with three bytes a pixel.
    EXPECT_EQ(imageSize, 64U * 48U * c.bytesPerPixel);
}

// A colour camera knows its RGB format by one of two names and refuses the other, but its frames
// carry the same code, VmbPixelFormatRgb8, either way.
INSTANTIATE_TEST_SUITE_P(Names, SimPixelFormatTest,
    ::testing::Values(FormatCase{"PackedCameraTakesRgb8Packed", sim::ColourName::Rgb8Packed,
                          "RGB8Packed", VmbErrorSuccess, VmbPixelFormatRgb8, 3},
        FormatCase{"PackedCameraRefusesRgb8", sim::ColourName::Rgb8Packed, "RGB8",
            VmbErrorInvalidValue, VmbPixelFormatRgb8, 3},
        FormatCase{"PfncCameraTakesRgb8", sim::ColourName::Rgb8, "RGB8", VmbErrorSuccess,
            VmbPixelFormatRgb8, 3},
        FormatCase{"PfncCameraRefusesRgb8Packed", sim::ColourName::Rgb8, "RGB8Packed",
            VmbErrorInvalidValue, VmbPixelFormatRgb8, 3},
        FormatCase{"ColourCameraTakesMono8", sim::ColourName::Rgb8, "Mono8", VmbErrorSuccess,
            VmbPixelFormatMono8, 1},
        // A mono camera starts in, and stays in, "Mono8".
        FormatCase{"MonoCameraRefusesRgb8Packed", sim::ColourName::None, "RGB8Packed",
            VmbErrorInvalidValue, VmbPixelFormatMono8, 1},
        FormatCase{"MonoCameraRefusesRgb8", sim::ColourName::None, "RGB8", VmbErrorInvalidValue,
            VmbPixelFormatMono8, 1},
        FormatCase{"MonoCameraTakesMono8", sim::ColourName::None, "Mono8", VmbErrorSuccess,
            VmbPixelFormatMono8, 1}),
    CaseName());

// Which of every format name a camera's "PixelFormat" accepts, and the one
// it starts in.
struct OfferCase {
    const char* name;
    sim::ColourName colour;
    // The order matters: without an RGB format the camera starts in the first Bayer format of this
    // list.
    std::vector<sim::PixelFormat> bayer;
    const char* startsIn;
    // Must be in the order in which the test tries the names, not in the order of the list above.
    // "ColourAndTwoBayer" lists BG before RG, yet expects RG first.
    std::vector<std::string> accepted;
};

class PixelFormatOfferTest : public SimTest, public ::testing::WithParamInterface<OfferCase> { };

TEST_P(PixelFormatOfferTest, AcceptsExactlyTheOfferedNamesAndReadsThemBack)
{
    const OfferCase& c = GetParam();
    sim::CameraSpec spec = smallCamera();
    spec.colour = c.colour;
    spec.bayerFormats = c.bayer;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    const FeaturePtr format = feature(camera, "PixelFormat");
    std::string value;
    // Read before the loop, whose first accepted write would already change the starting format.
    ASSERT_EQ(format->GetValue(value), VmbErrorSuccess);
    EXPECT_EQ(value, c.startsIn);

    std::vector<std::string> accepted;
    for (const char* name :
        {"RGB8Packed", "RGB8", "Mono8", "BayerGR8", "BayerRG8", "BayerGB8", "BayerBG8"}) {
        // The format goes on changing from name to name, so a name is also accepted or refused
        // whatever format the one before it left behind.
        const VmbErrorType result = format->SetValue(name);
        if (result == VmbErrorSuccess) {
            accepted.push_back(name);
            ASSERT_EQ(format->GetValue(value), VmbErrorSuccess);
            // The name must come back as written. A camera that took "RGB8" as another word for
            // "RGB8Packed" would fail here.
            EXPECT_EQ(value, name);
        } else {
            EXPECT_EQ(result, VmbErrorInvalidValue) << name;
        }
    }
    EXPECT_EQ(accepted, c.accepted);
}

using sim::PixelFormat;

// In "EveryBayer" the camera starts in BayerBG8, the first it lists, while the accepted names
// follow the loop: Mono8, then GR, RG, GB and BG.
INSTANTIATE_TEST_SUITE_P(Cameras, PixelFormatOfferTest,
    ::testing::Values(OfferCase{"ColourWithoutBayer", sim::ColourName::Rgb8Packed, {}, "RGB8Packed",
                          {"RGB8Packed", "Mono8"}},
        OfferCase{"ColourAndTwoBayer", sim::ColourName::Rgb8,
            {PixelFormat::BayerBG8, PixelFormat::BayerRG8}, "RGB8",
            {"RGB8", "Mono8", "BayerRG8", "BayerBG8"}},
        // No RGB colour format: the camera starts in the first Bayer format
        // listed.
        OfferCase{"BayerOnly", sim::ColourName::None, {PixelFormat::BayerGB8}, "BayerGB8",
            {"Mono8", "BayerGB8"}},
        OfferCase{"EveryBayer", sim::ColourName::None,
            {PixelFormat::BayerBG8, PixelFormat::BayerGR8, PixelFormat::BayerRG8,
                PixelFormat::BayerGB8},
            "BayerBG8", {"Mono8", "BayerGR8", "BayerRG8", "BayerGB8", "BayerBG8"}},
        // Formats that are not Bayer layouts offer nothing there.
        OfferCase{"MonoListedAsBayer", sim::ColourName::None,
            {PixelFormat::Rgb8Packed, PixelFormat::Mono8}, "Mono8", {"Mono8"}}),
    CaseName());

} // namespace
} // namespace kestrik::test

namespace kestrik::test {
namespace {

// A camera in its colour layout whose colour name a configure() takes away
// goes on streaming that layout: "PixelFormat" still names it (the name its
// family lists it by), as "PayloadSize" and the frames' code tell it, and
// never reads a format the frames are not in.
struct KeptColourCase {
    const char* name;
    sim::CameraSpec spec;
    // The name for the colour layout in the camera's family: "RGB8" for USB, "RGB8Packed" for the
    // other two.
    const char* reads;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of its spec. It has to stay in the namespace of the type.
void PrintTo(const KeptColourCase& c, std::ostream* os) { *os << c.name; }

class KeptColourLayoutTest : public SimTest,
                             public ::testing::WithParamInterface<KeptColourCase> { };

TEST_P(KeptColourLayoutTest, PixelFormatNamesTheLayoutTheFramesAreIn)
{
    const KeptColourCase& c = GetParam();
    // A copy, since the parameter is const. The size is set here so that the payload below can be
    // worked out for all three families.
    sim::CameraSpec spec = c.spec;
    spec.width = 64;
    spec.height = 48;
    runtime().addCamera(spec);
    // Must follow addCamera(): the device has by then taken up its colour layout. A spec that had
    // no colour name from the start would begin in Mono8.
    runtime().configure(0, [](sim::CameraSpec& s) { s.colour = sim::ColourName::None; });
    // The rest has a meaning only if the layout outlived the change, so the test ends here if it
    // did not.
    ASSERT_EQ(runtime().pixelFormat(0), sim::PixelFormat::Rgb8Packed);
    CameraPtr camera = openCamera();
    std::string value;
    ASSERT_EQ(feature(camera, "PixelFormat")->GetValue(value), VmbErrorSuccess);
    EXPECT_EQ(value, c.reads);
    // Three bytes for each of 3072 pixels, 9216 in all; a size worked out from the missing colour
    // name as Mono8 would be 3072.
    EXPECT_EQ(intOf(camera, "PayloadSize"), 64 * 48 * 3);

    TestObserver* observer = start(camera, keepFrame);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    // Starts as the wrong answer this test guards against, so a call that leaves it alone fails.
    VmbPixelFormatType frameFormat = VmbPixelFormatMono8;
    ASSERT_EQ(observer->kept().front()->GetPixelFormat(frameFormat), VmbErrorSuccess);
    EXPECT_EQ(frameFormat, VmbPixelFormatRgb8);

    // "Mono8" then takes it out of that layout for good.
    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    // The write has to wait for the stop above, since the format is locked while the device
    // acquires.
    ASSERT_EQ(feature(camera, "PixelFormat")->SetValue("Mono8"), VmbErrorSuccess);
    ASSERT_EQ(feature(camera, "PixelFormat")->GetValue(value), VmbErrorSuccess);
    EXPECT_EQ(value, "Mono8");
    // The name that could be read a moment ago is refused now. It described the layout in use but
    // was not on offer, so there is no way back once the camera has left it.
    EXPECT_EQ(feature(camera, "PixelFormat")->SetValue(c.reads), VmbErrorInvalidValue);
}

// One row for each family. The specs differ in the name they give the colour layout; the steps and
// the sizes are the same for all.
INSTANTIATE_TEST_SUITE_P(Families, KeptColourLayoutTest,
    ::testing::Values(KeptColourCase{"Basic", sim::CameraSpec(), "RGB8Packed"},
        KeptColourCase{"GigE", sim::CameraSpec::gige(sim::Sensor::Colour), "RGB8Packed"},
        KeptColourCase{"Usb", sim::CameraSpec::usb(sim::Sensor::Colour), "RGB8"}),
    CaseName());

} // namespace
} // namespace kestrik::test
