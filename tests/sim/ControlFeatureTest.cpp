// The simulated runtime's features that no control of the node drives, which
// a user sets by name: each of the GigE and Usb families' controls with its
// type, a value it takes and one it refuses (VmbErrorInvalidValue, the value
// kept); the read-only temperature that rises with the clock; the shutter
// mode locked while the device acquires; the user ID's length; the command
// that restarts the frame clock; and none of them on a Basic camera.

#include <chrono>
#include <string>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;

// One kind for each way write() sets a value. Enum and string features are both set by text and
// share Text.
enum class Kind { Int, Float, Bool, Text };

// Values are kept as text so that one table serves all types: write() parses them, and the
// read-back is compared as text. A taken value must therefore be spelled as the simulator prints
// it, "100.5" and not "100.50".
struct ControlRow {
    const char* name;
    // A function in place of a spec, so that the camera is built when its test runs and not while
    // the table is initialised.
    CameraSpec (*camera)();
    const char* feature;
    VmbFeatureDataType type;
    const char* taken; // read back as written
    // It is nullptr where there is nothing to refuse, as for a bool, and the test then skips that
    // half.
    const char* refused; // off the range or the increment, or not an entry
};

// The factories take the sensor as an argument, so these wrappers give them the signature that the
// table's pointer needs.
CameraSpec gigeColour() { return CameraSpec::gige(sim::Sensor::Colour); }
CameraSpec usbColour() { return CameraSpec::usb(sim::Sensor::Colour); }

Kind kindOf(VmbFeatureDataType type)
{
    switch (type) {
    case VmbFeatureDataInt:
        return Kind::Int;
    case VmbFeatureDataFloat:
        return Kind::Float;
    case VmbFeatureDataBool:
        return Kind::Bool;
    // Enum and string land here, and so would any type added to the table without a case of its
    // own.
    default:
        return Kind::Text;
    }
}

VmbErrorType write(const CameraPtr& camera, const ControlRow& row, const char* value)
{
    switch (kindOf(row.type)) {
    case Kind::Int:
        // Text that is not a number makes std::stoll throw, so a bad row fails its test and does
        // not write 0.
        return setInt(camera, row.feature, std::stoll(value));
    case Kind::Float:
        return setFloat(camera, row.feature, std::stod(value));
    case Kind::Bool:
        // Anything other than "true" writes false, a misspelt value included.
        return setBool(camera, row.feature, std::string(value) == "true");
    // Text leaves the switch for the return at the end, so the function returns a value on every
    // path.
    case Kind::Text:
        break;
    }
    return setText(camera, row.feature, value);
}

// The refused values lie close to a limit where they can. 4.3 and 4093 are off the increment that
// 4.25 and 4092 are on; 1024 is one past index 1023; "seventeen letters" is 17 characters long
// with its space. The same control can differ by family: USB takes gamma 0.4, and its automatic
// exposure bounds may have fractions where GigE has whole numbers.
const ControlRow kRows[] = {
    {"GigeGamma", gigeColour, "Gamma", VmbFeatureDataFloat, "1.8", "2.5"},
    {"UsbGamma", usbColour, "Gamma", VmbFeatureDataFloat, "0.4", "0.3"},
    {"BlackLevelOnIncrement", usbColour, "BlackLevel", VmbFeatureDataFloat, "4.25", "4.3"},
    {"Hue", usbColour, "Hue", VmbFeatureDataFloat, "-12.5", "41"},
    {"Saturation", gigeColour, "Saturation", VmbFeatureDataFloat, "1.5", "-0.1"},
    {"Sharpness", usbColour, "Sharpness", VmbFeatureDataInt, "-12", "13"},
    {"LutValueOnIncrement", usbColour, "LUTValue", VmbFeatureDataInt, "4092", "4093"},
    {"LutIndex", gigeColour, "LUTIndex", VmbFeatureDataInt, "1023", "1024"},
    {"LutSelector", gigeColour, "LUTSelector", VmbFeatureDataEnum, "Blue", "Alpha"},
    {"LutEnable", usbColour, "LUTEnable", VmbFeatureDataBool, "true", nullptr},
    {"GigeAutoMaxWhole", gigeColour, "ExposureAutoMax", VmbFeatureDataInt, "50000", "1000001"},
    {"UsbAutoMin", usbColour, "ExposureAutoMin", VmbFeatureDataFloat, "100.5", "5"},
    {"ShutterMode", usbColour, "SensorShutterMode", VmbFeatureDataEnum, "Rolling", "Global"},
    {"UserId", gigeColour, "DeviceUserID", VmbFeatureDataString, "left camera",
        "seventeen letters"},
};

class SimControlFeatureTest : public SimTest, public ::testing::WithParamInterface<ControlRow> { };

TEST_P(SimControlFeatureTest, TypeValueTakenAndRefused)
{
    const ControlRow& row = GetParam();
    runtime().addCamera(row.camera());
    CameraPtr camera = openCamera();
    FeaturePtr found = feature(camera, row.feature);
    ASSERT_TRUE(found);
    // Starts as a type that no row expects, so a call that succeeds without setting it still fails
    // the comparison.
    VmbFeatureDataType type = VmbFeatureDataUnknown;
    ASSERT_EQ(found->GetDataType(type), VmbErrorSuccess);
    EXPECT_EQ(type, row.type);
    bool writable = false;
    ASSERT_EQ(found->IsWritable(writable), VmbErrorSuccess);
    EXPECT_TRUE(writable);

    ASSERT_EQ(write(camera, row, row.taken), VmbErrorSuccess);
    // Read from the simulator and not through the feature, so it is the device's own value that is
    // checked.
    EXPECT_EQ(runtime().featureValue(0, row.feature), row.taken);
    if (row.refused != nullptr) {
        EXPECT_EQ(write(camera, row, row.refused), VmbErrorInvalidValue);
        // A refused write must leave the value taken before it, neither clamped nor rounded to the
        // nearest allowed one.
        EXPECT_EQ(runtime().featureValue(0, row.feature), row.taken);
    }
}

// The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Features, SimControlFeatureTest, ::testing::ValuesIn(kRows),
    [](const auto& row) { return std::string(row.param.name); });

class SimControlTest : public SimTest { };

TEST_F(SimControlTest, TemperatureIsReadOnlyAndRisesWithTheClock)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    FeaturePtr temperature = feature(camera, "DeviceTemperature");
    ASSERT_TRUE(temperature);
    // Starts true, the opposite of what is expected, so the check below shows that the call has
    // set it.
    bool writable = true;
    ASSERT_EQ(temperature->IsWritable(writable), VmbErrorSuccess);
    EXPECT_FALSE(writable);
    // The refusal is about access, not about the value: 40.0 is not judged at all.
    EXPECT_EQ(temperature->SetValue(40.0), VmbErrorInvalidAccess);
    double before = 0.0;
    ASSERT_EQ(temperature->GetValue(before), VmbErrorSuccess);
    // This moves the simulated clock; the test itself does not wait.
    runtime().advanceClock(std::chrono::seconds(5));
    double after = 0.0;
    ASSERT_EQ(temperature->GetValue(after), VmbErrorSuccess);
    // Half a degree in 5 s, that is 0.1 a second. The difference is compared, so the temperature
    // it starts from does not matter.
    EXPECT_DOUBLE_EQ(after - before, 0.5);
}

TEST_F(SimControlTest, ShutterModeIsLockedWhileAcquiring)
{
    runtime().addCamera(smallCamera());
    // A Basic camera has no shutter mode, so the small camera changes to the USB family, and does
    // so before it is opened and its features are looked up.
    runtime().configure(0, [](CameraSpec& spec) { spec.family = sim::FeatureFamily::Usb; });
    CameraPtr camera = openCamera();
    start(camera, giveBack);
    FeaturePtr shutter = feature(camera, "SensorShutterMode");
    bool writable = true;
    ASSERT_EQ(shutter->IsWritable(writable), VmbErrorSuccess);
    EXPECT_FALSE(writable);
    // "Rolling" is a valid entry, as the same write after the stop shows, so this error comes from
    // the lock alone.
    EXPECT_EQ(shutter->SetValue("Rolling"), VmbErrorInvalidAccess);
    ASSERT_EQ(camera->StopContinuousImageAcquisition(), VmbErrorSuccess);
    // The feature pointer from before the stop still works: stopping does not detach features, as
    // closing does.
    ASSERT_EQ(shutter->IsWritable(writable), VmbErrorSuccess);
    EXPECT_TRUE(writable);
    EXPECT_EQ(shutter->SetValue("Rolling"), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "SensorShutterMode"), "Rolling");
}

TEST_F(SimControlTest, ClockResetCommandRestartsTheFrameClock)
{
    CameraSpec spec = CameraSpec::usb();
    spec.width = 64;
    spec.height = 48;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    TestObserver* observer = start(camera, keepFrame);
    // These 5 s come before the command so that its effect shows: had it done nothing, the stamp
    // below would be 5002 ms or more and not 2 ms.
    runtime().advanceClock(std::chrono::seconds(5));
    ASSERT_EQ(run(camera, "TimestampReset"), VmbErrorSuccess);
    runtime().advanceClock(std::chrono::milliseconds(2));
    ASSERT_EQ(runtime().step(0), sim::StepResult::Delivered);
    ASSERT_EQ(observer->kept().size(), 1u);
    VmbUint64_t stamp = 0;
    ASSERT_EQ(observer->kept().front()->GetTimestamp(stamp), VmbErrorSuccess);
    EXPECT_EQ(stamp, 2000000u); // nanoseconds since the command
    observer->dropKept();
}

TEST_F(SimControlTest, BasicCameraHasNoneOfThem)
{
    runtime().addCamera(smallCamera());
    CameraPtr camera = openCamera();
    for (const char* name : {"Gamma", "BlackLevel", "Sharpness", "LUTValue", "ExposureAutoMin",
             "SensorShutterMode", "DeviceTemperature", "DeviceUserID", "TimestampReset"}) {
        FeaturePtr found;
        // The camera is open, so VmbErrorNotFound means that the feature is missing; a closed
        // camera would answer VmbErrorDeviceNotOpen to any name.
        EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorNotFound) << name;
    }
}

TEST_F(SimControlTest, GreyCameraHasNoHueNorSaturation)
{
    runtime().addCamera(CameraSpec::gige(sim::Sensor::Mono));
    CameraPtr camera = openCamera();
    for (const char* name : {"Hue", "Saturation"}) {
        FeaturePtr found;
        EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorNotFound) << name;
    }
    FeaturePtr command;
    // GigE has its own name for the command that USB calls "TimestampReset". That this lookup
    // works shows that the two failures above come from the grey sensor and not from the camera's
    // state.
    EXPECT_EQ(camera->GetFeatureByName("GevTimestampControlReset", command), VmbErrorSuccess);
}

} // namespace
} // namespace kestrik::test
