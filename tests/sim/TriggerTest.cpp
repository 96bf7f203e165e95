// The triggers of a simulated camera: the selector and the settings of each
// trigger, the entries of each family, software triggers and edges at the
// trigger inputs, and what a step does in trigger mode.

#include "SimTest.h"

namespace kestrik::test {
namespace {

using sim::CameraSpec;
using sim::Edge;
using sim::StepResult;
using SimTriggerTest = SimTest;

// Reads a feature as text through the API. When the feature is missing or cannot be read, the
// failure is recorded under its name and the text normally stays empty, so the caller's comparison
// fails too instead of the test dereferencing a null pointer.
std::string textOf(const CameraPtr& camera, const char* name)
{
    std::string value;
    FeaturePtr found;
    EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorSuccess) << name;
    if (found) {
        EXPECT_EQ(found->GetValue(value), VmbErrorSuccess) << name;
    }
    return value;
}

TEST_F(SimTriggerTest, EachTriggerKeepsItsOwnSettingsBehindTheSelector)
{
    runtime().addCamera(CameraSpec::usb());
    CameraPtr camera = openCamera();
    EXPECT_EQ(textOf(camera, "TriggerSelector"), "FrameStart");
    // From here on the writes go to AcquisitionStart. Each of the three values differs from what
    // FrameStart shows afterwards, so a setting shared by both triggers would be noticed.
    ASSERT_EQ(setText(camera, "TriggerSelector", "AcquisitionStart"), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerMode", "On"), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerSource", "Line2"), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerActivation", "FallingEdge"), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerSelector", "FrameStart"), VmbErrorSuccess);
    EXPECT_EQ(textOf(camera, "TriggerMode"), "Off");
    EXPECT_EQ(textOf(camera, "TriggerSource"), "Line0");
    EXPECT_EQ(textOf(camera, "TriggerActivation"), "RisingEdge");
    // Going back must bring up the stored values again: selecting a trigger changes which settings
    // are shown, not the settings.
    ASSERT_EQ(setText(camera, "TriggerSelector", "AcquisitionStart"), VmbErrorSuccess);
    EXPECT_EQ(textOf(camera, "TriggerMode"), "On");
    EXPECT_EQ(textOf(camera, "TriggerSource"), "Line2");
    EXPECT_EQ(setText(camera, "TriggerSelector", "LineStart"), VmbErrorInvalidValue);
    EXPECT_EQ(setText(camera, "TriggerMode", "Once"), VmbErrorInvalidValue);
}

struct SourceCase {
    const char* name;
    // A pointer to the function that builds the family's spec. Default arguments do not apply
    // through a pointer, so the sensor has to be passed at the call.
    CameraSpec (*camera)(sim::Sensor);
    std::vector<const char*> accepted;
    std::vector<const char*> refused;
    const char* powerUp;
};

class SimTriggerSourceTest : public SimTest, public ::testing::WithParamInterface<SourceCase> { };

TEST_P(SimTriggerSourceTest, EachFamilyNamesItsOwnSources)
{
    const SourceCase& c = GetParam();
    runtime().addCamera(c.camera(sim::Sensor::Mono));
    CameraPtr camera = openCamera();
    // Read before the loops, which leave the last accepted source behind.
    EXPECT_EQ(textOf(camera, "TriggerSource"), c.powerUp);
    for (const char* source : c.accepted) {
        EXPECT_EQ(setText(camera, "TriggerSource", source), VmbErrorSuccess) << source;
    }
    for (const char* source : c.refused) {
        EXPECT_EQ(setText(camera, "TriggerSource", source), VmbErrorInvalidValue) << source;
    }
}

// The GigE lines are numbered from 1 to 4 and the Usb lines from 0 to 3, so "Line0" and "Line4"
// each belong to one family only. The refused lists hold the numbers just outside, along with
// names that the other family uses.
INSTANTIATE_TEST_SUITE_P(Families, SimTriggerSourceTest,
    ::testing::Values(
        SourceCase{"GigE", CameraSpec::gige,
            {"Freerun", "Line1", "Line4", "FixedRate", "Software", "Action0", "Action1"},
            {"Line0", "Line5", "Timer0Active"}, "Freerun"},
        SourceCase{"Usb", CameraSpec::usb, {"Software", "Line0", "Line3", "Timer0Active"},
            {"Freerun", "FixedRate", "Line4", "Action0"}, "Line0"}),
    CaseName());

TEST_F(SimTriggerTest, SoftwareTriggerExposesOneFrameOnlyWhenItsSourceIsSoftware)
{
    sim::CameraSpec spec = CameraSpec::usb();
    spec.width = 64;
    spec.height = 48;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    ASSERT_EQ(setText(camera, "TriggerMode", "On"), VmbErrorSuccess);
    TestObserver* observer = start(camera, keepFrame, 4);
    // Source Line0: the software trigger is lost. Steps are exposed in
    // order, so a frame it had started would come before the step's.
    ASSERT_EQ(run(camera, "TriggerSoftware"), VmbErrorSuccess);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(runtime().counts(0).produced, 1U);

    ASSERT_EQ(run(camera, "AcquisitionStop"), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerSource", "Software"), VmbErrorSuccess);
    ASSERT_EQ(run(camera, "AcquisitionStart"), VmbErrorSuccess);
    ASSERT_EQ(run(camera, "TriggerSoftware"), VmbErrorSuccess);
    ASSERT_EQ(runtime().step(0), StepResult::Delivered);
    EXPECT_EQ(runtime().counts(0).produced, 3U);
    EXPECT_EQ(observer->kept().size(), 3U);
    // Without a step to wait for: the trigger's exposure is counted once the
    // device has taken it up.
    ASSERT_EQ(run(camera, "TriggerSoftware"), VmbErrorSuccess);
    runtime().waitForExposures(0);
    EXPECT_EQ(runtime().counts(0).produced, 4U);
    // Not acquiring: nothing to trigger, and nothing to wait for.
    ASSERT_EQ(run(camera, "AcquisitionStop"), VmbErrorSuccess);
    ASSERT_EQ(run(camera, "TriggerSoftware"), VmbErrorSuccess);
    runtime().waitForExposures(0);
    EXPECT_EQ(runtime().counts(0).produced, 4U);
}

struct EdgeCase {
    const char* name;
    const char* mode;
    // The input the trigger listens to, while line below is the input on which the test fires the
    // edge. They differ in the "OtherLine" row.
    const char* source;
    const char* activation;
    const char* line;
    Edge edge;
    // The answer to the edge while the camera acquires. Before the start, each row must answer
    // NotAcquiring.
    StepResult expected;
};

class SimTriggerEdgeTest : public SimTest, public ::testing::WithParamInterface<EdgeCase> { };

// Fires the same edge twice, once before the start and once after it, so that the settings of the
// row decide only the second answer.
TEST_P(SimTriggerEdgeTest, AnEdgeExposesAFrameWhenTheFrameStartTriggerTakesIt)
{
    const EdgeCase& c = GetParam();
    sim::CameraSpec spec = CameraSpec::gige();
    spec.width = 64;
    spec.height = 48;
    runtime().addCamera(spec);
    CameraPtr camera = openCamera();
    ASSERT_EQ(setText(camera, "TriggerSource", c.source), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerActivation", c.activation), VmbErrorSuccess);
    ASSERT_EQ(setText(camera, "TriggerMode", c.mode), VmbErrorSuccess);
    EXPECT_EQ(runtime().fireLine(0, c.line, c.edge), StepResult::NotAcquiring);
    start(camera, giveBack);
    EXPECT_EQ(runtime().fireLine(0, c.line, c.edge), c.expected);
    // Read before the step below adds a frame of its own. The edge fired before the start must not
    // have counted either, so a refused edge leaves 0.
    EXPECT_EQ(runtime().counts(0).produced, c.expected == StepResult::Delivered ? 1U : 0U);
    // A step stands for a trigger on whatever the source is.
    EXPECT_EQ(runtime().step(0), StepResult::Delivered);
}

// The activation decides which edges count: "RisingEdge" takes Rising and refuses Falling,
// "AnyEdge" takes Falling too, and "LevelLow" takes Falling because that edge brings the line to
// low. A matching edge is still refused when the mode is "Off" or the edge is on another line.
INSTANTIATE_TEST_SUITE_P(Edges, SimTriggerEdgeTest,
    ::testing::Values(EdgeCase{"RisingOnRising", "On", "Line1", "RisingEdge", "Line1", Edge::Rising,
                          StepResult::Delivered},
        EdgeCase{"FallingOnRising", "On", "Line1", "RisingEdge", "Line1", Edge::Falling,
            StepResult::NotTriggered},
        EdgeCase{"OtherLine", "On", "Line1", "RisingEdge", "Line2", Edge::Rising,
            StepResult::NotTriggered},
        EdgeCase{"AnyEdgeFalling", "On", "Line3", "AnyEdge", "Line3", Edge::Falling,
            StepResult::Delivered},
        EdgeCase{"LevelLowFalling", "On", "Line2", "LevelLow", "Line2", Edge::Falling,
            StepResult::Delivered},
        EdgeCase{"Action", "On", "Action0", "RisingEdge", "Action0", Edge::Rising,
            StepResult::Delivered},
        EdgeCase{"TriggerOff", "Off", "Line1", "RisingEdge", "Line1", Edge::Rising,
            StepResult::NotTriggered},
        // "Freerun" is the camera's own pacing, not a trigger input.
        EdgeCase{"Freerun", "On", "Freerun", "RisingEdge", "Freerun", Edge::Rising,
            StepResult::NotTriggered}),
    CaseName());

} // namespace
} // namespace kestrik::test
