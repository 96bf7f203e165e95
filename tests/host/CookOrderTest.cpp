// What the host calls in each cook, in its order, and what it reads back;
// whether it cooks again on the next frame.

#include <gtest/gtest.h>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using Calls = std::vector<std::string>;

TEST(CookOrderTest, EveryCookAsksTheGeneralInfoAndFormatThenExecutesThenReadsTheInfo)
{
    FakeScript script;
    // The sizes of these two lists decide how many calls are expected below: two channels give two
    // getInfoCHOPChan calls, and two rows of two cells give two getInfoDATEntries calls.
    script.channels = {{"frames_delivered", 3.0F}, {"frames_dropped", 1.0F}};
    script.table = {{"camera_id", "DEV_1"}, {"pixel_format", "RGB8"}};
    script.warning = "a warning";
    script.error = "an error";
    script.popup = "a popup";
    FakeTop* top = nullptr;
    auto node = fakeNode(script, {}, &top);
    ASSERT_TRUE(node->create());
    // Creation calls setupParameters and nothing else; reading the record here also clears it for
    // the first cook.
    EXPECT_EQ(top->takeCalls(), (Calls{"setupParameters"}));

    // The numbers after getInfoDATEntries are the row asked for and the entries in it. The
    // messages come last, after execute and the tables.
    const Calls cook = {"getGeneralInfo", "getOutputFormat", "execute", "getNumInfoCHOPChans",
        "getInfoCHOPChan(0)", "getInfoCHOPChan(1)", "getInfoDATSize", "getInfoDATEntries(0, 2)",
        "getInfoDATEntries(1, 2)", "getWarningString", "getErrorString", "getInfoPopupString"};
    // The second round shows that a later cook repeats the whole sequence, with no second
    // setupParameters and no answer kept from the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(node->cook().executed);
        EXPECT_EQ(top->takeCalls(), cook) << "cook " << i;
    }
    const host::NodeInfo info = node->info();
    ASSERT_EQ(info.channels.size(), 2U);
    EXPECT_EQ(info.channels[0].name, "frames_delivered");
    EXPECT_EQ(info.channels[0].value, 3.0F);
    EXPECT_EQ(info.channels[1].name, "frames_dropped");
    EXPECT_EQ(info.channels[1].value, 1.0F);
    EXPECT_EQ(info.table, script.table);
    EXPECT_EQ(info.warning, "a warning");
    EXPECT_EQ(info.error, "an error");
    EXPECT_EQ(info.popup, "a popup");

    // Cooking a node without an operator is allowed and simply reports that nothing cooked.
    node->destroy();
    EXPECT_FALSE(node->cook().cooked);
}

TEST(CookOrderTest, TableGivenByColumnIsAskedColumnByColumn)
{
    FakeScript script;
    // Two rows of three cells, deliberately not square, so that swapped rows and columns cannot go
    // unnoticed.
    script.table = {{"a", "b", "c"}, {"d", "e", "f"}};
    script.tableByColumn = true;
    FakeTop* top = nullptr;
    auto node = fakeNode(script, {}, &top);
    ASSERT_TRUE(node->create());
    top->takeCalls();
    node->cook();
    const Calls calls = top->takeCalls();
    // The script has no channels, so five calls come first: general info, format, execute, channel
    // count and table size. Giving it channels would shift this offset. Each of the three columns
    // is then asked for its 2 entries.
    EXPECT_EQ(Calls(calls.begin() + 5, calls.begin() + 8),
        (Calls{"getInfoDATEntries(0, 2)", "getInfoDATEntries(1, 2)", "getInfoDATEntries(2, 2)"}));
    // The host turns the columns back into rows, so the result equals the table as scripted.
    EXPECT_EQ(node->info().table, script.table);
}

TEST(CookOrderTest, GeneralInfoFieldsTheOperatorLeavesAreUndefined)
{
    FakeScript script;
    script.allFields = false; // only cookEveryFrame and memPixelType
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    EXPECT_EQ(node->cook().unsetGeneralFields,
        (std::vector<std::string>{
            "clearBuffers", "mipmapAllTOPs", "cookEveryFrameIfAsked", "inputSizeIndex"}));
    // The change reaches the node already created, so the node reads this very object and the
    // script has to outlive it.
    script.allFields = true;
    EXPECT_TRUE(node->cook().unsetGeneralFields.empty());
}

enum class Ask { EveryFrame, EveryFrameIfAsked, OnChangeOnly };
enum class Output { Used, Unused };

struct CookEveryFrameCase {
    const char* name;
    Ask ask;
    Output output;
    bool cooksUnchanged; // the next frame cooks although nothing changed
};

class CookEveryFrameTest : public ::testing::TestWithParam<CookEveryFrameCase> { };

TEST_P(CookEveryFrameTest, NextFrameCooksOnlyWhenAsked)
{
    const CookEveryFrameCase& c = GetParam();
    FakeScript script;
    // OnChangeOnly matches neither comparison and leaves both requests off.
    script.cookEveryFrame = c.ask == Ask::EveryFrame;
    script.cookEveryFrameIfAsked = c.ask == Ask::EveryFrameIfAsked;
    // Gives the node a parameter, so that the end of the test has something to change.
    script.parameters = [](OP_ParameterManager* manager) {
        manager->appendFloat(OP_NumericParameter("Gain"), 1);
    };
    host::HostOptions options;
    options.outputUsed = c.output == Output::Used;
    auto node = fakeNode(script, options);
    ASSERT_TRUE(node->create());
    EXPECT_TRUE(node->cook().cooked); // the first frame always cooks
    EXPECT_EQ(node->cook().cooked, c.cooksUnchanged);
    // Asked twice, so that a request to cook is seen to last beyond one frame, and a skipped frame
    // is seen not to trigger the next.
    EXPECT_EQ(node->cook().cooked, c.cooksUnchanged);
    ASSERT_TRUE(node->setParameter("Gain", 0.5));
    EXPECT_TRUE(node->cook().cooked); // a change cooks
}

// EveryFrame is paired with an unused output and OnChangeOnly with a used one, to show that use
// matters only for the if-asked request.
INSTANTIATE_TEST_SUITE_P(Requests, CookEveryFrameTest,
    ::testing::Values(CookEveryFrameCase{"EveryFrame", Ask::EveryFrame, Output::Unused, true},
        CookEveryFrameCase{"IfAskedAndUsed", Ask::EveryFrameIfAsked, Output::Used, true},
        CookEveryFrameCase{"IfAskedButUnused", Ask::EveryFrameIfAsked, Output::Unused, false},
        CookEveryFrameCase{"OnChangeOnly", Ask::OnChangeOnly, Output::Used, false}),
    CaseName());

} // namespace
} // namespace kestrik::test
