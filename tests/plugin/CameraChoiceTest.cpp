// Which camera the node shows: "Camera" empty takes the first listed camera
// no other instance holds; otherwise the camera whose ID or serial number is
// that text, found again on each cook while it is not there.

#include <string>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

class CameraChoiceTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            sim::CameraSpec spec = steppedCamera();
            spec.id = "DEV_CAM" + std::to_string(i);
            spec.serialNumber = "SN-" + std::to_string(100 + i);
            simulator().addCamera(spec);
        }
    }

    // Cooks with "Camera" set to the text.
    void cookNaming(const std::string& name)
    {
        host_->setParameter(kParCamera, name);
        cook();
    }

    std::string shownCameraId() const
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (row.size() == 2 && row[0] == "camera_id") {
                return row[1];
            }
        }
        return "?";
    }
};

enum class NameBy { Id, Serial };

struct ChoiceCase {
    const char* name;
    NameBy by;
};

class NamedCameraTest : public CameraChoiceTest,
                        public ::testing::WithParamInterface<ChoiceCase> { };

TEST_P(NamedCameraTest, NamedCameraIsTakenWhileCapturingAndShown)
{
    create();
    cook();
    EXPECT_EQ(shownCameraId(), "DEV_CAM0") << "empty: the first listed camera";
    lines();

    cookNaming(GetParam().by == NameBy::Id ? "DEV_CAM2" : "SN-102");
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"})) << "a new name stops capture";
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_TRUE(simulator().isAcquiring(2));
    EXPECT_FALSE(simulator().isAcquiring(0));
    ASSERT_EQ(simulator().step(2), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(2).produced - 1), "");
    EXPECT_EQ(shownCameraId(), "DEV_CAM2");
}

INSTANTIATE_TEST_SUITE_P(Names, NamedCameraTest,
    ::testing::Values(ChoiceCase{"ById", NameBy::Id}, ChoiceCase{"BySerial", NameBy::Serial}),
    CaseName());

TEST_F(CameraChoiceTest, NameNotThereOpensNothingAndIsTakenOnceItArrives)
{
    simulator().unplug(1);
    create();
    lines();
    cookNaming("DEV_CAM1");
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    for (int i = 0; i < 2; ++i) {
        cook();
        EXPECT_EQ(lines(), (Lines{"Cannot find cameras!"}));
        EXPECT_FALSE(top_->capturing());
    }
    EXPECT_FALSE(simulator().isOpen(0)) << "no other camera is taken instead";

    simulator().plug(1);
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_TRUE(simulator().isAcquiring(1));
    ASSERT_EQ(simulator().step(1), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
}

// A named camera that another instance holds is not opened.
TEST_F(CameraChoiceTest, NamedCameraHeldByAnotherInstanceIsNotOpened)
{
    create(); // holds DEV_CAM0
    std::unique_ptr<host::HostEmulator> other = testableNode(timing_);
    ASSERT_TRUE(other->create()); // takes DEV_CAM1
    lines();
    other->setParameter(kParCamera, "DEV_CAM0");
    other->setParameter(kParActive, 1);
    other->cook(); // lets DEV_CAM1 go
    other->cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Cannot find cameras!"}));
    EXPECT_TRUE(simulator().isAcquiring(0));
    EXPECT_FALSE(simulator().isOpen(1));
    other->destroy();
}

// With every new parameter at its default, no exposure or gain feature is
// touched.
TEST_F(CameraChoiceTest, DefaultsTouchNoExposureOrGainFeature)
{
    create();
    cook();
    cook(0);
    cook(1);
    for (const std::string& call : simulator().calls()) {
        EXPECT_EQ(call.find("Exposure"), std::string::npos) << call;
        EXPECT_EQ(call.find("Gain"), std::string::npos) << call;
    }
}

} // namespace
} // namespace kestrik::test
