// The user sets of a simulated camera: save and load, the factory set that
// cannot be saved over, the lock while acquiring, the set loaded at
// power-up, the sets of each family, and preloaded contents.

#include <chrono>

#include "SimTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::FeatureValues;
using SimUserSetTest = SimTest;

TEST_F(SimUserSetTest, SavedSetComesBackOnLoadAndDefaultHoldsTheFactorySettings)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    ASSERT_EQ(setText(camera, "PixelFormat", "Mono12"), VmbErrorSuccess);
    // The width goes first: beside the full width of 1280, an offset of 320 would need 1600
    // columns, while 320 + 640 = 960 fits.
    ASSERT_EQ(setInt(camera, "Width", 640), VmbErrorSuccess);
    ASSERT_EQ(setInt(camera, "OffsetX", 320), VmbErrorSuccess);
    ASSERT_EQ(setFloat(camera, "ExposureTime", 5000.0), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerMode", "On"), VmbErrorSuccess);
    // The selector names the set for both the save and the load, so it has to be written before
    // either command.
    ASSERT_EQ(setText(camera, "UserSetSelector", "UserSet1"), VmbErrorSuccess);
    ASSERT_EQ(run(camera, "UserSetSave"), VmbErrorSuccess);
    // Looks into the stored set directly, as pairs of feature name and text, so a faulty save is
    // told apart from a faulty load.
    const FeatureValues saved = runtime().userSet(0, "UserSet1");
    EXPECT_NE(std::find(saved.begin(), saved.end(),
                  std::make_pair(std::string("Width"), std::string("640"))),
        saved.end());

    ASSERT_EQ(setText(camera, "UserSetSelector", "Default"), VmbErrorSuccess);
    // The factory set can be selected and loaded but not overwritten, so there is always a known
    // state to go back to.
    EXPECT_EQ(run(camera, "UserSetSave"), VmbErrorInvalidAccess);
    ASSERT_EQ(run(camera, "UserSetLoad"), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "PixelFormat"), "Mono8");
    EXPECT_EQ(runtime().featureValue(0, "Width"), "1280");
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "0");
    EXPECT_EQ(runtime().featureValue(0, "TriggerMode"), "Off");
    EXPECT_DOUBLE_EQ(runtime().exposureTime(0), 10000.0);

    // The width was saved at its offset: loading writes it in passes.
    ASSERT_EQ(setText(camera, "UserSetSelector", "UserSet1"), VmbErrorSuccess);
    // The factory width of 1280 is in force at this point, so the offset of 320 can be written
    // only after the width of 640.
    ASSERT_EQ(run(camera, "UserSetLoad"), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "PixelFormat"), "Mono12");
    EXPECT_EQ(runtime().featureValue(0, "Width"), "640");
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "320");
    EXPECT_EQ(runtime().featureValue(0, "TriggerMode"), "On");
    EXPECT_DOUBLE_EQ(runtime().exposureTime(0), 5000.0);
    // A set never saved holds the factory settings.
    ASSERT_EQ(setText(camera, "UserSetSelector", "UserSet3"), VmbErrorSuccess);
    // The camera still has the width of 640 from UserSet1, so reading 1280 afterwards shows that
    // this load did write the factory values.
    ASSERT_EQ(run(camera, "UserSetLoad"), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "Width"), "1280");
}

TEST_F(SimUserSetTest, LoadIsLockedWhileAcquiringAndSaveIsNot)
{
    runtime().addCamera(CameraSpec::gige());
    CameraPtr camera = openCamera();
    // The set is chosen before the start, so the answers below concern the commands and not the
    // selector.
    ASSERT_EQ(setText(camera, "UserSetSelector", "UserSet5"), VmbErrorSuccess);
    start(camera, giveBack);
    // A load writes the camera's features and is refused during an acquisition; a save only
    // records them and goes through.
    EXPECT_EQ(run(camera, "UserSetLoad"), VmbErrorInvalidAccess);
    EXPECT_EQ(run(camera, "UserSetSave"), VmbErrorSuccess);
}

struct PowerUpCase {
    const char* name;
    CameraSpec (*camera)(sim::Sensor);
    // The feature that names the set to load at power-up; the two families call it differently.
    const char* defaultFeature;
    const char* lastSet;
    // The number right after lastSet, to pin where the family's sets end.
    const char* noSuchSet;
};

class SimUserSetPowerUpTest : public SimTest, public ::testing::WithParamInterface<PowerUpCase> { };

TEST_P(SimUserSetPowerUpTest, ThePowerUpSetIsLoadedWhenTheDeviceComesBackFromAReset)
{
    const PowerUpCase& c = GetParam();
    CameraSpec spec = c.camera(sim::Sensor::Mono);
    // Equal to the clock advance after the reset: the device is back once exactly this much
    // simulated time has passed, without any real waiting.
    spec.offlineAfterReset = 100ms;
    runtime().addCamera(spec);
    // Preloaded in an order a camera refuses at first: the offset does not
    // fit beside the full width until the width is written.
    runtime().setUserSet(
        0, c.lastSet, {{"OffsetX", "320"}, {"Width", "640"}, {"PixelFormat", "Mono10"}});
    CameraPtr camera = openCamera();
    EXPECT_EQ(setText(camera, "UserSetSelector", c.noSuchSet), VmbErrorInvalidValue);
    EXPECT_EQ(setText(camera, c.defaultFeature, c.noSuchSet), VmbErrorInvalidValue);
    // Choosing the power-up set loads nothing by itself: the width stays at 1280 until the device
    // has gone through the reset.
    ASSERT_EQ(setText(camera, c.defaultFeature, c.lastSet), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "Width"), "1280"); // until the next power-up
    ASSERT_EQ(run(camera, "DeviceReset"), VmbErrorSuccess);
    runtime().advanceClock(100ms);

    CameraPtrVector cameras;
    // The device has to be listed and opened anew after the reset; the pointer from before it is
    // not used again.
    ASSERT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 1U);
    ASSERT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);
    EXPECT_EQ(runtime().featureValue(0, "Width"), "640");
    EXPECT_EQ(runtime().featureValue(0, "OffsetX"), "320");
    EXPECT_EQ(runtime().featureValue(0, "PixelFormat"), "Mono10");
    // The choice of the power-up set survives the reset along with the contents of the set.
    EXPECT_EQ(runtime().featureValue(0, c.defaultFeature), c.lastSet);
    // setUserSet() belongs to the simulation and not to the camera API, so it reports a wrong set
    // name by throwing. "Default" is refused as well, even though that set exists.
    EXPECT_THROW(runtime().setUserSet(0, c.noSuchSet, {}), std::invalid_argument);
    EXPECT_THROW(runtime().setUserSet(0, "Default", {}), std::invalid_argument);
}

// "UserSet5" is the last set of the GigE camera and already one too many for the Usb camera, so a
// limit shared by both families would fail in one of the rows.
INSTANTIATE_TEST_SUITE_P(Families, SimUserSetPowerUpTest,
    ::testing::Values(
        PowerUpCase{"GigE", CameraSpec::gige, "UserSetDefaultSelector", "UserSet5", "UserSet6"},
        PowerUpCase{"Usb", CameraSpec::usb, "UserSetDefault", "UserSet4", "UserSet5"}),
    CaseName());

TEST_F(SimUserSetTest, CameraWithoutUserSetsHasNoneOfTheirFeatures)
{
    CameraSpec spec = CameraSpec::gige();
    spec.hasUserSets = false;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    FeaturePtr found;
    // The GigE names, to match the spec above; the Usb family calls the last of them
    // "UserSetDefault".
    for (const char* name :
        {"UserSetSelector", "UserSetLoad", "UserSetSave", "UserSetDefaultSelector"}) {
        EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorNotFound) << name;
    }
    // "UserSet1" is a valid name on a camera that has user sets, so the exception comes from
    // hasUserSets being false.
    EXPECT_THROW(runtime().setUserSet(0, "UserSet1", {}), std::invalid_argument);
}

} // namespace
} // namespace kestrik::test
