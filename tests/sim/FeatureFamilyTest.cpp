// Which features a simulated camera has under which name, by family: a
// Basic camera has only what it always had, GigE and Usb cameras each their
// own names, and a colour camera the white balance a grey one lacks.

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::Sensor;

// Checks one feature name at a time against six cameras, a grey and a colour one from each of
// three families. The families are bits, so a table entry states in one number which of them have
// the feature, with one mask for grey cameras and one for colour. For each camera the runtime is
// emptied, filled with that camera alone and started again before the lookup, so the answer cannot
// come from the previous camera.
enum Has : unsigned { None = 0, Basic = 1, GigE = 2, Usb = 4, All = 7 };

struct NameCase {
    const char* feature;
    unsigned mono; // the families whose grey camera has it
    unsigned colour; // the families whose colour camera has it
};

class SimFeatureNameTest : public SimTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(SimFeatureNameTest, IsThereExactlyOnTheFamiliesThatNameIt)
{
    const NameCase& c = GetParam();
    // A default spec is a colour camera, so the grey Basic one has to be made by taking its colour
    // format away.
    const CameraSpec basicMono = [] {
        CameraSpec spec;
        spec.colour = sim::ColourName::None;
        return spec;
    }();
    const struct {
        Has family;
        bool colour;
        CameraSpec spec;
    } cameras[] = {{Basic, false, basicMono}, {Basic, true, CameraSpec()},
        {GigE, false, CameraSpec::gige(Sensor::Mono)},
        {GigE, true, CameraSpec::gige(Sensor::Colour)}, {Usb, false, CameraSpec::usb(Sensor::Mono)},
        {Usb, true, CameraSpec::usb(Sensor::Colour)}};
    ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
    for (const auto& camera : cameras) {
        // The order matters: reset removes the last round's camera, the new one is added, and only
        // then is the API started and the camera opened.
        runtime().reset();
        runtime().addCamera(camera.spec);
        ASSERT_EQ(vimba().Startup(), VmbErrorSuccess);
        CameraPtr opened = openCamera();
        FeaturePtr found;
        // BalanceRatio has the colour mask Usb, 4. On a colour GigE camera 4 & 2 is 0, so NotFound
        // is expected; on a colour Usb camera 4 & 4 is not 0, so the lookup must succeed.
        const bool expected = ((camera.colour ? c.colour : c.mono) & camera.family) != 0;
        EXPECT_EQ(opened->GetFeatureByName(c.feature, found),
            expected ? VmbErrorSuccess : VmbErrorNotFound)
            << c.feature << " on family " << camera.family << (camera.colour ? " colour" : " mono");
    }
}

// The feature name also serves as the test name, so a feature may appear only once; GoogleTest
// rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Names, SimFeatureNameTest,
    ::testing::Values(NameCase{"PixelFormat", All, All}, NameCase{"PayloadSize", All, All},
        NameCase{"DeviceReset", All, All}, NameCase{"Width", GigE | Usb, GigE | Usb},
        NameCase{"OffsetY", GigE | Usb, GigE | Usb},
        NameCase{"BinningHorizontal", GigE | Usb, GigE | Usb},
        NameCase{"ExposureTime", Basic | Usb, Basic | Usb}, NameCase{"ExposureTimeAbs", GigE, GigE},
        NameCase{"AcquisitionFrameRate", Usb, Usb},
        NameCase{"AcquisitionFrameRateEnable", Usb, Usb},
        NameCase{"AcquisitionFrameRateAbs", GigE, GigE},
        NameCase{"TriggerSelector", GigE | Usb, GigE | Usb},
        NameCase{"TriggerSoftware", GigE | Usb, GigE | Usb},
        NameCase{"GVSPAdjustPacketSize", GigE, GigE}, NameCase{"GVSPPacketSize", GigE, GigE},
        NameCase{"StreamBytesPerSecond", GigE, GigE},
        NameCase{"DeviceLinkThroughputLimitMode", Usb, Usb},
        NameCase{"DeviceLinkThroughputLimit", Usb, Usb},
        NameCase{"UserSetSelector", GigE | Usb, GigE | Usb},
        NameCase{"UserSetDefaultSelector", GigE, GigE}, NameCase{"UserSetDefault", Usb, Usb},
        NameCase{"BalanceWhiteAuto", None, GigE | Usb},
        NameCase{"BalanceRatioSelector", None, GigE | Usb}, NameCase{"BalanceRatioAbs", None, GigE},
        NameCase{"BalanceRatio", None, Usb}, NameCase{"LUTEnable", GigE | Usb, GigE | Usb},
        NameCase{"GevTimestampTickFrequency", GigE, GigE}, NameCase{"DeviceID", GigE, GigE},
        NameCase{"DeviceSerialNumber", Usb, Usb},
        NameCase{"DeviceModelName", GigE | Usb, GigE | Usb}),
    [](const ::testing::TestParamInfo<NameCase>& name) { return std::string(name.param.feature); });

} // namespace
} // namespace kestrik::test
